\name{hierarchies-package}
\alias{hierarchies-package}
\alias{hierarchies}
\docType{package}
\title{Strongly Transitive Paths and Loops in Competition Matrices}
\description{
  Tests of competitive and dominance hierarchies, for ecologists who study
  them among species or among animals of a group: the numbers are the same,
  bit for bit, as those of the project's batch commands and console
  dialogues. The vignette, \code{vignette("hierarchies")}, goes from a data
  file to the table and the figure, and works through a folder of field data
  and a contest list.

  A competition matrix is a square 0/1 table with one row and one column per
  species, where cell \code{[i, j] = 1} says that species \code{i} beats
  species \code{j}. A strongly transitive path of length \eqn{L} is a set of
  \eqn{L + 1} species that the matrix orders as a strict hierarchy: each beats
  every species below it and is beaten by none of them.

  \itemize{
    \item \code{\link{transitive_paths}} lists the strongly transitive paths
      of an observed matrix and tests their numbers against a Monte Carlo
      null model with the same fill fraction, and gives per species the
      paths it heads and belongs to and its place in the hierarchy.
    \item \code{\link{loop_distribution}} simulates random matrices whose
      cells are 1 with probability \code{cell_theta} and gives, for every
      length, the probability of each number of strict hierarchies (loops).
      A loop there is a strict hierarchy, not an intransitive cycle.
    \item \code{\link{dominance_matrix}} makes the competition matrix of win
      counts or of a list of contests, its columns named, never guessed.
    \item \code{\link{read_groups}} reads a folder of files (matrices, win
      counts, contest lists) into one group per file.
    \item \code{tidy()} and \code{glance()} (\code{\link{tidy.transitive_paths}})
      give the results as tables, one row per length and one per group.
  }

  Both analyses take communities of 2 to 256 species. A matrix of many
  species can hold more paths than a list in memory can (\eqn{2^{32} - 33}
  for a complete hierarchy of 32 species, \eqn{2^{256} - 257} for 256):
  \code{transitive_paths} counts
  every path but lists at most \code{max_paths} of them, and warns when the
  listing is cut short.

  Both draw their random matrices from a uniform deviate generator of their
  own. By default its seed is drawn from R's random number
  generator, so that \code{set.seed()} governs a run; the seed used is kept
  in the result. With the same seed the same input gives the same numbers on
  any machine and for any number of threads; seed -1 gives the numbers of
  the console dialogues.
}
\section{Options}{
  \describe{
    \item{\code{hierarchies.threads}}{the number of threads when
      \code{threads = NULL}, from 1 to 1024. Without it, the processors the
      session may use (its affinity mask).}
    \item{\code{hierarchies.progress}}{\code{TRUE} or \code{FALSE}: whether
      a run that lasts more than about two seconds shows a progress bar. By
      default, only in an interactive session.}
  }
}
\section{The null models}{
  Both analyses compare with random matrices of the same number of species.
  In \code{transitive_paths} the null model keeps only the observed
  matrix's fill fraction \eqn{p}: every off-diagonal cell of a random
  matrix is 1, by itself, with probability \eqn{p}. The count of strongly
  transitive paths of each length in the observed matrix is set against
  their counts in the random matrices; the p-value is the share of random
  matrices that held at least as many. \code{loop_distribution} draws the
  same kind of random matrices for a cell probability \code{cell_theta}, with
  no observed matrix, and tallies how many matrices held each number of
  loops of each length. Beside the simulation, the chance that one given
  set of \eqn{L + 1} species is a path comes in closed form: each of its
  \eqn{L(L+1)/2} pairs must hold a 1 one way and a 0 the other, as one of
  the \eqn{(L+1)!} orders of the set asks.
}
\seealso{\code{\link{transitive_paths}}, \code{\link{loop_distribution}},
  \code{\link{dominance_matrix}}, \code{\link{read_groups}}}
\keyword{package}
