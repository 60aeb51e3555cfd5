// Tests of the null models and generators of the path test: the decided
// pairs, the random matrices of each generator and null (the philox matrix of
// iteration i drawn from (seed, i) alone, in the documented order), the same
// tallies on any number of threads, the family-wise count against its
// definition, and the exact expectations.
#include "core/null_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <vector>

#include "compute/counter_generator.h"
#include "compute/parallel_iterations.h"
#include "core/binomial.h"
#include "core/loop_analysis.h"
#include "core/null_simulation.h"
#include "core/path_analysis.h"
#include "core/random_tallies.h"
#include "tests/compute/wide_reference.h"
#include "tests/support/run_threads.h"

namespace core {
namespace {

Sampling philox(NullModel null, uint64_t seed) { return {Generator::philox, null, kProgramSeed, seed}; }
Sampling classic(NullModel null, int32_t seed) { return {Generator::classic, null, seed}; }

// A table from a 64-bit state: each pair decided one way or the other, met
// both ways, or not met, in the shares given (of 100).
CompetitionTable mixed_group(int32_t n, uint64_t state, int decided_percent, int both_percent) {
  CompetitionTable t(n);
  for (int32_t i = 1; i <= n; ++i) {
    for (int32_t j = i + 1; j <= n; ++j) {
      state = state * 6364136223846793005ULL + 1442695040888963407ULL;
      const auto roll = static_cast<int>((state >> 33) % 100);
      const bool upper = ((state >> 20) & 1U) != 0;
      if (roll < decided_percent) {
        (upper ? t(i, j) : t(j, i)) = 1;
      } else if (roll < decided_percent + both_percent) {
        t(i, j) = t(j, i) = 1;
      }
    }
  }
  return t;
}

// The counts of every iteration in order, from one thread.
std::vector<std::vector<int64_t>> counts_by_iteration(const NullPolicy& policy, const Sampling& sampling,
                                                       int32_t iterations) {
  std::vector<std::vector<int64_t>> all;
  struct Nothing {
    Nothing& operator+=(const Nothing&) { return *this; }
  } nothing;
  for_each_null_matrix(policy, sampling, iterations, threads(1), nothing, compute::kEveryLength,
                       [&all](const auto& counts, int32_t n, Nothing&) {
                         all.emplace_back(counts.begin(), counts.begin() + (n - 1));
                       });
  return all;
}

std::vector<int64_t> walk_counts(const compute_testing::Table& matrix) {
  std::vector<int64_t> counts;
  compute_testing::plain_walk(matrix, counts, [](const std::vector<int32_t>&) {});
  return counts;
}

// The philox cells of an iteration by their definition, cell (i, j) at
// [i - 1][j - 1]: row by row, each a uniform below the threshold whose top
// byte is the next byte of the words and whose low 24 bits, when that byte
// ties, the next tie word's (the words from block 2^31 on).
std::vector<std::vector<int>> philox_cells(uint64_t seed, uint64_t iteration, int32_t n, uint64_t threshold) {
  compute::CounterGenerator words(seed, compute::CounterStreamId::kPathNull, iteration);
  const compute::CounterGenerator::Key key{{static_cast<uint32_t>(seed), static_cast<uint32_t>(seed >> 32)}};
  uint32_t tie_block = uint32_t{1} << 31;
  std::vector<uint32_t> tie_words;
  const auto next_tie_word = [&] {
    if (tie_words.empty()) {
      const auto block = compute::CounterGenerator::block(
          {{tie_block++, 0, static_cast<uint32_t>(iteration), static_cast<uint32_t>(iteration >> 32)}}, key);
      for (int w = 3; w >= 0; --w) tie_words.push_back(block[static_cast<std::size_t>(w)]);
    }
    const uint32_t word = tie_words.back();
    tie_words.pop_back();
    return word;
  };
  std::vector<std::vector<int>> cells(static_cast<std::size_t>(n), std::vector<int>(static_cast<std::size_t>(n), 0));
  std::vector<uint32_t> bytes;  // still to use, the next one last
  for (int32_t i = 1; i <= n; ++i) {
    for (int32_t j = 1; j <= n; ++j) {
      if (i == j) continue;
      if (bytes.empty()) {
        const uint32_t word = words.next_word();
        for (int b = 3; b >= 0; --b) bytes.push_back((word >> (8 * b)) & 0xFFU);
      }
      const uint32_t top = bytes.back();
      bytes.pop_back();
      uint64_t uniform = uint64_t{top} << 24;
      if (top == (threshold >> 24)) uniform |= next_tie_word() & 0xFFFFFFU;
      cells[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j - 1)] = uniform < threshold ? 1 : 0;
    }
  }
  return cells;
}

TEST(NullModelNames, BothWaysAndNothingElse) {
  EXPECT_EQ(generator_named("philox"), Generator::philox);
  EXPECT_EQ(generator_named("classic"), Generator::classic);
  EXPECT_EQ(null_model_named("cells"), NullModel::cells);
  EXPECT_EQ(null_model_named("dyads"), NullModel::dyads);
  for (const char* wrong : {"", "Philox", "mt", "cell", "dyads "}) {
    EXPECT_FALSE(generator_named(wrong)) << wrong;
    EXPECT_FALSE(null_model_named(wrong)) << wrong;
  }
  EXPECT_EQ(generator_name(Generator::classic), "classic");
  EXPECT_EQ(null_model_name(NullModel::dyads), "dyads");
  EXPECT_EQ(philox(NullModel::cells, UINT64_MAX).seed_text(), "18446744073709551615");
  EXPECT_EQ(classic(NullModel::cells, -1).seed_text(), "-1");
}

TEST(NullPolicy, DecidedPairsAreTheOnesWithExactlyOneCellOne) {
  CompetitionTable t(4);
  t(1, 2) = 1;               // decided
  t(3, 1) = 1;               // decided, the other way
  t(2, 3) = t(3, 2) = 1;     // met both ways: stays
  t(2, 4) = 2;               // not a 0/1 pair: stays
  t(4, 3) = 1;               // decided
  const NullPolicy policy = NullPolicy::dyads(t);
  ASSERT_EQ(policy.decided.size(), 3u);
  EXPECT_EQ((std::pair{policy.decided[0].first, policy.decided[0].second}), (std::pair<int16_t, int16_t>{1, 2}));
  EXPECT_EQ((std::pair{policy.decided[1].first, policy.decided[1].second}), (std::pair<int16_t, int16_t>{1, 3}));
  EXPECT_EQ((std::pair{policy.decided[2].first, policy.decided[2].second}), (std::pair<int16_t, int16_t>{3, 4}));
  EXPECT_EQ(policy.classic_deviates(), 3);
  const CompetitionTable ordered = decided_pairs_in_order(t);
  EXPECT_EQ(ordered(1, 2) + ordered(1, 3) + ordered(3, 4), 3);
  EXPECT_EQ(ordered(3, 1) + ordered(2, 3) + ordered(3, 2) + ordered(2, 4) + ordered(4, 3), 0);
  EXPECT_EQ(NullPolicy::cells(5, 0.5).classic_deviates(), 25);
  EXPECT_EQ(NullPolicy::cells(5, 0.5).counter_threshold, uint64_t{1} << 31);
}

// The philox matrices are read back in any order from (seed, iteration)
// alone: cells as philox_cells gives them; dyads one coin per decided pair,
// heads to the lower-numbered species.
TEST(NullSimulation, PhiloxMatrixOfAnIterationIsItsOwn) {
  const CompetitionTable group = mixed_group(11, 3, 60, 15);
  const NullPolicy cells = NullPolicy::cells(11, 0.37);
  const NullPolicy dyads = NullPolicy::dyads(group);
  const uint64_t seed = 0x9E3779B97F4A7C15ULL;
  const auto cell_counts = counts_by_iteration(cells, philox(NullModel::cells, seed), 40);
  const auto dyad_counts = counts_by_iteration(dyads, philox(NullModel::dyads, seed), 40);
  for (const int32_t iteration : {40, 7, 1, 23}) {
    SCOPED_TRACE(iteration);
    const auto reference = philox_cells(seed, static_cast<uint64_t>(iteration), 11, cells.counter_threshold);
    compute_testing::Table cell_matrix(11);
    for (int32_t i = 1; i <= 11; ++i) {
      for (int32_t j = 1; j <= 11; ++j) {
        cell_matrix(i, j) = reference[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j - 1)];
      }
    }
    EXPECT_EQ(walk_counts(cell_matrix), cell_counts[static_cast<std::size_t>(iteration - 1)]);

    compute::CounterGenerator coins(seed, compute::CounterStreamId::kPathNull, static_cast<uint64_t>(iteration));
    compute_testing::Table dyad_matrix(11);
    for (int32_t i = 1; i <= 11; ++i) {
      for (int32_t j = i + 1; j <= 11; ++j) {
        const bool one_way = (group(i, j) == 1) != (group(j, i) == 1);
        if (!one_way) continue;
        if (coins.next_coin()) {
          dyad_matrix(i, j) = 1;
        } else {
          dyad_matrix(j, i) = 1;
        }
      }
    }
    EXPECT_EQ(walk_counts(dyad_matrix), dyad_counts[static_cast<std::size_t>(iteration - 1)]);
  }
}

