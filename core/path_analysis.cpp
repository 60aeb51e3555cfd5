// The analysis of kadris (see path_analysis.h).
#include "core/path_analysis.h"

#include <algorithm>
#include <cstddef>
#include <stdexcept>
#include <string>

#include "compute/completion_count.h"
#include "compute/extended.h"
#include "compute/factorial.h"
#include "compute/path_counting.h"
#include "compute/set_walk.h"
#include "compute/wide_path_listing.h"
#include "core/binomial.h"
#include "core/length_tally.h"
#include "core/matrix_width.h"
#include "core/random_tallies.h"
#include "core/watched_count.h"
#include "core/random_matrices.h"
#include "core/null_simulation.h"

namespace core {
namespace {

using compute::Extended;

// Keeps n - 1, which sizes the result vectors below, at 1 or more, and n within what four mask
// words hold.
void require_species(int32_t n) {
  if (n < kFewestSpecies || n > kMostSpecies) {
    throw std::invalid_argument("the number of species must be from " + std::to_string(kFewestSpecies) + " to " +
                                std::to_string(kMostSpecies));
  }
}

// T(L) as the Monte Carlo routine forms it for its loops: N!/((L+1)!(N-L-1)!)
// in double, rounded to single precision and truncated.
int32_t possible_paths(int32_t n, int32_t length) {
  if (n > kDialogueMostSpecies) {
    // Only the item of an error report: beyond 32 bits it reads as the largest.
    const ExactCount total = exact_binomial(n, length + 1);
    return total > INT32_MAX ? INT32_MAX : static_cast<int32_t>(total);
  }
  const Extended total = Extended(compute::factorial(n)) /
                         (Extended(compute::factorial(length + 1)) * Extended(compute::factorial(n - length - 1)));
  // For 13 species and length 5 this is 13! / (6! * 7!) = 1716. Totals this small are exact in
  // single precision.
  return static_cast<int32_t>(static_cast<float>(static_cast<double>(total)));
}

}  // namespace

// Returns M(L) at [L-1] for lengths 1 to n - 1, whichever width runs. An empty listener is allowed
// and leaves just the counting.
std::vector<int64_t> search_observed_paths(const CompetitionTable& table, const PathListener& listen) {
  const int32_t n = table.species();
  require_species(n);
  return with_width(n, [&](auto width) {
    using Width = decltype(width);
    // The branch has to be chosen at compile time: a huge width has no MatrixType and the others
    // have no kWords. Both sides must return the same type, since with_width deduces one type for
    // all its calls.
    if constexpr (Width::kHuge) {
      std::vector<int64_t> m(static_cast<std::size_t>(n - 1), 0);
      compute::list_wide_paths(wins_of<Width::kWords>(table), n, [&](const auto& order, int32_t k) {
        // A path of k species has length k - 1 and is counted at [k-2]: three species make length
        // 2, at index 1.
        ++m[static_cast<std::size_t>(k - 2)];
        if (listen) listen(std::span<const int32_t>(order.data(), static_cast<std::size_t>(k)));
      });
      return m;
    } else {
      const auto matrix = to_matrix<typename Width::MatrixType>(table);
      auto deliver = [&listen](const auto& order, int32_t k) {
        if (listen) listen(std::span<const int32_t>(order.data(), static_cast<std::size_t>(k)));
      };
      compute::BasicPathListingVisitor<Width::MatrixType::kCapacity, decltype(deliver)> visitor{matrix, deliver};
      typename Width::CountsType m{};
      compute::walk_species_sets(n, visitor, m);
      return std::vector<int64_t>(m.begin(), m.begin() + (n - 1));
    }
  });
}

namespace {

// The lengths counted of a community of n species.
std::size_t lengths_counted(int32_t n, int32_t longest) {
  return static_cast<std::size_t>(std::max(std::min(n - 1, longest), 0));
}

// M(L) at [L-1] by families of completions, from masks of Words words.
template <int Words>
std::vector<ExactCount> counted_by_completions(const CompetitionTable& table, const RunControl& control,
                                               int32_t longest) {
  const int32_t n = table.species();
  const compute::CompletionWatch watch{compute::most_members(longest), [&control] { look_at(control); },
                                       control.counting};
  const std::vector<ExactCount> sizes = compute::paths_by_size<Words>(wins_of<Words>(table), n, watch);
  return std::vector<ExactCount>(sizes.begin() + 2, sizes.end());
}

}  // namespace

bool list_observed_paths(const CompetitionTable& table, std::size_t most, const PathListener& listen,
                         const RunControl& control, int32_t longest) {
  const int32_t n = table.species();
  require_species(n);
  std::size_t listed = 0;
  // The listing stops at the path after the last one kept, which tells a
  // listing cut short from one that just fits.
  const auto hand_over = [&](const auto& order, int32_t k) {
    if (listed == most) return false;
    if (listed % 4096 == 4095) look_at(control);
    ++listed;
    listen(std::span<const int32_t>(order.data(), static_cast<std::size_t>(k)));
    return true;
  };
  return with_width(n, [&](auto width) {
    using Width = decltype(width);
    if constexpr (Width::kHuge) {
      return compute::list_wide_paths(wins_of<Width::kWords>(table), n, hand_over, longest);
    } else {
      return compute::list_paths(to_matrix<typename Width::MatrixType>(table), n, hand_over, longest);
    }
  });
}

ObservedPaths observe_paths(const CompetitionTable& table, std::size_t max_listed, const RunControl& control,
                            int32_t longest) {
  const int32_t n = table.species();
  require_species(n);
  ObservedPaths observed;
  with_width(n, [&](auto width) {
    using Width = decltype(width);
    if constexpr (Width::kHuge) {
      observed.counts = counted_by_completions<Width::kWords>(table, control, longest);
    } else if constexpr (std::is_same_v<Width, NarrowWidth>) {
      // At most 8178 paths: the walk of the dialogues counts them.
      const auto matrix = to_matrix<typename Width::MatrixType>(table);
      typename Width::CountsType m{};
      count_paths_watched(matrix, n, m, control);
      observed.counts.assign(m.begin(), m.begin() + static_cast<std::ptrdiff_t>(lengths_counted(n, longest)));
    } else {
      observed.counts = counted_by_completions<1>(table, control, longest);
    }
  });
  for (const ExactCount& count : observed.counts) observed.found += count;
  observed.complete = list_observed_paths(
      table, max_listed,
      [&observed](std::span<const int32_t> order) { observed.paths.emplace_back(order.begin(), order.end()); },
      control, longest);
  return observed;
}

PathTotals path_totals(const CompetitionTable& table) {
  const int32_t n = table.species();
  require_species(n);
  clear_arithmetic_flags();
  PathTotals result;
  bool too_big = false;
  // Only off-diagonal cells divide the sum: 4 species have 12, so six ones off the diagonal and
  // zeros on it give a fill of 0.5.
  const int32_t cells = n * (n - 1);
  // Beyond 13 species this value is not used for the totals; only its warning is counted.
  const double all = compute::factorial(n, &too_big);
  result.factorial_warnings += too_big;

  // Every entry counts, row by row, the diagonal with what it holds; the sum
  // is stored to double after each entry.
  double sum = 0;
  for (int32_t i = 1; i <= n; ++i) {
    for (int32_t j = 1; j <= n; ++j) sum = static_cast<double>(Extended(sum) + Extended(table(i, j)));
  }
  result.fill = static_cast<double>(Extended(sum) / Extended(cells));
  // This q serves the check alone; path_theta forms its own from the fill.
  const double q = static_cast<double>(Extended(1) - Extended(result.fill));
  check_arithmetic(4, 0, 0, {result.fill, q});

  for (int32_t length = 1; length <= n - 1; ++length) {
    if (n > kDialogueMostSpecies) {
      // The factorials of larger communities are no longer exact in double.
      result.possible.push_back(exact_binomial(n, length + 1));
      result.totals.push_back(compute::to_double(result.possible.back()));
      continue;
    }
    bool warned[2] = {false, false};
    const Extended product =
        Extended(compute::factorial(length + 1, &warned[0])) * Extended(compute::factorial(n - length - 1, &warned[1]));
    result.factorial_warnings += warned[0] + warned[1];
    const double total = static_cast<double>(Extended(all) / product);
    // The check has to come before the conversion to an integer below, which is undefined for a
    // double that is not finite.
    check_arithmetic(6, length, 0, {total});
    result.totals.push_back(total);
    result.possible.push_back(static_cast<uint64_t>(total));
  }
  return result;
}

// Squares the base once for each binary digit of the exponent and multiplies in the squares whose
// digit is 1. For m = 13, binary 1101, the result goes x, x^5, x^13 while the base goes x, x^2,
// x^4, x^8. An exponent of 0 gives 1 for every x.
Extended integer_power_extended(double x, int32_t m) {
  const bool reciprocal = m < 0;
  // Negated as unsigned, since the smallest int32_t has no positive counterpart; it becomes 2^31
  // here.
  uint32_t bits = reciprocal ? 0u - static_cast<uint32_t>(m) : static_cast<uint32_t>(m);
  Extended result = 1;
  Extended base = x;
  while (bits != 0) {
    if ((bits & 1u) != 0) result = result * base;
    bits >>= 1;
    // No squaring after the last digit: the unused square could overflow and raise a flag that
    // check_arithmetic would then report.
    if (bits != 0) base = base * base;
  }
  if (reciprocal) result = Extended(1) / result;
  return result;
}

// path_theta takes its powers from here for sets of up to 13 species, and straight from
// integer_power_extended for larger ones.
double integer_power(double x, int32_t m) { return static_cast<double>(integer_power_extended(x, m)); }

double path_theta(double fill, int32_t length) {
  clear_arithmetic_flags();
  const double q = static_cast<double>(Extended(1) - Extended(fill));
  const int32_t k = length + 1;
  // The size of the set decides, not that of the community: with 40 species, lengths up to 12
  // still take the lower branch and length 13 is the first to come here.
  if (k > kDialogueMostSpecies) {
    // Sets of more species than a dialogue takes: k! and the powers, whose
    // exponent reaches 496, are carried with the 64-bit significand and its
    // wide exponent, where they neither round early nor underflow; only
    // THETA is rounded.
    Extended factorial = 1;
    for (int32_t i = 2; i <= k; ++i) factorial *= Extended(i);
    const int32_t m = k * (k - 1) / 2;
    const double theta =
        static_cast<double>(factorial * integer_power_extended(fill, m) * integer_power_extended(q, m));
    check_arithmetic(8, length, 0, {theta});
    return theta;
  }
  // The number of pairs among k species, k! / (2! (k-2)!): 78 for k = 13.
  const Extended pairs =
      Extended(compute::factorial(k)) / (Extended(compute::factorial(2)) * Extended(compute::factorial(k - 2)));
  const auto m = static_cast<int32_t>(pairs);
  // Multiplied from the left, carried with a 64-bit significand; only THETA
  // itself is rounded to double.
  const Extended first = Extended(compute::factorial(k)) * Extended(integer_power(fill, m));
  const double theta = static_cast<double>(first * Extended(integer_power(q, m)));
  check_arithmetic(8, length, 0, {theta});
  return theta;
}

NullTally simulate_null_paths(int32_t n, double fill, int32_t iterations, int32_t seed, const RunControl& control,
                              int32_t longest) {
  require_species(n);
  const LengthTally tally = tally_random_matrices(n, iterations, null_matrix_streams(fill, seed), control, longest);
  return NullTally{n, iterations, tally.distributions(n)};
}

NullTally simulate_null_paths(const NullPolicy& policy, const Sampling& sampling, int32_t iterations,
                              const RunControl& control, int32_t longest) {
  const int32_t n = policy.species;
  require_species(n);
  const LengthTally tally = tally_null_matrices(policy, sampling, iterations, control, longest);
  return NullTally{n, iterations, tally.distributions(n)};
}

// Neither clears nor checks the fault flags, so 0 iterations give a value that is not finite
// instead of an exception.
double share_of_iterations(int64_t matrices, int32_t iterations) {
  return static_cast<double>(Extended(matrices) / Extended(iterations));
}

namespace {

// Whether a random matrix's count of paths reaches the observed count M;
// an M beyond 64 bits is reached by none.
bool reaches(int64_t count, int64_t observed) { return count >= observed; }
// The sign is tested first, so a negative count is never turned into an ExactCount.
bool reaches(int64_t count, const ExactCount& observed) { return count >= 0 && ExactCount(count) >= observed; }

template <class Count>
int64_t reaching(const Distribution& null, const Count& observed) {
  int64_t matrices = 0;
  for (const Occurrence& o : null) {
    if (reaches(o.count, observed)) matrices += o.matrices;
  }
  return matrices;
}

}  // namespace

// Sums only the entries present. For an observed count of 0 the distribution must therefore hold
// its entry for 0, which the tallies leave out and analyse_paths puts in front.
int64_t matrices_reaching(const Distribution& null, int64_t observed) { return reaching(null, observed); }
int64_t matrices_reaching(const Distribution& null, const ExactCount& observed) { return reaching(null, observed); }

NullProbabilities null_probabilities(const NullTally& tally, const std::vector<ExactCount>& observed) {
  const int32_t n = tally.species;
  const Extended count = tally.iterations;
  NullProbabilities result;
  const auto lengths = static_cast<int32_t>(std::min(static_cast<std::size_t>(n - 1), observed.size()));
  result.mean.assign(static_cast<std::size_t>(lengths), 0.0);
  result.at_least.assign(static_cast<std::size_t>(lengths), 0.0);
  clear_arithmetic_flags();
  // Counts that never occurred add exactly nothing to either sum, so only the
  // ones that did are visited, in increasing order.
  for (int32_t length = 1; length <= lengths; ++length) {
    const Distribution& row = tally.with_paths[static_cast<std::size_t>(length - 1)];
    int32_t with_paths = 0;
    for (const Occurrence& o : row) with_paths += static_cast<int32_t>(o.matrices);
    double& p = result.at_least[static_cast<std::size_t>(length - 1)];
    p = static_cast<double>(Extended(tally.iterations - with_paths) / count);
    check_arithmetic(0x72, length, 0, {p});

    double& average = result.mean[static_cast<std::size_t>(length - 1)];
    for (const Occurrence& o : row) {
      average = static_cast<double>(Extended(average) + (Extended(o.matrices) / count) * Extended(o.count));
    }
    check_arithmetic(0x73, length, possible_paths(n, length), {average});

    const ExactCount& m = observed[static_cast<std::size_t>(length - 1)];
    if (m == 0) {
      p = 0;
    } else {
      for (const Occurrence& o : row) {
        if (reaches(o.count, m)) break;
        p = static_cast<double>(Extended(p) + Extended(o.matrices) / count);
      }
    }
    // The item of an error report: the low 32 bits of M, as ever.
    check_arithmetic(0x74, length, static_cast<int32_t>(static_cast<uint32_t>(m & 0xFFFFFFFFu)), {p});
  }
  for (double& p : result.at_least) p = static_cast<double>(Extended(1) - Extended(p));
  return result;
}

std::vector<ExactCount> decided_sets(const CompetitionTable& table, const RunControl& control, int32_t longest) {
  return observe_paths(decided_pairs_in_order(table), 0, control, longest).counts;
}

namespace {

// (L+1)! / 2^m with a 64-bit significand: the factorial rounded as it grows
// beyond 20!, 2^-m exact.
Extended dyad_chance(int32_t length) {
  const int32_t k = length + 1;
  Extended orders = 1;
  for (int32_t i = 2; i <= k; ++i) orders *= Extended(i);
  return orders * integer_power_extended(0.5, k * (k - 1) / 2);
}

}  // namespace

double dyad_path_probability(int32_t length) { return static_cast<double>(dyad_chance(length)); }

namespace {

// The matrices of the replay whose count reaches the threshold of some length.
struct FamilyHits {
  int64_t matrices = 0;
  FamilyHits& operator+=(const FamilyHits& other) {
    matrices += other.matrices;
    return *this;
  }
};

}  // namespace

int64_t family_wise_reaching(const NullPolicy& policy, const Sampling& sampling, const std::vector<PathLength>& lengths,
                             int32_t iterations, const RunControl& control) {
  const int64_t all = int64_t{iterations} + 1;
  // The observed matrix's smallest tail: min over L of N_AT_LEAST_M + 1.
  int64_t smallest = all;
  for (const PathLength& l : lengths) smallest = std::min(smallest, l.reaching_observed + 1);
  if (smallest >= all) return iterations;  // every p-value is 1: every matrix is as small
  // A random matrix with count c at L has tail_L(c) = (random matrices with
  // at least c) + (1 when M >= c), which falls as c grows, and c is always
  // a count the tally holds. So its tail is at most the observed smallest
  // exactly when c reaches the least count of the tally whose tail does:
  // that count is the length's threshold (none: INT64_MAX).
  std::vector<int64_t> thresholds(lengths.size(), INT64_MAX);
  std::vector<std::size_t> deciding;
  for (std::size_t at = 0; at < lengths.size(); ++at) {
    const PathLength& l = lengths[at];
    int64_t reaching = 0;  // random matrices with at least the count of o
    for (auto o = l.null.rbegin(); o != l.null.rend(); ++o) {
      reaching += o->matrices;
      const bool observed_reaches = o->count >= 0 && l.observed >= ExactCount(o->count);
      if (reaching + (observed_reaches ? 1 : 0) <= smallest) {
        thresholds[at] = o->count;
      } else {
        break;
      }
    }
    if (thresholds[at] != INT64_MAX) deciding.push_back(at);
  }
  if (deciding.empty()) return 0;
  if (deciding.size() == 1) {
    // One length decides alone: its distribution answers.
    const PathLength& l = lengths[deciding.front()];
    return matrices_reaching(l.null, thresholds[deciding.front()]);
  }
  RunControl replay = control;
  replay.progress = nullptr;
  FamilyHits hits;
  // Counted to the same length as the first pass.
  const auto longest = static_cast<int32_t>(lengths.size());
  for_each_null_matrix(policy, sampling, iterations, replay, hits, longest,
                       [&thresholds, &deciding](const auto& counts, int32_t, FamilyHits& own) {
                         for (const std::size_t at : deciding) {
                           if (static_cast<int64_t>(counts[at]) >= thresholds[at]) {
                             ++own.matrices;
                             return;
                           }
                         }
                       });
  return hits.matrices;
}

PathAnalysis analyse_paths(const CompetitionTable& table, int32_t iterations, int32_t seed,
                           const RunControl& control, std::size_t max_listed, int32_t longest) {
  return analyse_paths(table, iterations, Sampling::classic_cells(seed), control, max_listed, longest);
}

namespace {

// (a + 1) / (b + 1) for counts of matrices: one correctly rounded division of
// two integers, the same double on every platform.
double plus_one_share(int64_t matrices, int32_t iterations) {
  return static_cast<double>(matrices + 1) / static_cast<double>(int64_t{iterations} + 1);
}

}  // namespace

PathAnalysis analyse_paths(const CompetitionTable& table, int32_t iterations, const Sampling& sampling,
                           const RunControl& control, std::size_t max_listed, int32_t longest) {
  const int32_t n = table.species();
  require_species(n);
  if (iterations < 1) throw std::invalid_argument("the number of iterations must be at least 1");

  PathAnalysis analysis;
  analysis.species = n;
  analysis.iterations = iterations;
  analysis.sampling = sampling;
  analysis.threads = std::max(control.threads, 1);
  if (longest < 1) throw std::invalid_argument("the longest length counted must be at least 1");
  ObservedPaths observed = observe_paths(table, max_listed, control, longest);
  analysis.paths = std::move(observed.paths);
  analysis.paths_found = observed.found;
  analysis.listing_complete = observed.complete;
  const std::vector<ExactCount>& m = observed.counts;
  const PathTotals totals = path_totals(table);
  analysis.fill = totals.fill;
  const NullPolicy policy =
      sampling.null == NullModel::dyads ? NullPolicy::dyads(table) : NullPolicy::cells(n, totals.fill);
  const NullTally tally = simulate_null_paths(policy, sampling, iterations, control, longest);
  const NullProbabilities probabilities = null_probabilities(tally, m);
  const std::vector<ExactCount> decided =
      sampling.null == NullModel::dyads ? decided_sets(table, control, longest) : std::vector<ExactCount>();

  for (int32_t length = 1; length <= static_cast<int32_t>(m.size()); ++length) {
    const auto at = static_cast<std::size_t>(length - 1);
    PathLength& row = analysis.lengths.emplace_back();
    row.length = length;
    row.total = totals.totals[at];
    row.possible = totals.possible[at];
    row.theta = path_theta(totals.fill, length);
    row.observed = m[at];
    row.mean = probabilities.mean[at];
    row.at_least_observed = probabilities.at_least[at];
    int64_t with_paths = 0;
    for (const Occurrence& o : tally.with_paths[at]) with_paths += o.matrices;
    if (iterations - with_paths > 0) row.null.push_back(Occurrence{0, iterations - with_paths});
    row.null.insert(row.null.end(), tally.with_paths[at].begin(), tally.with_paths[at].end());
    row.reaching_observed = matrices_reaching(row.null, row.observed);
    row.p_value = plus_one_share(row.reaching_observed, iterations);
    row.exact_mean = sampling.null == NullModel::dyads
                         ? static_cast<double>(Extended(compute::to_double(decided[at])) * dyad_chance(length))
                         : row.total * row.theta;
  }
  analysis.global_reaching = family_wise_reaching(policy, sampling, analysis.lengths, iterations, control);
  analysis.p_global = plus_one_share(analysis.global_reaching, iterations);
  return analysis;
}

}  // namespace core
