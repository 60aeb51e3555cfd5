\name{dominance_indices}
\alias{dominance_indices}
\alias{dominance_scores}
\alias{print.dominance_indices}
\alias{summary.dominance_indices}
\alias{print.summary.dominance_indices}
\alias{as.data.frame.dominance_indices}
\alias{print.dominance_scores}
\alias{as.data.frame.dominance_scores}
\title{Dominance Indices and Dominance Scores, with Randomisation Tests}
\description{
  The four indices that describe a dominance hierarchy from its win counts:
  the directional consistency index (DCI), the triangle transitivity
  (TTRI), the modified linearity index \eqn{h'} (H_PRIME) and the
  steepness of the dominance scores, each computed exactly, with
  randomisation tests of the last three. \code{dominance_scores} gives the
  dominance scores of the individuals alone.
}
\usage{
dominance_indices(m, input = c("counts", "matrix", "edges"), iterations = 10000,
                  seed = NULL, threads = NULL, scores = c("pij", "dij"),
                  winner = "winner", loser = "loser", count = NULL,
                  draw = NULL, ids = NULL)

dominance_scores(m, input = c("counts", "matrix", "edges"),
                 scores = c("pij", "dij"), winner = "winner", loser = "loser",
                 count = NULL, draw = NULL, ids = NULL)

\method{print}{dominance_indices}(x, digits = max(3L, getOption("digits") - 3L), \dots)

\method{summary}{dominance_indices}(object, \dots)

\method{as.data.frame}{dominance_indices}(x, \dots)
}
\arguments{
  \item{m}{the observations of a group: with \code{input = "counts"} (the
    default) a square table of win counts, cell \eqn{a_{ij}}{a_ij} the
    contests individual \eqn{i} won against \eqn{j} (a 0/1 matrix is such a
    table, one contest a 1); with \code{"matrix"} a 0/1 competition matrix;
    with \code{"edges"} a data frame of contests (winner, loser and,
    optionally, count), as for \code{\link{dominance_matrix}}. The table is
    read as for \code{\link{transitive_paths}} (a matrix or a data frame,
    names from the dimnames or a first column). A group read by
    \code{\link{read_groups}} gives its win counts. For
    \code{dominance_indices}, a list of such tables (or the groups of
    \code{read_groups}) gives one row per group, the list's names in a
    first column GROUP.}
  \item{input}{what \code{m} holds: \code{"counts"}, \code{"matrix"} or
    \code{"edges"}.}
  \item{iterations}{the random tables of each test, a whole number from 1 to
    2147483647.}
  \item{seed}{the seed of the counter-based generator of the tests, a whole
    number from 0 to \eqn{2^{53}}, or \code{NULL} (the default) to draw one
    from R's random number generator, so that \code{\link{set.seed}}
    governs the call. It is kept in the column SEED. The same seed gives the
    numbers of \command{kadris-batch --indices --seed}.}
  \item{threads}{the number of threads, as for
    \code{\link{transitive_paths}}; the results are the same for every
    number.}
  \item{scores}{the proportions of wins the dominance scores are made of:
    \code{"pij"}, \eqn{P_{ij} = a_{ij}/n_{ij}}{P_ij = a_ij / n_ij} (0 for a
    pair never seen), or \code{"dij"}, \eqn{D_{ij} = (a_{ij} + 1/2)/(n_{ij} +
    1)}{D_ij = (a_ij + 1/2) / (n_ij + 1)} (1/2 both ways for a pair never
    seen). Named in the column METHOD.}
  \item{winner, loser, count, draw, ids}{for \code{input = "edges"}, the
    columns of the contest list and the individuals, as
    \code{\link{dominance_matrix}} takes them; with another input, an
    error.}
  \item{x, object}{a \code{dominance_indices} (or \code{dominance_scores})
    object.}
  \item{digits}{significant digits for printing.}
  \item{\dots}{ignored.}
}
\details{
  With \eqn{n_{ij} = a_{ij} + a_{ji}}{n_ij = a_ij + a_ji}, a pair is
  \emph{unknown} (never seen) when \eqn{n_{ij} = 0}{n_ij = 0}, \emph{tied}
  when \eqn{a_{ij} = a_{ji} > 0}{a_ij = a_ji > 0}, and \emph{decided}
  otherwise.
  \describe{
    \item{DCI}{the sum over pairs of the larger count less the smaller, over
      the sum of their contests; undefined with no contest.}
    \item{TTRI}{among the triads whose three pairs are decided, \eqn{P_t}
      is the share that are transitive (one individual above both others),
      and TTRI \eqn{= 4(P_t - 3/4)}; undefined with no such triad (always
      so below three individuals).}
    \item{H_PRIME}{with \eqn{v_i} the pairs \eqn{i} won plus half the pairs it
      tied, \eqn{u_i} the unknown pairs of \eqn{i} and \eqn{u} all unknown
      pairs, \eqn{h' = 12/(N^3 - N) \sum_i (v_i + u_i/2 - (N-1)/2)^2 + 6u/(N^3
      - N)}{h' = 12/(N^3 - N) sum_i (v_i + u_i/2 - (N-1)/2)^2 + 6u/(N^3 - N)}:
      the exact mean of the linearity index \eqn{h} over every fair-coin
      outcome of the unknown pairs.}
    \item{DS, NORM_DS}{with \eqn{w_i = \sum_j P_{ij}}{w_i = sum_j P_ij},
      \eqn{w2_i = \sum_j P_{ij} w_j}{w2_i = sum_j P_ij w_j} and the losses
      \eqn{l_i}, \eqn{l2_i} alike from \eqn{P_{ji}}{P_ji}: DS \eqn{= w + w2 -
      l - l2}, NORM_DS \eqn{= (DS + N(N-1)/2)/N}.}
    \item{STEEPNESS}{the absolute least-squares slope of NORM_DS, sorted
      from the highest, on the ranks \eqn{1, \dots, N}.}
  }
  The tests give \eqn{P = (k + 1)/(K + 1)} for \eqn{k} of \eqn{K} random
  tables at least as extreme as the observed one. TTRI: every decided pair
  gets a fair-coin direction (ties and unknown pairs stay), right tail.
  H_PRIME: every pair, seen or not, is decided by a fair coin, right tail
  (\eqn{h} of the random table \eqn{\ge h'}). STEEPNESS: each pair's
  \eqn{a_{ij}}{a_ij} is uniform on \eqn{0, \dots, n_{ij}}{0..n_ij}, right
  and left tails. The random tables come from the counter-based generator:
  table \eqn{i} of a test depends on the seed, the test and \eqn{i} alone,
  so the numbers are the same for any number of threads and on every
  platform.

  RANK is the place of an individual in decreasing order of NORM_DS, equal
  scores in the order of the table: the ranks the steepness is fitted on.
}
\value{
  \code{dominance_indices} returns a data frame of class
  \code{dominance_indices}, one row per group: N, CONTESTS, KNOWN_PAIRS,
  UNKNOWN_PAIRS, TIED_PAIRS, PROPORTION_UNKNOWN, DCI, TTRI, TTRI_P,
  H_PRIME, H_PRIME_P, STEEPNESS, STEEPNESS_P_RIGHT, STEEPNESS_P_LEFT,
  METHOD, GENERATOR, SEED and ITERATIONS, the columns of
  \command{kadris-batch --indices --table indices}. An undefined index (and
  the P of a test not run) is \code{NA}; \code{print} gives the reason. The
  attribute \code{"scores"} holds the dominance scores of every group;
  \code{summary} prints both; \code{as.data.frame} gives the plain table.

  \code{dominance_scores} returns a data frame of class
  \code{dominance_scores}: INDIVIDUAL, DS, NORM_DS and RANK.
}
\seealso{
  \code{\link{transitive_paths}} for the strongly transitive paths of the
  same observations; \code{\link{dominance_matrix}} for the 0/1 matrix.
}
\examples{
# Four individuals: a beat b 3 times and lost once, a and c tied 1-1,
# b beat c twice, c beat d once, and a and d, b and d never met.
wins <- matrix(c(0, 3, 1, 0,
                 1, 0, 2, 0,
                 1, 0, 0, 1,
                 0, 0, 0, 0), 4, byrow = TRUE,
               dimnames = list(c("a", "b", "c", "d"), c("a", "b", "c", "d")))
x <- dominance_indices(wins, iterations = 2000, seed = 1)
x            # TTRI is NA: no triad has three decided pairs
x$H_PRIME    # exact, with the two pairs never seen
summary(x)   # with the dominance scores
dominance_scores(wins)
dominance_scores(wins, scores = "dij")
}
