// The analysis of kadris as values in, values out: the strongly transitive
// paths of an observed competition matrix, the totals T and THETA of every
// path length, and the Monte Carlo null distribution with MEAN and P(=>M).
//
// A strongly transitive path of length L is a set of L+1 species that the
// matrix orders as a strict hierarchy. The dialogue's null model keeps the
// matrix's fill fraction p: every off-diagonal cell of a random matrix is 1
// with probability p, each cell by itself, the diagonal 0. The whole run can
// take the other null model and generator as well (core/null_model.h).
//
// Every number is the one the kadris result file prints, bit for bit, for the
// same matrix, iteration count and seed, on any number of threads. Nothing
// here writes, reads a console or ends the program: failures are thrown.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "compute/extended.h"
#include "compute/length_limit.h"
#include "core/arithmetic_fault.h"
#include "core/binomial.h"
#include "core/competition_table.h"
#include "core/null_model.h"
#include "core/occurrence.h"
#include "core/run_control.h"

namespace core {

// A `longest` length L limits what is counted, observed and random, to the
// lengths 1..L (kEveryLength: no limit): the results then have L lengths,
// each the same, bit for bit, as in the unlimited run, and the counts cost a
// time polynomial in N for a fixed L.
inline constexpr int32_t kEveryLength = compute::kEveryLength;

// ---------------------------------------------------------------- the stages
// The dialogue calls these in the order of its result file; analyse_paths
// below calls them all.

// Receives each strongly transitive path the moment the search finds it: its
// species in dominance order, from the one that beats all others to the one
// beaten by all others.
using PathListener = std::function<void(std::span<const int32_t> dominance_order)>;

// Walks the candidate sets depth first in lexicographic order of their
// increasing species lists, each set right after the set it extends, and
// hands every path to `listen` (which may be empty). Returns M(L) at [L-1]
// for L = 1..N-1. N from 2 to kMostSpecies; it visits every path, so it
// serves the communities whose paths can all be listed.
std::vector<int64_t> search_observed_paths(const CompetitionTable& table, const PathListener& listen);

// Hands the paths to `listen` in the order of the search, up to `most` of
// them, looking at the control's flag and poll every few thousand paths
// (throws Cancelled, or what the poll or the listener throws). Returns
// whether every path was handed over. Nothing is kept: a listing of any
// length costs no memory of its own.
bool list_observed_paths(const CompetitionTable& table, std::size_t most, const PathListener& listen,
                         const RunControl& control = {}, int32_t longest = kEveryLength);

// The observed matrix for the whole analysis: every count exact, and the
// paths in the order of the search, up to `max_listed` of them. Up to 13
// species the counts come from the fast walk, beyond from the count by
// families of completions (compute/completion_count.h), which never has to
// visit every path (a complete hierarchy of 256 species holds 2^256 - 257).
// The control's flag and poll are looked at while it counts and lists, and
// its `counting` callback hears how far the count by completions has got:
// throws Cancelled, or what the poll throws.
struct ObservedPaths {
  std::vector<ExactCount> counts;          // M(L) at [L-1], L up to N-1 or `longest`
  ExactCount found = 0;                    // the sum of the counts
  std::vector<std::vector<int32_t>> paths; // each in dominance order
  bool complete = true;                    // paths holds every path
};
ObservedPaths observe_paths(const CompetitionTable& table, std::size_t max_listed, const RunControl& control = {},
                            int32_t longest = kEveryLength);

struct PathTotals {
  double fill = 0;             // p: the sum of every entry over N(N-1), the diagonal included
  std::vector<double> totals;  // T(L) = C(N, L+1) at [L-1], as a double (exact up to 2^53)
  std::vector<ExactCount> possible;  // T(L) at [L-1], exact
  // Factorials that went past their guard and came back as -1; each owes the
  // user the warning "FACTORIAL GETTING TOO BIG". None for any N the
  // analyses take.
  int32_t factorial_warnings = 0;
};

// p and T(1..N-1). Throws ArithmeticFault (step 4 for p, 6 for a total).
PathTotals path_totals(const CompetitionTable& table);

// THETA(L) = (L+1)! p^m (1-p)^m with m = (L+1)L/2, the products carried with
// a 64-bit significand and only THETA rounded; each power is rounded to double
// too for sets of up to kDialogueMostSpecies species, as the dialogue's
// numbers have it. Throws ArithmeticFault (step 8).
double path_theta(double fill, int32_t length);

// x^m by repeated squaring over the bits of m, lowest first, carried with a
// 64-bit significand; a negative m gives the reciprocal.
double integer_power(double x, int32_t m);
// The same, unrounded.
compute::Extended integer_power_extended(double x, int32_t m);

// The tallies of a Monte Carlo run: for every length, how many random
// matrices held each number of paths of at least 1.
struct NullTally {
  int32_t species = 0;
  int32_t iterations = 0;
  std::vector<Distribution> with_paths;  // [L-1]
};

// Draws `iterations` random matrices (none when below 1) with cells 1 with
// probability `fill` from the generator started with `seed`, N x N deviates
// each, row by row, and counts their paths. Throws Cancelled, or what the
// control's poll throws.
NullTally simulate_null_paths(int32_t n, double fill, int32_t iterations, int32_t seed, const RunControl& control,
                              int32_t longest = kEveryLength);
// The same for any null model and generator.
NullTally simulate_null_paths(const NullPolicy& policy, const Sampling& sampling, int32_t iterations,
                              const RunControl& control, int32_t longest = kEveryLength);

struct NullProbabilities {
  std::vector<double> mean;      // MEAN(L) at [L-1]
  std::vector<double> at_least;  // P(=>M)(L) at [L-1]
};

// MEAN and P(=>M) from the tallies and the observed counts M, in the order of
// operations the published values rest on, for the lengths of M. A run of 0 iterations makes 0/0:
// ArithmeticFault (step 0x72, 0x73 or 0x74, with the length).
NullProbabilities null_probabilities(const NullTally& tally, const std::vector<ExactCount>& observed);

// A share of the iterations, matrices / iterations, as a double.
double share_of_iterations(int64_t matrices, int32_t iterations);

// The random matrices of a null distribution (0 included) that held at least
// `observed` paths.
int64_t matrices_reaching(const Distribution& null, int64_t observed);
int64_t matrices_reaching(const Distribution& null, const ExactCount& observed);

// ------------------------------------------------------------- the whole run

struct PathLength {
  int32_t length = 0;               // L
  double total = 0;                 // T, as a double (exact up to 2^53)
  ExactCount possible = 0;          // T, exact
  double theta = 0;                 // THETA (0 where it underflows: long paths of large communities)
  ExactCount observed = 0;          // M
  double mean = 0;                  // MEAN
  double at_least_observed = 0;     // P(=>M), the dialogue's 1 - P(< M)
  // The random matrices that held at least M paths, counted from the
  // tallies, and that count over the iterations: a p-value exactly in [0, 1]
  // with none of the rounding noise 1 - P(< M) carries (P(=>M) can come out
  // as 1.1e-16 or -2.2e-16 where no random matrix reached M).
  int64_t reaching_observed = 0;    // N_AT_LEAST_M
  // (N_AT_LEAST_M + 1) / (ITERATIONS + 1): the observed matrix counted among
  // the matrices of the null, so never 0, and valid at any iteration count.
  double p_value = 0;
  // The expectation of the count under the null model: T x THETA for cells;
  // for dyads D x (L+1)! / 2^(L(L+1)/2), D the sets of L+1 species whose
  // every pair is decided.
  double exact_mean = 0;
  Distribution null;                // every count that occurred, 0 included
};

struct PathAnalysis {
  int32_t species = 0;
  double fill = 0;
  int32_t iterations = 0;
  Sampling sampling;  // generator, null model, seed
  int threads = 1;
  // The family-wise p-value over every length: of the random matrices and the
  // observed one, the share whose smallest p-value over the lengths is at
  // most the observed matrix's smallest (see family_wise_reaching).
  int64_t global_reaching = 0;      // random matrices whose smallest is at most it
  double p_global = 1;              // (global_reaching + 1) / (ITERATIONS + 1)
  // The paths in the order of the search, each in dominance order; at most
  // the `max_listed` asked for.
  std::vector<std::vector<int32_t>> paths;
  ExactCount paths_found = 0;       // all of them, listed or not
  bool listing_complete = true;     // paths holds every path found
  std::vector<PathLength> lengths;  // L = 1..N-1, or up to the `longest` asked for
};

// The whole analysis. N from kFewestSpecies to kMostSpecies and iterations
// of at least 1, else std::invalid_argument. Throws Cancelled, ArithmeticFault
// or what the control's poll throws.
PathAnalysis analyse_paths(const CompetitionTable& table, int32_t iterations, int32_t seed,
                           const RunControl& control, std::size_t max_listed = SIZE_MAX,
                           int32_t longest = kEveryLength);
// The same with the null model and generator given. Dyads take the decided
// pairs of `table`.
PathAnalysis analyse_paths(const CompetitionTable& table, int32_t iterations, const Sampling& sampling,
                           const RunControl& control, std::size_t max_listed = SIZE_MAX,
                           int32_t longest = kEveryLength);

// The (L+1)-sets of the table whose every pair is decided, at [L-1] for
// L = 1..N-1 (or `longest`): the sets that a dyad draw can make a path.
std::vector<ExactCount> decided_sets(const CompetitionTable& table, const RunControl& control = {},
                                     int32_t longest = kEveryLength);

// (L+1)! / 2^(L(L+1)/2): the chance that a set whose every pair is decided
// comes out a path when each pair's direction is a fair coin.
double dyad_path_probability(int32_t length);

// The family-wise tally over the lengths given (those counted). The
// observed matrix and the K random ones are exchangeable under the null;
// each gets, at each length L, the p-value tail_L(c) / (K+1), tail_L(c) the
// matrices among all K+1 with at least its count c (itself included): for
// the observed matrix that is P_VALUE. A random matrix counts when its
// smallest over the lengths is at most the observed one's. The random
// matrices are replayed from the same generator and seed (classic: the same
// stream; philox: iteration i again) when the answer needs more than one
// length's distribution. Throws Cancelled or what the control's poll throws;
// its progress is not called.
int64_t family_wise_reaching(const NullPolicy& policy, const Sampling& sampling, const std::vector<PathLength>& lengths,
                             int32_t iterations, const RunControl& control);

}  // namespace core
