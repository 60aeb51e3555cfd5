\name{loop_distribution}
\alias{loop_distribution}
\alias{print.loop_distribution}
\alias{summary.loop_distribution}
\alias{print.summary.loop_distribution}
\title{The Distribution of Loops in Random Competition Matrices}
\description{
  Simulates random competition matrices whose off-diagonal cells are 1 with
  the cell probability \code{cell_theta} and gives, for every length, the
  probability of each number of strict hierarchies (loops) in a matrix.
}
\usage{
loop_distribution(species, cell_theta, iterations = 1000, seed = NULL, threads = NULL,
                  generator = c("philox", "classic"))

\method{print}{loop_distribution}(x, digits = max(3L, getOption("digits") - 3L), \dots)

\method{summary}{loop_distribution}(object, \dots)

\method{print}{summary.loop_distribution}(x, digits = max(3L, getOption("digits") - 3L), \dots)
}
\arguments{
  \item{species}{the number of species \eqn{N}, a whole number from 2 to 256
    (the bound of the compiled analyses, which the error for a larger number
    names).}
  \item{cell_theta}{the probability that a cell of a random matrix is 1,
    that is, that one species beats another (for example, that it grows
    better in mixture with the other than in monoculture), from 0 to 1. It
    is used in single precision: the nearest single-precision number to the
    double given. (The \code{path_theta} of \code{\link{transitive_paths}}
    is another number: the probability of a set of species being a path.)}
  \item{iterations}{the number of random matrices, a whole number from 1 to
    2147483647.}
  \item{seed}{the seed of the generator, or \code{NULL} (the default) to
    draw one from R's random number generator, so that
    \code{\link{set.seed}} governs the run. For \code{"philox"} a whole
    number from 0 to \eqn{2^{53}} or the digits of one up to \eqn{2^{64} -
    1}; for \code{"classic"} a whole number in the 32-bit range, where
    \code{seed = -1} gives the numbers of the console dialogues of the
    project. The seed used is kept in the result.}
  \item{generator}{\code{"philox"} (the default), the counter-based
    generator: a cell is 1 when its integer uniform is below the integer
    threshold of \code{cell_theta}; or \code{"classic"}, the generator of
    the console dialogues, whose counts vary too little (see
    \code{\link{transitive_paths}}).}
  \item{threads}{the number of threads, a whole number from 1 to 1024;
    \code{NULL} takes the option \code{hierarchies.threads} when it is set,
    else the number in the environment variable \env{MONTE_CARLO_THREADS}
    when it holds a positive whole number, else the processors the session
    may use (its affinity mask), at most 1024. The results are the same for every number of threads.}
  \item{x, object}{a \code{loop_distribution} object (or its summary).}
  \item{digits}{significant digits for printing.}
  \item{\dots}{ignored.}
}
\details{
  A loop here is a strict hierarchy, the structure that
  \code{\link{transitive_paths}} calls a strongly transitive path: a set of
  species on which the matrix is a strict linear hierarchy. It is not an
  intransitive cycle (A beats B, B beats C, C beats A), which ecologists
  often call a loop. A loop
  of length \eqn{K} holds \eqn{K + 1} species, each beating every one below
  it and beaten by none of them; a matrix of \eqn{N} species holds at most
  \eqn{R(K) = {N \choose K+1}}{R(K) = choose(N, K+1)} of them. Each random
  matrix takes \eqn{N^2} deviates, row by row; a cell is 1 when its deviate
  is at most \code{cell_theta}, both in single precision, and the diagonal
  is 0.

  A run that lasts more than about two seconds in an interactive session
  shows a progress bar with the time left (option \code{hierarchies.progress}, as for
  \code{\link{transitive_paths}}). A long run can be stopped with Ctrl-C
  (or Esc in the R GUIs): the computation stops promptly, every thread is
  ended, and the session goes on as after any interrupt.
}
\value{
  \code{loop_distribution} returns an object of class
  \code{loop_distribution}, a list of
  \item{distribution}{a data frame with, for every loop length, one row for
    no loops and one for every other number of loops that occurred in a
    random matrix, in increasing order: \code{length}, the loop length
    \eqn{K}; \code{loops}, the number of loops in a matrix; \code{count},
    the number of possible sets \eqn{R(K)} of \eqn{K + 1} species, the most
    loops of that length a matrix can hold; \code{matrices}, the random
    matrices that held exactly \code{loops} loops of that length; and
    \code{probability}, their share of the iterations, computed in single
    precision and returned as the double value of that
    single-precision number. A number of loops from 1 to \code{count}
    without a row has probability 0. \code{as.data.frame(x)} gives this
    table.}
  \item{call}{the matched call.}
  \item{species}{the number of species.}
  \item{iterations}{the number of random matrices.}
  \item{cell_theta}{the cell probability as used: the single-precision
    value, as a double.}
  \item{seed, generator, threads}{the seed, the generator and the number of
    threads used.}
  \code{summary} returns an object of class \code{summary.loop_distribution},
  which prints, per loop length, the possible sets, the matrices with a loop
  and the mean number of loops (both from the tallies), and the numbers of
  loops that occurred.
}
\seealso{\code{\link{plot.loop_distribution}}, \code{\link{transitive_paths}},
  \code{\link{tidy.transitive_paths}} (\code{tidy()} and \code{glance()} of both)}
\examples{
d <- loop_distribution(4, cell_theta = 0.5, iterations = 200, generator = "classic",
                       seed = -1, threads = 1)
d
d$distribution[d$distribution$length == 2, ]
summary(d)
}
\keyword{datagen}
