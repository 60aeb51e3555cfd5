\name{hierarchies-package}
\alias{hierarchies-package}
\alias{hierarchies}
\docType{package}
\title{Strongly Transitive Paths and Loops in Competition Matrices}
\description{
  The analyses of the console programs kadris and veltor, for ecologists who
  study competitive hierarchies among species, with the numbers of the
  programs bit for bit. The vignette, \code{vignette("hierarchies")}, goes
  from a data file to the table and the figure.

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
      length, the probability of each number of loops (veltor). A loop in
      veltor's sense is a strict hierarchy, not an intransitive cycle.
    \item \code{\link{dominance_matrix}} makes the competition matrix of win
      counts or of a list of contests.
  }

  Both analyses take communities of 2 to 256 species. A matrix of many
  species can hold more paths than a list in memory can (\eqn{2^{32} - 33}
  for a complete hierarchy of 32 species, \eqn{2^{256} - 257} for 256):
  \code{transitive_paths} counts
  every path but lists at most \code{max_paths} of them, and warns when the
  listing is cut short.

  Both draw their random matrices from the programs' own uniform deviate
  generator. By default its seed is drawn from R's random number
  generator, so that \code{set.seed()} governs a run; the seed used is kept
  in the result. With the same seed the same input gives the same numbers on
  any machine and for any number of threads; seed -1 gives the programs'
  own.
}
\section{Options}{
  \describe{
    \item{\code{hierarchies.threads}}{the number of threads when
      \code{threads = NULL}, from 1 to 1024.}
    \item{\code{hierarchies.progress}}{\code{TRUE} or \code{FALSE}: whether
      a run that lasts more than about two seconds shows a progress bar. By
      default, only in an interactive session.}
  }
}
\references{
  Shipley, B. (1993) A null model for competitive hierarchies in
  competition matrices. \emph{Ecology} \bold{74}, 1693--1699.

  Keddy, P. A. and Shipley, B. (1989) Competitive hierarchies in herbaceous
  plant communities. \emph{Oikos} \bold{54}, 234--241.
}
\seealso{\code{\link{transitive_paths}}, \code{\link{loop_distribution}},
  \code{\link{dominance_matrix}}}
\keyword{package}
