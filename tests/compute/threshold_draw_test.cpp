// Tests of the threshold draw against the straightforward generator: the
// order of the table entries that the threshold key rests on, the key search
// at the edges of [0, 1] and beside actual deviates, the cycle tables, and
// long streams of outcomes and whole matrices from many positions, seeds and
// thresholds, made from a GeneratorPosition and from a run's call count.
#include "compute/threshold_draw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <stdexcept>
#include <vector>

#include "compute/competition_matrix.h"
#include "compute/deviate_threshold.h"
#include "compute/generator_position.h"
#include "compute/sequence_cycles.h"
#include "compute/uniform_deviate.h"

namespace compute {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The limits every stream test runs with: the ends of [0, 1] and beyond,
// THETAs as veltor reads them, and fills as kadris computes them.
std::vector<double> common_limits() {
  std::vector<double> limits = {0.0, -0.0, 1.0, -0.25, -kInfinity, 1.5, 9.999, kInfinity, kNaN,
                                0.5, 1e-40, std::nextafter(1.0, 0.0)};
  for (const float theta : {0.5f, 0.25f, 0.1f, 0.3f, 0.2f, 0.75f, 0.005f, 0.999f}) {
    limits.push_back(static_cast<double>(theta));
  }
  for (const double fill : {1.0 / 3.0, 0.1, 0.3, 2.0 / 7.0, 77.0 / 156.0, 0.9}) limits.push_back(fill);
  return limits;
}

// The outcomes of the next `count` calls of the straightforward generator.
std::vector<bool> generator_outcomes(GeneratorPosition& position, const DeviateThreshold& threshold, int count) {
  std::vector<bool> outcomes;
  outcomes.reserve(static_cast<size_t>(count));
  for (int c = 0; c < count; ++c) outcomes.push_back(threshold.passes(position.generator.next(position.seed)));
  return outcomes;
}

std::vector<bool> stream_outcomes(ThresholdStream& stream, int count) {
  std::vector<bool> outcomes;
  outcomes.reserve(static_cast<size_t>(count));
  for (int c = 0; c < count; ++c) outcomes.push_back(stream.next());
  return outcomes;
}

// Index of the first differing outcome, or -1.
int64_t first_difference(const std::vector<bool>& a, const std::vector<bool>& b) {
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
    if (a[i] != b[i]) return static_cast<int64_t>(i);
  }
  return a.size() == b.size() ? -1 : static_cast<int64_t>(std::min(a.size(), b.size()));
}

// A limit and a call whose fresh entry has the limit's key x1.
struct DecidedDraw {
  double limit;
  int64_t call;
  int64_t key;  // of the fresh entry
};

// Limits at the entries made by calls of seed -1, just below and above them,
// and exactly at their keys (where the next key's entry is larger), each with
// a call whose fresh entry has the limit's key x1.
std::vector<DecidedDraw> decided_draws() {
  std::vector<DecidedDraw> found;
  int exact = 0;
  GeneratorPosition probe = generator_after_calls(0);
  for (int64_t call = 1; call <= 400000 && (found.size() < 60 || exact < 12); ++call) {
    probe.generator.next(probe.seed);
    const int32_t x1 = probe.generator.x1();
    const int64_t key = state_key(x1, probe.generator.x2());
    const float made = entry_of_key(key);
    if (exact < 12 && key + 1 < kStateKeys && entry_of_key(key + 1) > made) {
      found.push_back({made, call, key});
      ++exact;
    } else if (call % 150 == 0 && found.size() < 60) {
      for (const double limit : {static_cast<double>(made), static_cast<double>(std::nextafter(made, -1.0f)),
                                 std::nextafter(static_cast<double>(made), 2.0)}) {
        if (DeviateThreshold(limit).key_x1() == x1) found.push_back({limit, call, key});
      }
    }
  }
  return found;
}

// ------------------------------------------------------------ the threshold

TEST(DeviateThreshold, EntriesNeverDecreaseAsTheKeyGrows) {
  // Across every step from one x1 to the next, and between random keys.
  for (int32_t x1 = 0; x1 + 1 < kSequence1.modulus; ++x1) {
    ASSERT_LE(shuffle_entry(x1, kSequence2.modulus - 1), shuffle_entry(x1 + 1, 0)) << x1;
  }
  std::mt19937_64 random(3);
  std::uniform_int_distribution<int64_t> any_key(0, kStateKeys - 1);
  for (int i = 0; i < 200000; ++i) {
    int64_t a = any_key(random);
    int64_t b = a + static_cast<int64_t>(random() % 300000);
    if (b >= kStateKeys) b = kStateKeys - 1;
    ASSERT_LE(entry_of_key(a), entry_of_key(b)) << a << " " << b;
  }
  EXPECT_EQ(entry_of_key(state_key(12345, 678)), shuffle_entry(12345, 678));
}

