// The observed dominance indices of a table of win counts.
#include "core/dominance_indices.h"

#include <algorithm>
#include <numeric>
#include <stdexcept>

#include "core/index_tables.h"

namespace core {

namespace {

int64_t larger(int64_t a, int64_t b) { return a > b ? a : b; }
int64_t smaller(int64_t a, int64_t b) { return a < b ? a : b; }

}  // namespace

// Both orders of i and j give the same sum. Each cell is checked before the addition, so a
// negative count cannot be hidden by a larger positive one.
int64_t pair_contests(const WinCounts& wins, int32_t i, int32_t j) {
  const int64_t a = wins(i, j);
  const int64_t b = wins(j, i);
  if (a < 0 || b < 0) throw std::invalid_argument("a count of wins is negative");
  int64_t n = 0;
  if (__builtin_add_overflow(a, b, &n)) throw std::overflow_error("more contests than 2^63 - 1");
  return n;
}

std::optional<double> directional_consistency(const WinCounts& wins) {
  const PairCensus census = pair_census(wins);
  // With no contests the final division would be 0/0.
  if (census.contests == 0) return std::nullopt;
  // Exact, as the census's total: each pair may hold up to 2^63 - 1
  // contests, the group more.
  ExactCount consistent = 0;
  const int32_t n = wins.species();
  for (int32_t i = 1; i <= n; ++i) {
    for (int32_t j = i + 1; j <= n; ++j) {
      // Called only for its checks, the sum being dropped: once both cells are known to be
      // non-negative, the subtraction below cannot overflow.
      pair_contests(wins, i, j);
      // Wins of 7 and 3 add 4 and a tie adds 0, so the index runs from 0, all pairs tied, to 1,
      // every contest of a pair won by the same side.
      consistent += ExactCount(larger(wins(i, j), wins(j, i)) - smaller(wins(i, j), wins(j, i)));
    }
  }
  return to_double(consistent) / to_double(census.contests);
}

TriadCount count_triads(const WinCounts& wins) {
  const TriadBoard board = observed_triad_board(wins);
  return {board.complete_triads(), board.transitive_triads()};
}

std::optional<double> triangle_transitivity(const TriadCount& triads) {
  if (triads.complete == 0) return std::nullopt;
  const double share = static_cast<double>(triads.transitive) / static_cast<double>(triads.complete);
  // Shares of 1, 0.75 and 0 give 1, 0 and -3.
  return 4.0 * (share - 0.75);
}

DominanceScores dominance_scores(const WinCounts& wins, ScoreMethod method) {
  ScoreTable table = observed_score_table(wins, method);
  // Fills the score vectors copied below, so it has to come first.
  table.score();
  DominanceScores scores;
  scores.ds.assign(table.ds().begin(), table.ds().end());
  scores.norm_ds.assign(table.norm_ds().begin(), table.norm_ds().end());
  std::vector<int32_t> order(scores.ds.size());
  std::iota(order.begin(), order.end(), 0);
  // Sorts positions rather than scores, which stay in table order. NORM_DS of 1.0, 2.5, 1.0 gives
  // the order 1, 0, 2, the stable sort keeping the tied individuals as they stood.
  std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
    return scores.norm_ds[static_cast<std::size_t>(a)] > scores.norm_ds[static_cast<std::size_t>(b)];
  });
  scores.rank.assign(order.size(), 0);
  for (std::size_t place = 0; place < order.size(); ++place) {
    // Inverts the order: 1, 0, 2 becomes the ranks 2, 1, 3.
    scores.rank[static_cast<std::size_t>(order[place])] = static_cast<int32_t>(place + 1);
  }
  return scores;
}

std::optional<double> steepness(const WinCounts& wins, ScoreMethod method) {
  // Below two individuals the ranks have no spread, and the slope would divide by zero.
  if (wins.species() < 2) return std::nullopt;
  ScoreTable table = observed_score_table(wins, method);
  // The slope is taken from the sorted scores that this call leaves in the table.
  table.score();
  return table.steepness();
}

std::optional<double> modified_linearity(const WinCounts& wins) {
  const int32_t n = wins.species();
  // N^3 - N is 0 for both 0 and 1.
  if (n < 2) return std::nullopt;
  const LinearityNumerator observed = observed_linearity(wins);
  return static_cast<double>(observed.total) / linearity_denominator(n);
}

std::string_view score_method_name(ScoreMethod method) { return method == ScoreMethod::dij ? "dij" : "pij"; }

// The match is exact and case-sensitive; any other name gives an empty optional.
std::optional<ScoreMethod> score_method_named(std::string_view name) {
  if (name == "pij") return ScoreMethod::pij;
  if (name == "dij") return ScoreMethod::dij;
  return std::nullopt;
}

std::string_view undefined_reason(const IndexAnalysis& analysis, IndexName index) {
  const int32_t n = analysis.census.individuals;
  switch (index) {
    case IndexName::dci:
      if (!analysis.dci) return "no contest was seen";
      break;
    case IndexName::ttri:
      if (analysis.ttri) break;
      // Tested first, since so small a group has no triads at all, decided or not.
      if (n < 3) return "fewer than three individuals";
      return "no triad whose three pairs are all decided";
    case IndexName::h_prime:
      if (!analysis.h_prime) return "fewer than two individuals";
      break;
    case IndexName::steepness:
      if (!analysis.steepness) return "fewer than two individuals";
      break;
  }
  return "";
}

}  // namespace core
