\name{hierarchies-package}
\alias{hierarchies-package}
\alias{hierarchies}
\docType{package}
\title{Strongly Transitive Paths and Loops in Competition Matrices}
\description{
  The analyses of the console programs kadris and veltor, for ecologists who
  study competitive hierarchies among species, with the numbers of the
  programs bit for bit.

  A competition matrix is a square 0/1 table with one row and one column per
  species, where cell \code{[i, j] = 1} says that species \code{i} beats
  species \code{j}. A strongly transitive path of length \eqn{L} is a set of
  \eqn{L + 1} species that the matrix orders as a strict hierarchy: each beats
  every species below it and is beaten by none of them.

  \itemize{
    \item \code{\link{transitive_paths}} lists the strongly transitive paths
      of an observed matrix and tests their numbers against a Monte Carlo
      null model with the same fill fraction (kadris).
    \item \code{\link{loop_distribution}} simulates random matrices whose
      cells are 1 with probability \eqn{\theta} and gives, for every loop
      length, the probability of each number of loops (veltor).
  }

  Both take communities of 2 to 256 species. A matrix of many species can
  hold more paths than a list in memory can (\eqn{2^{32} - 33} for a
  complete hierarchy of 32 species, \eqn{2^{256} - 257} for 256):
  \code{transitive_paths} counts every
  path but lists at most \code{max_paths} of them, and warns when the
  listing is cut short.

  Both draw their random matrices from the programs' own uniform deviate
  generator, started from a seed (by default -1, the programs' seed): the
  same input gives the same numbers on any machine and for any number of
  threads.
}
\seealso{\code{\link{transitive_paths}}, \code{\link{loop_distribution}}}
\keyword{package}