// The cells drawn into each width of matrix, every cell where its
// definition puts it: narrow and wide matrices, and row masks of one to four
// words, the diagonal falling in each word and at its edges.
template <class Matrix>
void expect_cells_drawn(const Matrix& drawn, const std::vector<std::vector<int>>& reference, int32_t n) {
  for (int32_t i = 1; i <= n; ++i) {
    for (int32_t j = 1; j <= n; ++j) {
      const int expected = reference[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j - 1)];
      ASSERT_EQ(drawn(i, j), expected) << "cell " << i << "," << j << " of " << n;
    }
  }
}

TEST(NullSimulation, PhiloxCellsDrawnInEveryWidth) {
  const uint64_t seed = 0xD1B54A32D192ED03ULL;
  for (const int32_t n : {1, 2, 11, 13, 14, 32, 33, 63, 64, 65, 66, 128, 129, 151, 192, 193, 256}) {
    for (const double p : {0.37, 0.0, 1.0, 0x7Fp-8}) {  // the last ties the top byte often
      SCOPED_TRACE(testing::Message() << n << " species, p " << p);
      const uint64_t threshold = compute::cell_threshold(p);
      const uint64_t iteration = static_cast<uint64_t>(n) * 977;
      const auto reference = philox_cells(seed, iteration, n, threshold);
      compute::CounterCells cells(seed, compute::CounterStreamId::kPathNull, iteration, threshold);
      with_width(n, [&](auto width) {
        using Width = decltype(width);
        if constexpr (Width::kHuge) {
          compute::WideMaskRows<Width::kWords> masks{};
          null_detail::draw_cell_masks<Width::kWords>(masks, n, cells);
          const auto has = [&masks](int32_t i, int32_t j) { return masks[static_cast<std::size_t>(i - 1)].has(j) ? 1 : 0; };
          expect_cells_drawn(has, reference, n);
          for (const auto& row : masks) {
            for (int32_t j = n + 1; j <= 64 * Width::kWords; ++j) ASSERT_FALSE(row.has(j)) << "column " << j;
          }
        } else {
          typename Width::MatrixType matrix{};
          null_detail::draw_cells(matrix, n, cells);
          expect_cells_drawn(matrix, reference, n);
        }
      });
    }
  }
}