TEST(DeviateThreshold, KeyIsTheLastEntryThatPasses) {
  std::vector<double> limits = common_limits();
  // Beside actual deviates, in single and in double precision.
  GeneratorPosition at = generator_after_calls(0);
  for (int c = 0; c < 40; ++c) {
    const float u = at.generator.next(at.seed);
    for (const float f : {u, std::nextafter(u, -1.0f), std::nextafter(u, 2.0f)}) limits.push_back(f);
    const double d = u;
    for (const double l : {std::nextafter(d, -1.0), std::nextafter(d, 2.0)}) limits.push_back(l);
  }
  for (const double limit : limits) {
    SCOPED_TRACE(limit);
    const DeviateThreshold threshold(limit);
    const int64_t key = threshold.key();
    ASSERT_GE(key, -1);
    ASSERT_LT(key, kStateKeys);
    if (key >= 0) {
      EXPECT_TRUE(threshold.passes(entry_of_key(key)));
    }
    if (key + 1 < kStateKeys) {
      EXPECT_FALSE(threshold.passes(entry_of_key(key + 1)));
    }
    if (key >= 0) {
      EXPECT_EQ(state_key(threshold.key_x1(), threshold.key_x2()), key);
    } else {
      EXPECT_EQ(threshold.key_x1(), -1);
    }
  }
}

TEST(DeviateThreshold, EdgesOfTheUnitInterval) {
  struct Case {
    double limit;
    int64_t key;
  };
  const Case cases[] = {
      {kNaN, -1},    {-kInfinity, -1}, {-1e-300, -1},      {-0.0, 0},   {0.0, 0},
      {1.0, kStateKeys - 1}, {1.5, kStateKeys - 1}, {kInfinity, kStateKeys - 1},
  };
  for (const Case& c : cases) EXPECT_EQ(DeviateThreshold(c.limit).key(), c.key) << c.limit;
  // The smallest entry after 0 is made from x1 = 0, x2 = 1.
  const double smallest = shuffle_entry(0, 1);
  EXPECT_EQ(DeviateThreshold(smallest).key(), 1);
  EXPECT_EQ(DeviateThreshold(std::nextafter(smallest, 0.0)).key(), 0);
  // The largest entries round to 1 itself.
  EXPECT_EQ(entry_of_key(kStateKeys - 1), 1.0f);
  const int64_t below_one = DeviateThreshold(std::nextafter(1.0, 0.0)).key();
  EXPECT_LT(below_one, kStateKeys - 1);
  EXPECT_EQ(entry_of_key(below_one + 1), 1.0f);
}

TEST(DeviateThreshold, SinglePrecisionThetaComparesLikeFloats) {
  GeneratorPosition at = generator_after_calls(0);
  for (const float theta : {0.5f, 0.3f, 0.1f, -0.0f, 1.0f, std::nextafter(0.5f, 0.0f)}) {
    const DeviateThreshold threshold = DeviateThreshold::at_most(theta);
    for (int c = 0; c < 2000; ++c) {
      const float u = at.generator.next(at.seed);
      ASSERT_EQ(threshold.passes(u), u <= theta);
    }
  }
  EXPECT_EQ(DeviateThreshold::at_most(std::numeric_limits<float>::quiet_NaN()).key(), -1);
}

// --------------------------------------------------------------- the cycles

TEST(SequenceCycles, EveryStateHasItsPositionAndSlot) {
  const ThresholdTables tables{DeviateThreshold(0.5)};
  int32_t x1 = 0;
  for (int32_t p = 0; p < kSequence1.modulus; ++p) {
    ASSERT_EQ(tables.position1(x1), p) << x1;
    x1 = kSequence1.step(x1);
  }
  EXPECT_EQ(x1, 0);
  const SlotCycle& cycle = slot_cycle();
  int32_t x3 = 0;
  for (int32_t p = 0; p < kSequence3.modulus + kMaxBlockDeviates; ++p) {
    if (p < kSequence3.modulus) {
      ASSERT_EQ(cycle.position_of(x3), p) << x3;
    }
    ASSERT_EQ(cycle.slot_indices()[p], shuffle_slot(x3) - 1) << p;
    x3 = kSequence3.step(x3);
  }
}

