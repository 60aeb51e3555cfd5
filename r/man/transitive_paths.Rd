\name{transitive_paths}
\alias{transitive_paths}
\alias{print.transitive_paths}
\alias{summary.transitive_paths}
\alias{print.summary.transitive_paths}
\title{Strongly Transitive Paths in a Competition Matrix}
\description{
  Lists the strongly transitive paths of an observed competition matrix (up
  to \code{max_paths} of them) and gives, for every path length, the number of possible paths, the
  probability of one set of species being such a path, and, from a Monte
  Carlo null model, the expected number of paths and the probability of
  observing at least the observed number. These are the numbers of the
  kadris program.
}
\usage{
transitive_paths(m, iterations = 1000, seed = -1, threads = NULL,
                 max_paths = 100000)

\method{print}{transitive_paths}(x, digits = getOption("digits"), \dots)

\method{summary}{transitive_paths}(object, \dots)

\method{print}{summary.transitive_paths}(x, digits = getOption("digits"),
      max_paths = 20L, \dots)
}
\arguments{
  \item{m}{the observed competition matrix: a square numeric, integer or
    logical matrix, or a data frame of such columns, whose cells are 0 or 1
    (\code{FALSE} or \code{TRUE}); cell \code{[i, j] = 1} says that species
    \code{i} beats species \code{j}. From 2 to 256 species (the bound of the
    compiled analyses, which the error for a larger matrix names). See
    \sQuote{Species names}.}
  \item{iterations}{the number of random matrices of the null model, a whole
    number of at least 1.}
  \item{seed}{the seed of the uniform deviate generator, a whole number in
    the 32-bit range. The default, -1, is the seed of the kadris program.}
  \item{threads}{the number of threads for the Monte Carlo iterations, a
    whole number from 1 to 1024; \code{NULL} uses every processor, or the
    number in the environment variable \env{MONTE_CARLO_THREADS} when it
    holds a positive whole number. The results are the same for every
    number of threads.}
  \item{x, object}{a \code{transitive_paths} object (or its summary).}
  \item{digits}{significant digits for printing.}
  \item{max_paths}{in \code{transitive_paths}, the most observed paths
    listed in \code{$paths}, a whole number from 0 to \eqn{2^{53}}; the
    counts \eqn{M} always take every path. See \sQuote{Many paths}. In the
    \code{print} method of the summary, the most paths printed.}
  \item{\dots}{ignored.}
}
\details{
  The fill fraction \eqn{p} is the sum of every cell over \eqn{N(N-1)}, the
  diagonal included (a diagonal cell of 1 counts). For a path length
  \eqn{L}, \eqn{T} is the number of sets of \eqn{L + 1} species,
  \eqn{\theta = (L+1)!\,p^m (1-p)^m} with \eqn{m = L(L+1)/2} is the
  probability that one given set is a strongly transitive path, and \eqn{M}
  is the number of paths observed.

  Each random matrix of the null model has its off-diagonal cells 1, each by
  itself, with probability \eqn{p}; its diagonal is 0. MEAN is the mean
  number of paths per random matrix and P(=>M) the share of the random
  matrices with \eqn{M} paths or more.

  A long run can be stopped with Ctrl-C (or Esc in the R GUIs): the
  computation stops promptly, every thread is ended, and the session goes on
  as after any interrupt.
}
\section{Many paths}{
  A matrix of \eqn{N} species holds up to \eqn{2^N - N - 1} strongly
  transitive paths, every set of two or more species in a complete
  hierarchy: 1048555 for 20 species, 4294967263 for 32, far more than a
  list in memory can hold. The search counts every path, so \eqn{M} and
  \code{paths_found} are complete whatever \code{max_paths} is, but it
  lists only the first \code{max_paths} paths in the order of the search. When there are more, \code{listing_complete}
  is \code{FALSE} and a warning says how many paths were found and how many
  are listed; print and summary say it too. The command-line program
  kadris-batch has the same limit, \option{--max-paths}, with the same
  default.
}
\section{Species names}{
  The species names are the dimnames of \code{m}: when both the row names
  and the column names are given they must be identical (the same names in
  the same order), else it is an error; when only one of them is given it
  names the species; without names the species are called \code{"1"} to
  \code{"N"}. The automatic row names of a data frame count as none, so a
  data frame named by its columns alone is fine. Names must be distinct and
  not empty.
}
\value{
  \code{transitive_paths} returns an object of class \code{transitive_paths},
  a list of
  \item{summary}{a data frame with one row per path length: \code{L}, the
    length; \code{T}, the number of possible paths; \code{THETA}; \code{M},
    the observed number of paths; \code{MEAN}, the expected number; and
    \code{P_AT_LEAST_M}, the probability of observing \code{M} paths or
    more.}
  \item{null}{the null distribution, a data frame with one row for every
    number of paths that occurred in a random matrix, 0 included when it
    occurred: \code{L}, the length; \code{PATHS}, the number of paths;
    \code{MATRICES}, the random matrices that held exactly that many; and
    \code{PROBABILITY}, \code{MATRICES / iterations}.}
  \item{paths}{the strongly transitive paths, a list of character vectors of
    species names, each in dominance order (from the species that beats all
    others to the one beaten by all others), in the order in which the
    search finds them: sets in lexicographic order of their species numbers,
    each right after the set it extends. At most \code{max_paths} of them.}
  \item{paths_found}{the number of strongly transitive paths in the
    matrix, the sum of \code{M}, listed or not: a double, since it can pass
    the largest integer of R (\eqn{2^{32} - 33} for a complete hierarchy of
    32 species); beyond \eqn{2^{53}} (from 54 species on) it is the nearest
    double, as are \code{T} and \code{M} in \code{summary} and
    \code{COUNT} in \code{loop_distribution}: the counts of the core are
    exact, R's numbers are not.}
  \item{listing_complete}{\code{TRUE} when \code{paths} holds every path
    found, \code{FALSE} when \code{max_paths} cut the listing short.}
  \item{call}{the matched call.}
  \item{matrix}{the observed matrix as analysed: an integer matrix of 0 and
    1 with the species names as its dimnames.}
  \item{species}{the species names.}
  \item{fill}{the fill fraction \eqn{p}.}
  \item{iterations, seed, threads}{the iteration count, the seed and the
    number of threads used.}
  \code{summary} returns an object of class \code{summary.transitive_paths},
  which prints the table with a legend and the paths listed, and says so
  when the listing was cut short.
}
\seealso{\code{\link{plot.transitive_paths}}, \code{\link{loop_distribution}}}
\examples{
# Three species in a strict hierarchy: 1 beats 2 and 3, 2 beats 3.
m <- matrix(0, 3, 3, dimnames = list(c("A", "B", "C"), c("A", "B", "C")))
m[upper.tri(m)] <- 1
r <- transitive_paths(m, iterations = 200, threads = 1)
r
r$paths
r$null
summary(r)

# A complete hierarchy of 16 species: 65519 paths, every one counted in M,
# the first 50 listed, with a warning.
h <- matrix(0, 16, 16)
h[upper.tri(h)] <- 1
r <- suppressWarnings(transitive_paths(h, iterations = 20, threads = 1, max_paths = 50))
r$paths_found
r$listing_complete
length(r$paths)
}
\keyword{htest}