// Every decided pair is a path of length 1 whichever way it goes, and no
// other pair ever is: the count of pairs never varies under dyads.
TEST(NullSimulation, DyadsKeepWhoMetWhom) {
  for (const int32_t n : {9, 30, 70}) {
    const CompetitionTable group = mixed_group(n, static_cast<uint64_t>(n), 50, 20);
    const NullPolicy dyads = NullPolicy::dyads(group);
    for (const Sampling& sampling : {philox(NullModel::dyads, 5), classic(NullModel::dyads, -1)}) {
      const NullTally tally = simulate_null_paths(dyads, sampling, 30, threads(2));
      ASSERT_EQ(tally.with_paths[0].size(), 1u) << n;
      EXPECT_EQ(tally.with_paths[0][0].count, static_cast<int64_t>(dyads.decided.size()));
      EXPECT_EQ(tally.with_paths[0][0].matrices, 30);
    }
  }
}

// The classic dyads take one deviate a pair from the dialogues' stream:
// the lower-numbered species wins when it is at most 1/2.
TEST(NullSimulation, ClassicDyadsReadTheDeviatesInOrder) {
  const CompetitionTable group = mixed_group(8, 11, 70, 0);
  const NullPolicy dyads = NullPolicy::dyads(group);
  const auto counts = counts_by_iteration(dyads, classic(NullModel::dyads, -7), 25);
  compute::UniformDeviateGenerator generator;
  int32_t seed = -7;
  for (const auto& expected : counts) {
    compute_testing::Table matrix(8);
    for (const DecidedPair& pair : dyads.decided) {
      if (static_cast<double>(generator.next(seed)) <= 0.5) {
        matrix(pair.first, pair.second) = 1;
      } else {
        matrix(pair.second, pair.first) = 1;
      }
    }
    EXPECT_EQ(walk_counts(matrix), expected);
  }
}

