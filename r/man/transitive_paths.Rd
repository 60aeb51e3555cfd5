\name{transitive_paths}
\alias{transitive_paths}
\alias{print.transitive_paths}
\alias{summary.transitive_paths}
\alias{print.summary.transitive_paths}
\title{Strongly Transitive Paths in a Competition Matrix}
\description{
  Lists the strongly transitive paths of an observed competition matrix (up
  to \code{max_paths} of them) and gives, for every path length, the number
  of possible paths, the probability of one set of species being such a
  path, and, from a Monte Carlo null model, the expected number of paths and
  the p-value of the observed number. Per species it gives the paths each
  heads and belongs to, and its place in the order of the longest path.
}
\usage{
transitive_paths(m, iterations = 1000, seed = NULL, threads = NULL,
                 max_paths = 100000, input = c("matrix", "counts", "edges"),
                 rule = c("majority", "any"), winner = "winner",
                 loser = "loser", count = NULL, draw = NULL, ids = NULL,
                 generator = c("philox", "classic"), null = NULL)

\method{print}{transitive_paths}(x, digits = max(3L, getOption("digits") - 3L), \dots)

\method{summary}{transitive_paths}(object, \dots)

\method{print}{summary.transitive_paths}(x, digits = max(3L, getOption("digits") - 3L),
      max_paths = 20L, \dots)
}
\arguments{
  \item{m}{the observations. With \code{input = "matrix"} (the default) the
    competition matrix: a square numeric, integer or logical matrix, or a
    data frame of such columns (as \code{\link[utils]{read.csv}} gives it),
    whose cells are 0 or 1 (\code{FALSE} or \code{TRUE}); cell
    \code{[i, j] = 1} says that species \code{i} beats species \code{j}.
    With \code{input = "counts"} or \code{"edges"}, win counts or a list of
    contests, made into the matrix as \code{\link{dominance_matrix}} makes
    it. A group read by \code{\link{read_groups}} is taken as it was read.
    From 2 to 256 species (the bound of the compiled analyses). See
    \sQuote{Species names}.}
  \item{iterations}{the number of random matrices of the null model, a whole
    number from 1 to 2147483647.}
  \item{seed}{the seed of the generator, or \code{NULL} (the default) to
    draw one from R's random number generator, so that
    \code{\link{set.seed}} governs the run and calls one after the other
    give independent runs. For \code{"philox"} a whole number from 0 to
    \eqn{2^{53}}, or a string of the digits of one from 0 to
    \eqn{2^{64} - 1}; the seed drawn is a whole number below \eqn{2^{53}}.
    For \code{"classic"} a whole number in the 32-bit range;
    \code{seed = -1} with \code{generator = "classic"} gives the numbers of
    the console dialogues of the project. The seed used is kept in the
    result, so that a run can be repeated.}
  \item{threads}{the number of threads for the Monte Carlo iterations, a
    whole number from 1 to 1024; \code{NULL} takes the option
    \code{hierarchies.threads} when it is set, else the number in the
    environment variable \env{MONTE_CARLO_THREADS} when it holds a positive
    whole number, else the processors the session may use (its affinity
    mask, as \command{taskset} or a batch system sets it), at most 1024.
    The results are the same for every number of threads.}
  \item{max_paths}{in \code{transitive_paths}, the most observed paths
    listed in \code{$paths}, a whole number from 0 to \eqn{2^{53}}; the
    counts \code{m} always take every path. See \sQuote{Many paths}. In the
    \code{print} method of the summary, the most paths printed.}
  \item{input}{what \code{m} holds: \code{"matrix"}, the 0/1 competition
    matrix; \code{"counts"}, a square table of win counts; \code{"edges"}, a
    list of contests (see \code{\link{dominance_matrix}}).}
  \item{rule}{for \code{"counts"} and \code{"edges"}, how wins make a 1 in
    the matrix: \code{"majority"} or \code{"any"} (see
    \code{\link{dominance_matrix}}). Given with \code{input = "matrix"}, it
    is an error.}
  \item{winner, loser, count, draw, ids}{for \code{input = "edges"}, the
    columns of the contest list and the individuals, as
    \code{\link{dominance_matrix}} takes them; with another input, an
    error.}
  \item{generator}{the random numbers of the null model: \code{"philox"}
    (the default), a counter-based generator, with which the random matrix
    of iteration \eqn{i} depends on the seed and \eqn{i} alone; or
    \code{"classic"}, the generator of the console dialogues, which repeats
    their numbers but gives p-values that are too small for large groups
    (see Details).}
  \item{null}{the null model: \code{"cells"}, every off-diagonal cell 1
    with the fill fraction, each by itself; or \code{"dyads"}, who met whom
    kept, each pair with exactly one of its two cells 1 given its direction
    by a fair coin. \code{NULL} (the default) takes \code{"dyads"} for win
    counts and contests and \code{"cells"} for a 0/1 matrix.}
  \item{x, object}{a \code{transitive_paths} object (or its summary).}
  \item{digits}{significant digits for printing.}
  \item{\dots}{ignored.}
}
\details{
  The fill fraction \eqn{p} is the sum of every cell over \eqn{N(N-1)}, the
  diagonal included: a 1 on the diagonal counts, with a warning. A matrix whose ones on the diagonal take the fill fraction above
  1 is refused, since no probability can be computed from it. For a path
  length \eqn{L}, \code{count} is the number of sets of \eqn{L + 1}
  species, the possible paths; \code{path_theta}
  \eqn{= (L+1)!\,p^k (1-p)^k}{= (L+1)! p^k (1-p)^k} with
  \eqn{k = L(L+1)/2} is the probability that one given set of \eqn{L + 1}
  species is a strongly transitive path in a random matrix (the probability
  of a path; that of a cell, which \code{\link{loop_distribution}} takes,
  is \code{cell_theta}); and \code{m} is the number of paths observed.

  Under \code{null = "cells"} each random matrix has its off-diagonal cells
  1, each by itself, with probability \eqn{p}; its diagonal is 0. This
  suits a 0/1 matrix whose cells can each be 0 or 1. Win counts and
  contests read by a rule never give a pair with both cells 1, and pairs
  that never met stay 0: under the cells model such pairs fail in the
  random matrices, and a real matrix beats them by construction, so that
  even a group whose every winner was a coin flip looks hierarchical. Under
  \code{null = "dyads"} every pair with exactly one of its two cells 1 (a
  decided pair) gets its direction by a fair coin and every other pair
  stays as observed: the test asks whether the observed directions are more
  ordered than chance, given who met whom. Each set of \eqn{L + 1} species
  whose pairs are all decided is then a path with probability
  \eqn{(L+1)!/2^{L(L+1)/2}}, and \code{exact_mean} is that times the number
  of such sets; under cells it is \code{count} times \code{path_theta}.
  \code{count} and \code{path_theta} keep their meaning, the cells model's.
  \code{mean} is the mean number of paths per random matrix.

  A strongly transitive path is a strict hierarchy: a set of species that
  can be lined up so that each beats every one below it and is beaten by
  none of them. \code{\link{loop_distribution}} counts the same structure
  in random matrices and calls it a loop.

  The classic generator hands out numbers that are spread more evenly than
  independent uniforms: the counts of its random matrices vary too little
  (at 64 species and a cell probability of 0.05 the count of pairs has half
  the variance the model implies), so its p-values come out too small, the
  more so the larger the group. It is kept to repeat the program's
  numbers; use \code{"philox"} for new analyses.

  A run that lasts more than about two seconds in an interactive session
  shows a progress bar (from the cli package when it is installed) with
  the time left at the rate measured so far; the bar is cleared when the
  run ends, however it ends. The option \code{hierarchies.progress} (\code{TRUE} or \code{FALSE}) turns it
  on or off everywhere. A long run can be stopped with Ctrl-C (or Esc in
  the R GUIs): the computation stops promptly, every thread is ended, and
  the session goes on as after any interrupt.
}
\section{Which p-value to report}{
  \code{p_value} is \code{(n_at_least_m + 1) / (iterations + 1)}: the
  observed matrix counted among the random ones, so that it is never 0 and
  is a valid p-value at any number of iterations. Report it. Looking at
  every length is looking at many tests; \code{p_global} is one p-value for
  them all: with the same +1 rule, the share of the random matrices whose
  smallest p-value over the lengths is at most the observed matrix's
  smallest (each random matrix's p-values taken against the same null
  distribution, the observed matrix counted in it; the random matrices are
  drawn a second time from the same seed for it). \code{p_at_least_m} is
  computed as 1 less the share of random matrices with fewer than \code{m}
  paths: it is the same number but for rounding, and can show as
  \eqn{4 \times 10^{-16}}{4e-16} or as a tiny negative number where the
  answer is 0; it is kept to compare with the result files of the batch
  commands.
}
\section{Many paths}{
  A matrix of \eqn{N} species holds up to \eqn{2^N - N - 1} strongly
  transitive paths, every set of two or more species in a complete
  hierarchy: 1048555 for 20 species, 4294967263 for 32, far more than a
  list in memory can hold. The search counts every path, so \code{m} and
  \code{paths_found} are complete whatever \code{max_paths} is, but it
  lists only the first \code{max_paths} paths in the order of the search.
  When there are more, \code{listing_complete} is \code{FALSE} and a warning
  says how many paths were found and how many are listed; print and summary
  say it too; with \code{max_paths = 0}, which asks for the counts alone,
  there is no warning. Before the run, \code{max_paths} is checked against the memory
  the listing would need (about 200 bytes and 24 per species for each path)
  and the memory the machine has available: a listing that cannot fit is
  refused with an error that says how large a \code{max_paths} would fit.
  The batch command has the same limit, \option{--max-paths}, with the same
  default.
}
\section{Species names}{
  The species names are the dimnames of \code{m}. When both the row names
  and the column names are given they must name the same species in the
  same order; column names that \code{read.csv()} made syntactic with its
  default \code{check.names = TRUE} (\code{"Festuca.rubra"} for
  \code{"Festuca rubra"}) are matched to the row names, and the row names,
  as written, are used. Otherwise a mismatch is an error that shows the first
  pair that differs. When only one of them is given it names the species;
  without names the species are called \code{"1"} to \code{"N"}. The
  automatic row names of a data frame count as none, and a data frame whose
  first column holds text and whose other columns make a square is taken as
  named rows (what \code{read.csv(file)} gives without
  \code{row.names = 1}), with a message. Names must be distinct and not
  empty. A cell that is not 0 or 1 is named by its row and column and their
  species.
}
\value{
  \code{transitive_paths} returns an object of class \code{transitive_paths},
  a list of
  \item{summary}{a data frame with one row per path length: \code{length},
    the path length \eqn{L}; \code{count}, the number of possible paths;
    \code{path_theta}, the probability of a path; \code{m}, the observed
    number of paths; \code{mean}, the mean number in the random matrices;
    \code{exact_mean}, its expectation under the null model;
    \code{p_at_least_m}, 1 less the share of random matrices with fewer than
    \code{m} paths; \code{n_at_least_m}, the random matrices with \code{m}
    paths or more; and \code{p_value}, \code{(n_at_least_m + 1) /
    (iterations + 1)}. Print folds the lengths where \code{m} is 0 and no
    random matrix held a path into one line.}
  \item{null}{the null distribution, a data frame with one row for every
    number of paths that occurred in a random matrix, 0 included when it
    occurred: \code{length}, the path length; \code{paths}, the number of
    paths; \code{matrices}, the random matrices that held exactly that many;
    and \code{probability}, \code{matrices / iterations}.}
  \item{paths}{the strongly transitive paths, a list of character vectors of
    species names, each in dominance order (from the species that beats all
    others to the one beaten by all others), in the order in which the
    search finds them: sets in lexicographic order of their species numbers,
    each right after the set it extends. At most \code{max_paths} of them.
    \code{as.data.frame(x, table = "paths")} gives them as a long table.}
  \item{paths_found}{the number of strongly transitive paths in the
    matrix, the sum of \code{m}, listed or not: a double, since it can pass
    the largest integer of R (\eqn{2^{32} - 33} for a complete hierarchy of
    32 species); beyond \eqn{2^{53}} (from 54 species on) it is the nearest
    double, as are \code{count} and \code{m} in \code{summary} and
    \code{count} in \code{loop_distribution}: the counts of the compiled
    analyses are exact, R's numbers are not.}
  \item{listing_complete}{\code{TRUE} when \code{paths} holds every path
    found, \code{FALSE} when \code{max_paths} cut the listing short.}
  \item{individuals}{a data frame with one row per species:
    \code{species}; \code{heads}, the observed paths it heads (it beats
    every other member); \code{belongs}, the observed paths it belongs to;
    and \code{place}, its place in the dominance order of the longest path
    (the first the search finds when several are as long), \code{NA} for a
    species off it. All \code{NA} when \code{max_paths} cut the listing
    short. \code{plot(x, type = "matrix")} orders the matrix by it.}
  \item{group}{the name of the group read by \code{\link{read_groups}},
    else \code{NULL}.}
  \item{call}{the matched call.}
  \item{matrix}{the observed matrix as analysed: an integer matrix of 0 and
    1 with the species names as its dimnames.}
  \item{species}{the species names.}
  \item{input, rule}{the form of \code{m} and, for win counts and contests,
    the rule that made the matrix (else \code{NULL}).}
  \item{fill}{the fill fraction \eqn{p}.}
  \item{iterations, seed, generator, null_model, threads}{the iteration
    count, the seed (a string of digits for a philox seed beyond
    \eqn{2^{53}}), the generator, the null model and the number of threads
    used.}
  \item{p_global}{the one p-value over all lengths (see above).}
  \code{summary} returns an object of class \code{summary.transitive_paths},
  which prints the table with a legend and both p-values, and the paths
  listed, wrapping long lists of names to the console's width, and says so
  when the listing was cut short.
}
\seealso{\code{\link{plot.transitive_paths}},
  \code{\link{as.data.frame.transitive_paths}},
  \code{\link{tidy.transitive_paths}}, \code{\link{read_groups}},
  \code{\link{dominance_matrix}}, \code{\link{loop_distribution}}; the
  vignette: \code{vignette("hierarchies")}.}
\examples{
# Three species in a strict hierarchy: A beats B and C, B beats C.
m <- matrix(0, 3, 3, dimnames = list(c("A", "B", "C"), c("A", "B", "C")))
m[upper.tri(m)] <- 1
set.seed(1)
r <- transitive_paths(m, iterations = 200, threads = 1)
r
r$seed                       # repeat the run with seed = r$seed
r$null
as.data.frame(r, table = "paths")
summary(r)

# The per-species results.
r$individuals

# The numbers of the console dialogues: their generator and seed.
transitive_paths(m, iterations = 200, generator = "classic", seed = -1, threads = 1)$summary

# Win counts: cell [i, j] is how often species i beat species j.
wins <- matrix(c(0, 3, 5,
                 1, 0, 2,
                 0, 2, 0), 3, byrow = TRUE,
               dimnames = list(c("A", "B", "C"), c("A", "B", "C")))
transitive_paths(wins, iterations = 200, threads = 1, input = "counts")

# A contest list whose columns have names of their own, with a fourth
# individual that was never seen.
contests <- data.frame(actor = c("A", "A", "B"), recipient = c("B", "C", "C"),
                       times = c(3, 2, 4))
transitive_paths(contests, input = "edges", winner = "actor",
                 loser = "recipient", count = "times",
                 ids = c("A", "B", "C", "D"), iterations = 200, threads = 1)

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