TEST(ThresholdTables, OutcomeOfEveryPositionOfSequence1) {
  std::vector<int32_t> states;  // at each position
  for (int32_t p = 0, x1 = 0; p < kSequence1.modulus; ++p, x1 = kSequence1.step(x1)) states.push_back(x1);
  for (const double limit : {0.5, 0.0, -1.0, 1.0, 0.3, kNaN}) {
    SCOPED_TRACE(limit);
    const DeviateThreshold threshold(limit);
    const ThresholdTables tables(threshold);
    for (int32_t p = 0; p < kSequence1.modulus + kMaxBlockDeviates; ++p) {
      const int32_t x1 = states[static_cast<size_t>(p % kSequence1.modulus)];
      const uint8_t outcome = tables.sequence1_outcomes()[p];
      // Whatever x2 is, the table's outcome or x2's decision is the comparison's.
      for (const int32_t x2 : {0, 1, threshold.key_x2(), kSequence2.modulus - 1}) {
        const bool passes = threshold.passes(shuffle_entry(x1, x2));
        if (outcome == ThresholdTables::kDecidedBySequence2) {
          ASSERT_EQ(x1, threshold.key_x1());
          ASSERT_EQ(passes, x2 <= threshold.key_x2()) << p;
        } else {
          ASSERT_EQ(passes, outcome == ThresholdTables::kPasses) << p << " x2 " << x2;
        }
      }
    }
  }
}

// ---------------------------------------------------------- outcome streams

const int64_t kCallCounts[] = {0,     1,      2,       96,       97,        98,        169,
                               500,   1023,   1024,    1025,     84500,     84500 * 7, 259199,
                               259200, 259201, 12345678, 168999831, 2147483653LL};

TEST(ThresholdStream, OutcomesOfTheGeneratorFromManyPositionsAndSeeds) {
  for (const double limit : common_limits()) {
    const ThresholdTables tables{DeviateThreshold(limit)};
    for (const int32_t seed : {-1, -7, 0, 12345, 54773, -2147428874, std::numeric_limits<int32_t>::min(),
                               std::numeric_limits<int32_t>::max()}) {
      for (const int64_t calls : kCallCounts) {
        SCOPED_TRACE(testing::Message() << "limit " << limit << " seed " << seed << " after " << calls);
        GeneratorPosition position = generator_after_calls(calls, seed);
        ThresholdStream stream(tables, position);
        const int count = calls == 0 ? 30000 : 3000;
        ASSERT_EQ(first_difference(stream_outcomes(stream, count), generator_outcomes(position, tables.threshold(), count)),
                  -1);
        EXPECT_EQ(stream.seed(), 1);
      }
    }
  }
}

TEST(ThresholdStream, NegativeSeedRestartsAndUnstartedGeneratorInitialises) {
  const ThresholdTables tables{DeviateThreshold(0.5)};
  // Unstarted with a non-negative seed: initialises from that seed.
  for (const int32_t seed : {5, 0, 54773}) {
    GeneratorPosition position{UniformDeviateGenerator{}, seed};
    ThresholdStream stream(tables, position);
    EXPECT_EQ(stream.seed(), seed);
    ASSERT_EQ(first_difference(stream_outcomes(stream, 2000), generator_outcomes(position, tables.threshold(), 2000)), -1);
  }
  // A negative seed set part way restarts both; a positive one is ignored.
  GeneratorPosition reference = generator_after_calls(777);
  ThresholdStream stream(tables, reference);
  for (const int32_t seed : {-3, 99, -1, 1}) {
    SCOPED_TRACE(seed);
    ASSERT_EQ(first_difference(stream_outcomes(stream, 500), generator_outcomes(reference, tables.threshold(), 500)), -1);
    stream.set_seed(seed);
    reference.seed = seed;
    ASSERT_EQ(first_difference(stream_outcomes(stream, 500), generator_outcomes(reference, tables.threshold(), 500)), -1);
    EXPECT_EQ(stream.seed(), reference.seed);
  }
}

// ---------------------------------------------------------------- matrices

// A matrix of up to 32 species, the widest one drawn entry by entry; wider
// communities are drawn as row masks (below).
constexpr int32_t kWideMatrixSpecies = 32;
struct WideMatrix {
  std::array<std::array<int, kWideMatrixSpecies>, kWideMatrixSpecies> cells;
  int& operator()(int i, int j) { return cells[static_cast<size_t>(i - 1)][static_cast<size_t>(j - 1)]; }
};

constexpr int kUntouched = 7;