TEST(NullSimulation, SameTalliesOnOneThreeAndAllThreads) {
  struct Case {
    CompetitionTable group;
    Sampling sampling;
  };
  const std::vector<Case> cases = {
      {mixed_group(13, 1, 55, 10), philox(NullModel::cells, 1)},
      {mixed_group(13, 2, 55, 10), philox(NullModel::dyads, 2)},
      {mixed_group(25, 3, 80, 5), philox(NullModel::dyads, UINT64_MAX)},
      {mixed_group(25, 4, 80, 5), classic(NullModel::dyads, 9)},
      {mixed_group(80, 5, 30, 5), philox(NullModel::cells, 0)},
      {mixed_group(80, 6, 30, 5), philox(NullModel::dyads, 77)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.group.species() << " species, " << generator_name(c.sampling.generator)
                                    << " " << null_model_name(c.sampling.null));
    const PathAnalysis one = analyse_paths(c.group, 1200, c.sampling, threads(1), 0);
    for (const int count : {3, compute::configured_thread_count()}) {
      const PathAnalysis other = analyse_paths(c.group, 1200, c.sampling, threads(count), 0);
      EXPECT_EQ(other.p_global, one.p_global);
      ASSERT_EQ(other.lengths.size(), one.lengths.size());
      for (std::size_t at = 0; at < one.lengths.size(); ++at) {
        EXPECT_EQ(other.lengths[at].null, one.lengths[at].null);
        EXPECT_EQ(other.lengths[at].mean, one.lengths[at].mean);
        EXPECT_EQ(other.lengths[at].p_value, one.lengths[at].p_value);
      }
    }
  }
  // Seeds and generators give other matrices.
  const CompetitionTable group = mixed_group(13, 1, 55, 10);
  const auto first = analyse_paths(group, 500, philox(NullModel::cells, 1), threads(2), 0).lengths[1].null;
  EXPECT_NE(analyse_paths(group, 500, philox(NullModel::cells, 2), threads(2), 0).lengths[1].null, first);
  EXPECT_NE(analyse_paths(group, 500, classic(NullModel::cells, 1), threads(2), 0).lengths[1].null, first);
}

// The classic cells of the whole run are the dialogue's null, bit for bit.
TEST(NullSimulation, ClassicCellsAreTheDialoguesNull) {
  const CompetitionTable group = mixed_group(12, 8, 60, 0);
  const PathAnalysis a = analyse_paths(group, 700, classic(NullModel::cells, -1), threads(3), 0);
  const NullTally tally = simulate_null_paths(12, a.fill, 700, -1, threads(1));
  for (std::size_t at = 0; at < a.lengths.size(); ++at) {
    Distribution with_paths;
    for (const Occurrence& o : a.lengths[at].null) {
      if (o.count > 0) with_paths.push_back(o);
    }
    EXPECT_EQ(with_paths, tally.with_paths[at]);
  }
}

