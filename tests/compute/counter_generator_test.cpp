/*
 * Checks the random words fixed by a seed, a stream and an iteration, working up from the block
 * function. That function is held against fixed answers and against the Random123 library, and
 * then serves as the reference for a CounterGenerator's first words. The generator, read word by
 * word, is the reference for the coins and for CounterWordBatch, and the batch in turn for the
 * cells of CounterCells. The last test covers cell_threshold, which turns a probability into the
 * threshold such cells are compared with.
 */
#include "compute/counter_generator.h"

#include <gtest/gtest.h>

#include <Random123/philox.h>

#include <array>
#include <cmath>

namespace compute {
namespace {

// The published known answers of Philox4x32-10: counter, key, output.
struct KnownAnswer {
  std::array<uint32_t, 4> counter;
  std::array<uint32_t, 2> key;
  std::array<uint32_t, 4> output;
};

TEST(CounterGenerator, BlockFunctionGivesThePublishedKnownAnswers) {
  const KnownAnswer answers[] = {
      {{0, 0, 0, 0}, {0, 0}, {0x6627e8d5, 0xe169c58d, 0xbc57ac4c, 0x9b00dbd8}},
      {{0xffffffff, 0xffffffff, 0xffffffff, 0xffffffff},
       {0xffffffff, 0xffffffff},
       {0x408f276d, 0x41c83b0e, 0xa20bc7c6, 0x6d5451fd}},
      {{0x243f6a88, 0x85a308d3, 0x13198a2e, 0x03707344},
       {0xa4093822, 0x299f31d0},
       {0xd16cfe09, 0x94fdcceb, 0x5001e420, 0x24126ea1}},
  };
  for (const KnownAnswer& a : answers) {
    const auto out = CounterGenerator::block({{a.counter[0], a.counter[1], a.counter[2], a.counter[3]}},
                                             {{a.key[0], a.key[1]}});
    for (int i = 0; i < 4; ++i) EXPECT_EQ(out[i], a.output[i]) << "word " << i;
  }
}

// The block function written out is the library's, on counters and keys
// spread over their whole range.
TEST(CounterGenerator, BlockFunctionIsTheLibrarys) {
  PhiloxBlock counter{{1, 2, 3, 4}};
  PhiloxKey key{{5, 6}};
  for (int i = 0; i < 2000; ++i) {
    const PhiloxBlock ours = CounterGenerator::block(counter, key);
    const r123::Philox4x32::ctr_type theirs =
        r123::Philox4x32()({{counter[0], counter[1], counter[2], counter[3]}}, {{key[0], key[1]}});
    for (int w = 0; w < 4; ++w) ASSERT_EQ(ours[static_cast<std::size_t>(w)], theirs[w]) << i;
    // The next input from this output, so that every bit pattern comes up.
    counter = {{ours[1], ours[3], ours[0] ^ key[1], ours[2]}};
    key = {{ours[0] + key[0], ours[2] ^ key[1]}};
  }
}

TEST(CounterGenerator, WordsArePureFunctionsOfSeedStreamAndIteration) {
  CounterGenerator a(42, CounterStreamId::kPathNull, 7);
  CounterGenerator b(42, CounterStreamId::kPathNull, 7);
  CounterGenerator other_iteration(42, CounterStreamId::kPathNull, 8);
  CounterGenerator other_stream(42, CounterStreamId::kTriadTest, 7);
  CounterGenerator other_seed(43, CounterStreamId::kPathNull, 7);
  // Positions, out of 64, at which a changed iteration, stream or seed gives the same word as a.
  // Equal words can turn up by chance, so the sum is held below 3 instead of at zero.
  int same_iteration = 0, same_stream = 0, same_seed = 0;
  for (int i = 0; i < 64; ++i) {
    const uint32_t w = a.next_word();
    EXPECT_EQ(w, b.next_word());
    same_iteration += w == other_iteration.next_word();
    same_stream += w == other_stream.next_word();
    same_seed += w == other_seed.next_word();
  }
  EXPECT_LT(same_iteration + same_stream + same_seed, 3);
  // The first block of iteration 7, stream 0, seed 42 is the block function
  // at counter (0, 0, 7, 0) and key (42, 0).
  CounterGenerator c(42, CounterStreamId::kPathNull, 7);
  const auto first = CounterGenerator::block({{0, 0, 7, 0}}, {{42, 0}});
  for (int i = 0; i < 4; ++i) EXPECT_EQ(c.next_word(), first[i]);
}

TEST(CounterGenerator, CoinsAreTheBitsOfWordsLowestFirst) {
  CounterGenerator words(5, CounterStreamId::kPathNull, 1);
  CounterGenerator coins(5, CounterStreamId::kPathNull, 1);
  for (int w = 0; w < 3; ++w) {
    const uint32_t word = words.next_word();
    for (int bit = 0; bit < 32; ++bit) EXPECT_EQ(coins.next_coin(), ((word >> bit) & 1U) != 0);
  }
}

TEST(CounterWordBatch, TheGeneratorsWordsEightBlocksAtATime) {
  // The third seed and the third iteration need more than 32 bits, so a class that dropped an
  // upper half would give other words.
  for (const uint64_t seed : {uint64_t{0}, uint64_t{1}, uint64_t{0xFEDCBA9876543210ULL}}) {
    for (const uint64_t iteration : {uint64_t{1}, uint64_t{977}, uint64_t{0x100000003ULL}}) {
      CounterGenerator one(seed, CounterStreamId::kPathNull, iteration);
      CounterWordBatch batch(seed, CounterStreamId::kPathNull, iteration);
      // Past several batches, into block counters beyond the first word.
      for (int w = 0; w < 1000; ++w) ASSERT_EQ(batch.next_word(), one.next_word()) << seed << " " << iteration << " " << w;
    }
  }
  CounterGenerator other_stream(1, CounterStreamId::kSteepnessTest, 1);
  CounterWordBatch batch(1, CounterStreamId::kSteepnessTest, 1);
  for (int w = 0; w < 64; ++w) EXPECT_EQ(batch.next_word(), other_stream.next_word());
}

// Cells of thresholds whose top byte ties often: each cell the comparison
// of its uniform, top byte and tie word, with the threshold.
TEST(CounterCells, EachCellItsUniformBelowTheThreshold) {
  for (const uint64_t threshold : {uint64_t{0}, uint64_t{1} << 32, uint64_t{0x7F800000}, uint64_t{0x00FFFFFF},
                                   uint64_t{0x01000000}, uint64_t{0xFFFFFFFF}, cell_threshold(0.37)}) {
    CounterCells cells(42, CounterStreamId::kPathNull, 3, threshold);
    CounterWordBatch bytes(42, CounterStreamId::kPathNull, 3);
    // Ties draw from a batch of their own, set apart by the fourth argument, so a tie does not
    // shift the words that supply the top bytes.
    CounterWordBatch ties(42, CounterStreamId::kPathNull, 3, uint32_t{1} << 31);
    uint32_t word = 0;
    int ones = 0;
    // The inner loop advances k. The takes run 1, 2, 4, 8, 16, 32, then 16 and 32 in turn, so some
    // cross words: the take of 4 at k = 3 uses the last byte of one word and three of the next.
    for (int k = 0; k < 4000;) {  // takes of 1 to 48 cells, 4015 in all
      const int count = 1 + k % 48;
      const uint64_t taken = cells.take(count);
      for (int c = 0; c < count; ++c, ++k) {
        if (k % 4 == 0) word = bytes.next_word();
        const uint32_t top = (word >> (8 * (k % 4))) & 0xFFU;
        uint64_t uniform = uint64_t{top} << 24;
        // With threshold 0x7F800000 a top byte of 0x7E is below and 0x80 is not, whatever the
        // lower bits. Only 0x7F needs a tie word, whose low 24 bits give a one when below
        // 0x800000.
        if (top == (threshold >> 24)) uniform |= ties.next_word() & 0xFFFFFFU;
        const bool expected = uniform < threshold;
        ASSERT_EQ(((taken >> c) & 1U) != 0, expected) << threshold << " cell " << k;
        ones += expected ? 1 : 0;
      }
    }
    if (threshold == 0) EXPECT_EQ(ones, 0);
    if (threshold == uint64_t{1} << 32) EXPECT_EQ(ones, 4015) << "every cell of 4015 taken";
  }
}

// The threshold is p times 2^32, held in 64 bits because p = 1 gives 2^32 itself. Values outside 0
// to 1 go to the nearer end and a NaN to 0.
TEST(CellThreshold, RoundsTheProbabilityToTheNearestMultipleOfTwoToTheMinus32) {
  struct Case {
    double p;
    uint64_t threshold;
  };
  const Case cases[] = {
      {0.0, 0},
      {-0.5, 0},
      {std::nan(""), 0},
      {1.0, uint64_t{1} << 32},
      {1.5, uint64_t{1} << 32},
      {0.5, uint64_t{1} << 31},
      {0.25, uint64_t{1} << 30},
      {0x1p-33, 0},               // a tie, to even
      {0x3p-33, 2},               // a tie, to even
      {0x1.0000000000001p-33, 1}, // just above the tie
      {1.0 / 3.0, 1431655765},
  };
  for (const Case& c : cases) EXPECT_EQ(cell_threshold(c.p), c.threshold) << c.p;
}

}  // namespace
}  // namespace compute
