// The four indices that describe a dominance hierarchy from its win counts,
// exactly, with the randomisation tests of three of them:
// - DCI, the directional consistency: the sum over pairs of (more - fewer)
//   wins over the sum of their contests;
// - TTRI, the triangle transitivity: 4 (Pt - 3/4), Pt the share of
//   transitive triads among those whose three pairs are decided;
// - the dominance scores DS and NORM_DS and the steepness, the absolute
//   least-squares slope of the sorted NORM_DS on the ranks 1..N;
// - H_PRIME, the modified linearity index: the exact expectation of the
//   linearity index over fair-coin outcomes of the pairs never seen.
// Undefined values are empty optionals; undefined_reason says why.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "compute/counter_generator.h"
#include "core/dominance.h"
#include "core/index_kernels.h"
#include "core/pair_census.h"
#include "core/run_control.h"

namespace core {

inline constexpr int32_t kDefaultIndexIterations = 10000;

struct TriadCount {
  int64_t complete = 0;    // triads whose three pairs are decided
  int64_t transitive = 0;  // those of them with one individual above both others
};

struct DominanceScores {
  std::vector<double> ds;       // per individual, in the order of the table
  std::vector<double> norm_ds;  // (DS + N(N-1)/2) / N
  // 1 for the highest NORM_DS, ..., N: the place in decreasing order, equal
  // scores in the order of the table; the ranks the steepness is fitted on.
  std::vector<int32_t> rank;
};

// Undefined with no contest. A pair of more than 2^63 - 1 contests is
// std::overflow_error; the group may have more.
std::optional<double> directional_consistency(const WinCounts& wins);
TriadCount count_triads(const WinCounts& wins);
// Undefined with no complete triad (always so below three individuals).
std::optional<double> triangle_transitivity(const TriadCount& triads);
DominanceScores dominance_scores(const WinCounts& wins, ScoreMethod method);
// Undefined below two individuals.
std::optional<double> steepness(const WinCounts& wins, ScoreMethod method);
std::optional<double> modified_linearity(const WinCounts& wins);

struct IndexSettings {
  int32_t iterations = kDefaultIndexIterations;  // random tables per test, 1 or more
  uint64_t seed = compute::kDefaultCounterSeed;
  ScoreMethod method = ScoreMethod::pij;
};

// A test's tally over the random tables: how many gave a statistic at least,
// and at most, the observed one.
struct TailCounts {
  int64_t at_least = 0;
  int64_t at_most = 0;
  TailCounts& operator+=(const TailCounts& other) {
    at_least += other.at_least;
    at_most += other.at_most;
    return *this;
  }
};

struct IndexAnalysis {
  PairCensus census;
  std::optional<double> dci;
  TriadCount triads;
  std::optional<double> ttri;
  std::optional<double> ttri_p;  // right tail: Pt of a random table >= Pt
  std::optional<double> h_prime;
  std::optional<double> h_prime_p;  // right tail: h of a random table >= h'
  DominanceScores scores;
  std::optional<double> steepness;
  std::optional<double> steepness_p_right;  // steepness of a random table >= the observed
  std::optional<double> steepness_p_left;   // <= the observed
  TailCounts triad_tail, linearity_tail, steepness_tail;
  int32_t iterations = 0;
  uint64_t seed = 0;
  ScoreMethod method = ScoreMethod::pij;
};

// The indices of the group and their tests, each test with the stream of its
// own (so that one never changes another's numbers), P = (k + 1) / (K + 1):
// - ttri: every decided pair gets a fair-coin direction; ties and pairs
//   never seen stay, so the complete triads are the same in every table;
// - h': every pair, seen or not, is decided by a fair coin;
// - steepness: each pair's a_ij is uniform on 0..n_ij, a_ji = n_ij - a_ij.
// An undefined index is not tested. The tables of iteration i are a function
// of (seed, stream, i) only: the same for every thread count.
// std::invalid_argument for iterations below 1; Cancelled as the engine.
IndexAnalysis analyse_indices(const WinCounts& wins, const IndexSettings& settings, const RunControl& control);

// Why an index of the analysis is undefined, in words ("no contest", "fewer
// than three individuals", ...); empty when it is defined.
enum class IndexName { dci, ttri, h_prime, steepness };
std::string_view undefined_reason(const IndexAnalysis& analysis, IndexName index);

// "pij" or "dij", as the front ends name the methods.
std::string_view score_method_name(ScoreMethod method);
std::optional<ScoreMethod> score_method_named(std::string_view name);

// (k + 1) / (K + 1).
inline double tail_probability(int64_t count, int32_t iterations) {
  return static_cast<double>(count + 1) / (static_cast<double>(iterations) + 1.0);
}

}  // namespace core