// P_GLOBAL from its definition: all K + 1 matrices, each with its p-values
// against the null distribution of all of them, itself included.
int64_t family_wise_by_definition(const std::vector<int64_t>& observed,
                                  const std::vector<std::vector<int64_t>>& random) {
  const std::size_t lengths = observed.size();
  std::vector<std::vector<int64_t>> all = random;
  all.push_back(observed);
  const auto smallest_tail = [&](const std::vector<int64_t>& counts) {
    int64_t smallest = INT64_MAX;
    for (std::size_t l = 0; l < lengths; ++l) {
      int64_t tail = 0;
      for (const auto& other : all) tail += other[l] >= counts[l] ? 1 : 0;
      smallest = std::min(smallest, tail);
    }
    return smallest;
  };
  const int64_t observed_smallest = smallest_tail(observed);
  int64_t reaching = 0;
  for (const auto& counts : random) reaching += smallest_tail(counts) <= observed_smallest ? 1 : 0;
  return reaching;
}

TEST(FamilyWise, TheShareOfSmallestPValuesAtMostTheObservedOne) {
  struct Case {
    CompetitionTable group;
    Sampling sampling;
    int32_t iterations;
  };
  CompetitionTable nearly_ordered(9);
  for (int32_t i = 1; i <= 9; ++i) {
    for (int32_t j = i + 1; j <= 9; ++j) ((i + 2 * j) % 7 == 0 ? nearly_ordered(j, i) : nearly_ordered(i, j)) = 1;
  }
  const std::vector<Case> cases = {
      {mixed_group(9, 21, 70, 0), philox(NullModel::dyads, 3), 300},
      {mixed_group(9, 22, 45, 10), philox(NullModel::cells, 4), 300},
      {mixed_group(10, 23, 90, 0), classic(NullModel::cells, -1), 250},
      {mixed_group(10, 24, 90, 0), classic(NullModel::dyads, 5), 250},
      {nearly_ordered, philox(NullModel::dyads, 6), 400},
      {mixed_group(40, 25, 40, 0), philox(NullModel::dyads, 7), 200},
  };
  for (const Case& c : cases) {
    const int32_t n = c.group.species();
    SCOPED_TRACE(testing::Message() << n << " species, " << generator_name(c.sampling.generator) << " "
                                    << null_model_name(c.sampling.null));
    const PathAnalysis a = analyse_paths(c.group, c.iterations, c.sampling, threads(3), 0);
    const NullPolicy policy =
        c.sampling.null == NullModel::dyads ? NullPolicy::dyads(c.group) : NullPolicy::cells(n, a.fill);
    const auto random = counts_by_iteration(policy, c.sampling, c.iterations);
    std::vector<int64_t> observed;
    for (const PathLength& l : a.lengths) observed.push_back(static_cast<int64_t>(l.observed));
    const int64_t expected = family_wise_by_definition(observed, random);
    EXPECT_EQ(a.global_reaching, expected);
    EXPECT_EQ(a.p_global, static_cast<double>(expected + 1) / (c.iterations + 1));
    // Never below the observed matrix's smallest p-value: the random
    // matrices that reach M at that length all count.
    double smallest = 1;
    for (const PathLength& l : a.lengths) smallest = std::min(smallest, l.p_value);
    EXPECT_GE(a.p_global, smallest);
  }
}