template <class Matrix>
void expect_matrix_of_the_generator(Matrix& drawn, int size, int32_t n, GeneratorPosition& reference,
                                    const DeviateThreshold& threshold) {
  for (int32_t i = 1; i <= size; ++i) {
    for (int32_t j = 1; j <= size; ++j) {
      if (i > n || j > n) {
        ASSERT_EQ(drawn(i, j), kUntouched) << i << " " << j;
        continue;
      }
      const bool passes = threshold.passes(reference.generator.next(reference.seed));
      ASSERT_EQ(drawn(i, j), i != j && passes ? 1 : 0) << "entry (" << i << ", " << j << ")";
    }
  }
}

TEST(ThresholdStream, MatricesOfEverySizeRowByRow) {
  for (const double limit : {0.5, 0.25, 0.9, 1.0, -1.0}) {
    const ThresholdTables tables{DeviateThreshold(limit)};
    for (const int64_t calls : {int64_t{0}, int64_t{97}, int64_t{84500}, int64_t{259200} - 300}) {
      SCOPED_TRACE(testing::Message() << "limit " << limit << " after " << calls);
      GeneratorPosition reference = generator_after_calls(calls);
      ThresholdStream stream(tables, reference);
      // Every size, twice, so that matrices follow each other across the
      // ends of the cycles.
      for (int round = 0; round < 2; ++round) {
        for (int32_t n = 1; n <= kWideMatrixSpecies; ++n) {
          SCOPED_TRACE(n);
          WideMatrix wide;
          for (auto& row : wide.cells) row.fill(kUntouched);
          stream.draw_matrix(wide, n);
          expect_matrix_of_the_generator(wide, kWideMatrixSpecies, n, reference, tables.threshold());
          if (n <= kMaxSpecies) {
            CompetitionMatrix small;
            for (auto& row : small.cells) row.fill(kUntouched);
            stream.draw_matrix(small, n);
            expect_matrix_of_the_generator(small, kMaxSpecies, n, reference, tables.threshold());
          }
          if (testing::Test::HasFatalFailure()) return;
        }
      }
      EXPECT_EQ(first_difference(stream_outcomes(stream, 1000), generator_outcomes(reference, tables.threshold(), 1000)),
                -1);
    }
  }
}

TEST(ThresholdStream, NoSpeciesDrawsNothingAndTooManyAreRefused) {
  const ThresholdTables tables{DeviateThreshold(0.5)};
  ThresholdStream stream(tables, generator_after_calls(0));
  WideMatrix wide;
  for (auto& row : wide.cells) row.fill(kUntouched);
  for (const int32_t n : {0, -1, -40}) stream.draw_matrix(wide, n);
  EXPECT_EQ(stream.seed(), -1);  // not even initialised
  GeneratorPosition reference = generator_after_calls(0);
  expect_matrix_of_the_generator(wide, kWideMatrixSpecies, 0, reference, tables.threshold());
  EXPECT_THROW(stream.draw_matrix(wide, kMaxDrawSpecies + 1), std::invalid_argument);
  compute::WideMaskRows<4> ones{};
  EXPECT_THROW(stream.draw_ones(ones, kMaxDrawSpecies + 1), std::invalid_argument);
  compute::WideMaskRows<1> narrow{};
  EXPECT_THROW(stream.draw_ones(narrow, 65), std::invalid_argument);
  EXPECT_EQ(first_difference(stream_outcomes(stream, 500), generator_outcomes(reference, tables.threshold(), 500)), -1);
}

// Row masks of communities beyond 32 species: the same entries as the
// generator's deviates compared one by one, the diagonal clear, nothing set
// beyond n; sizes at the ends of the words, matrices one after the other
// across the ends of the cycles.
template <int Words>
void expect_ones_of_the_generator(ThresholdStream& stream, GeneratorPosition& reference, int32_t n,
                                  const DeviateThreshold& threshold) {
  compute::WideMaskRows<Words> ones;
  for (auto& row : ones) row = compute::WideMask<Words>::up_to(64 * Words);
  stream.draw_ones(ones, n);
  for (int32_t i = 1; i <= 64 * Words; ++i) {
    for (int32_t j = 1; j <= 64 * Words; ++j) {
      bool expected = false;
      if (i <= n && j <= n) expected = threshold.passes(reference.generator.next(reference.seed)) && i != j;
      ASSERT_EQ(ones[static_cast<size_t>(i - 1)].has(j), expected) << "entry (" << i << ", " << j << ") of " << n;
    }
  }
}