TEST(ExactMean, DyadsCountTheSetsWhosePairsAreAllDecided) {
  EXPECT_EQ(dyad_path_probability(1), 1.0);
  EXPECT_EQ(dyad_path_probability(2), 0.75);
  EXPECT_EQ(dyad_path_probability(3), 0.375);
  EXPECT_EQ(dyad_path_probability(4), 120.0 / 1024);
  EXPECT_EQ(dyad_path_probability(255), 0.0) << "underflows, as it should";
  // A complete tournament: every set.
  CompetitionTable complete(12);
  for (int32_t i = 1; i <= 12; ++i) {
    for (int32_t j = i + 1; j <= 12; ++j) ((i * j) % 3 == 0 ? complete(i, j) : complete(j, i)) = 1;
  }
  const std::vector<ExactCount> sets = decided_sets(complete);
  for (int32_t l = 1; l <= 11; ++l) EXPECT_EQ(sets[static_cast<std::size_t>(l - 1)], exact_binomial(12, l + 1));
  // A group of 5 where 1-2 never met and 3-4 met both ways: the sets that
  // hold neither pair.
  CompetitionTable partial(5);
  for (int32_t i = 1; i <= 5; ++i) {
    for (int32_t j = i + 1; j <= 5; ++j) partial(j, i) = 1;
  }
  partial(2, 1) = 0;
  partial(3, 4) = 1;
  const std::vector<ExactCount> counted = decided_sets(partial);
  // Pairs: 10 - 2 = 8. Triples holding neither pair: {1,3,5} {1,4,5}
  // {2,3,5} {2,4,5}. Quadruples: none.
  EXPECT_EQ(counted, (std::vector<ExactCount>{8, 4, 0, 0}));
  const PathAnalysis a = analyse_paths(partial, 50, philox(NullModel::dyads, 1), threads(1));
  EXPECT_EQ(a.lengths[0].exact_mean, 8.0);
  EXPECT_EQ(a.lengths[1].exact_mean, 3.0);
  EXPECT_EQ(a.lengths[2].exact_mean, 0.0);
  // Cells: T x THETA.
  const PathAnalysis b = analyse_paths(partial, 50, philox(NullModel::cells, 1), threads(1));
  for (const PathLength& l : b.lengths) EXPECT_EQ(l.exact_mean, l.total * l.theta);
  // 256 species, every pair decided: C(256, L+1) sets, counted by families.
  CompetitionTable huge(256);
  for (int32_t i = 1; i <= 256; ++i) {
    for (int32_t j = i + 1; j <= 256; ++j) ((i + j) % 2 == 0 ? huge(i, j) : huge(j, i)) = 1;
  }
  const std::vector<ExactCount> all = decided_sets(huge);
  EXPECT_EQ(all[126], exact_binomial(256, 128));
  EXPECT_EQ(all[254], 1);
}

TEST(Loops, PhiloxCellsAtTheThresholdOfThetaWidened) {
  const float theta = 0.3f;
  const Sampling sampling = philox(NullModel::cells, 12);
  const LoopDistribution d = simulate_loops(9, 300, theta, sampling, threads(3));
  EXPECT_EQ(d.sampling, sampling);
  const auto counts = counts_by_iteration(NullPolicy::cells_at_most(9, theta), sampling, 300);
  std::map<int64_t, int64_t> pairs;
  for (const auto& c : counts) pairs[c[0]] += 1;
  for (const Occurrence& o : d.lengths[0].with_loops) EXPECT_EQ(pairs[o.count], o.matrices);
  EXPECT_EQ(NullPolicy::cells_at_most(9, theta).counter_threshold, compute::cell_threshold(static_cast<double>(theta)));
  EXPECT_THROW(simulate_loops(9, 10, theta, philox(NullModel::dyads, 1), threads(1)), std::invalid_argument);
  // Classic is the dialogue's simulation.
  const LoopDistribution dialogue = simulate_loops(9, 300, theta, kProgramSeed, threads(1));
  const LoopDistribution again = simulate_loops(9, 300, theta, classic(NullModel::cells, kProgramSeed), threads(2));
  for (std::size_t at = 0; at < dialogue.lengths.size(); ++at) {
    EXPECT_EQ(again.lengths[at].with_loops, dialogue.lengths[at].with_loops);
  }
}

}  // namespace
}  // namespace core