TEST(ThresholdStream, RowMasksOfWideCommunities) {
  for (const double limit : {0.5, 0.08, 1.0}) {
    const ThresholdTables tables{DeviateThreshold(limit)};
    for (const int64_t calls : {int64_t{0}, int64_t{259200} - 5000}) {
      SCOPED_TRACE(testing::Message() << "limit " << limit << " after " << calls);
      GeneratorPosition reference = generator_after_calls(calls);
      ThresholdStream stream(tables, reference);
      expect_ones_of_the_generator<1>(stream, reference, 33, tables.threshold());
      expect_ones_of_the_generator<1>(stream, reference, 64, tables.threshold());
      expect_ones_of_the_generator<2>(stream, reference, 65, tables.threshold());
      expect_ones_of_the_generator<3>(stream, reference, 151, tables.threshold());
      expect_ones_of_the_generator<4>(stream, reference, 256, tables.threshold());
      expect_ones_of_the_generator<4>(stream, reference, 193, tables.threshold());
      if (testing::Test::HasFatalFailure()) return;
      EXPECT_EQ(first_difference(stream_outcomes(stream, 1000), generator_outcomes(reference, tables.threshold(), 1000)),
                -1);
    }
  }
}

// ------------------------------------------------------ the streams of a run

TEST(ThresholdStreams, StreamAtEveryChunkStartIsTheGeneratorThere) {
  std::vector<int64_t> counts(std::begin(kCallCounts), std::end(kCallCounts));
  for (int64_t c = 0; c <= 300; ++c) counts.push_back(c);
  for (int64_t n = 2; n <= 13; ++n) {
    for (const int64_t k : {499, 500, 1000, 16500, 999999}) counts.push_back(n * n * k);
  }
  std::mt19937_64 random(5);
  for (int i = 0; i < 100; ++i) counts.push_back(static_cast<int64_t>(random() % 4000000000ull));
  for (const double limit : {0.5, 0.1, 1.0, -1.0, kNaN}) {
    for (const int32_t seed : {-1, -7, 12345}) {
      const ThresholdStreams streams(DeviateThreshold(limit), seed);
      EXPECT_EQ(streams.seed(), seed);
      for (const int64_t calls : counts) {
        SCOPED_TRACE(testing::Message() << "limit " << limit << " seed " << seed << " after " << calls);
        GeneratorPosition position = generator_after_calls(calls, seed);
        ThresholdStream stream = streams(calls);
        EXPECT_EQ(stream.seed(), position.seed);
        ASSERT_EQ(first_difference(stream_outcomes(stream, 1500), generator_outcomes(position, streams.tables().threshold(), 1500)),
                  -1);
      }
    }
  }
}

// Where x1 is the threshold key's own x1, only x2 tells the outcome of the
// entry made. Streams that start a little before or after such a draw, in its
// turn of sequence 1 or a later one (whose x2 differs), meet it both going
// forward and going back over the draws.
TEST(ThresholdStreams, AroundDrawsThatSequence2Decides) {
  const std::vector<DecidedDraw> draws = decided_draws();
  int exact = 0;
  for (const DecidedDraw& d : draws) {
    const ThresholdStreams streams(DeviateThreshold(d.limit), -1);
    const DeviateThreshold& threshold = streams.tables().threshold();
    exact += threshold.key() == d.key;
    for (int64_t turn = 0; turn <= 40; turn += 20) {
      // A stream that starts n * n calls before the draw meets it in the last
      // cell of its first matrix of n species.
      for (const int64_t offset : {-1024, -169, -60, -1, 0, 1, 50}) {
        const int64_t calls = d.call + turn * kSequence1.modulus + offset;
        SCOPED_TRACE(testing::Message() << "limit " << d.limit << " draw " << d.call << " stream after " << calls);
        GeneratorPosition position = generator_after_calls(calls);
        ThresholdStream from_position(streams.tables(), position);
        ThresholdStream from_calls = streams(calls);
        const std::vector<bool> expected = generator_outcomes(position, threshold, 2000);
        ASSERT_EQ(first_difference(stream_outcomes(from_position, 2000), expected), -1);
        ASSERT_EQ(first_difference(stream_outcomes(from_calls, 2000), expected), -1);
        // Whole matrices put the draw at any cell.
        for (const int32_t n : {13, 32}) {
          ThresholdStream drawing = streams(calls);
          std::vector<bool> cells;
          WideMatrix wide;
          while (cells.size() + static_cast<size_t>(n * n) <= expected.size()) {
            drawing.draw_matrix(wide, n);
            for (int32_t i = 1; i <= n; ++i) {
              for (int32_t j = 1; j <= n; ++j) cells.push_back(i == j ? expected[cells.size()] : wide(i, j) == 1);
            }
          }
          ASSERT_EQ(first_difference(cells, std::vector<bool>(expected.begin(), expected.begin() + cells.size())), -1)
              << n << " species";
        }
      }
    }
  }
  EXPECT_GE(draws.size(), 40u);
  EXPECT_GE(exact, 10);
}

}  // namespace
}  // namespace compute
