// Tests of the jump-ahead of the congruential sequences and of the generator
// state rebuilt at any call count, against a generator that made every call.
#include "compute/generator_position.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <random>
#include <vector>

namespace compute {
namespace {

// The tests below run over all three sequences, so each property is checked for each modulus.
const CongruentialSequence kSequences[] = {kSequence1, kSequence2, kSequence3};

TEST(GeneratorPosition, JumpAheadEqualsSteppingOneByOne) {
  for (const CongruentialSequence& sequence : kSequences) {
    // The starts include 0 and modulus - 1, the two ends of the range of residues.
    for (const int32_t start : {0, 1, 54774, sequence.modulus - 1}) {
      int32_t stepped = start;
      for (int64_t steps = 0; steps <= 300000; ++steps) {
        // Every step is made, but only some are compared: all counts below 2000, then each
        // multiple of 997. That keeps the run short while still passing the 243000 steps after
        // which sequence 3 repeats.
        if (steps < 2000 || steps % 997 == 0) {
          ASSERT_EQ(jump_ahead(sequence, start, steps), stepped) << sequence.modulus << " " << start << " " << steps;
        }
        // Stepping comes after the comparison, so at steps == 0 the jump must return the start
        // itself.
        stepped = sequence.step(stepped);
      }
    }
  }
}

TEST(GeneratorPosition, EverySequenceHasTheFullPeriod) {
  for (const CongruentialSequence& sequence : kSequences) {
    SCOPED_TRACE(sequence.modulus);
    for (const int32_t start : {0, 12345, sequence.modulus - 1}) {
      EXPECT_EQ(jump_ahead(sequence, start, sequence.modulus), start);
      EXPECT_EQ(jump_ahead(sequence, start, 3LL * sequence.modulus + 17), jump_ahead(sequence, start, 17));
      // 4000000000 does not fit in a signed 32-bit integer, so this fails if the step count is
      // narrowed on the way.
      EXPECT_EQ(jump_ahead(sequence, start, 4000000000LL),
                jump_ahead(sequence, start, 4000000000LL % sequence.modulus));
    }
    // The period is not a proper divisor of the modulus.
    for (const int32_t prime : {2, 3, 5, 7}) {
      // If the period were a proper divisor of the modulus, it would divide modulus / p for some
      // prime factor p, and a jump of that length would come back to 0. For the modulus 243000 the
      // jumps tried are 121500, 81000 and 48600.
      if (sequence.modulus % prime == 0) {
        EXPECT_NE(jump_ahead(sequence, 0, sequence.modulus / prime), 0) << prime;
      }
    }
  }
}

// Both generators and seeds come in by value, so the calls made here do not advance the sequential
// generator that check_call_counts goes on using.
void expect_same_future(UniformDeviateGenerator positioned, int32_t positioned_seed, UniformDeviateGenerator sequential,
                        int32_t sequential_seed, int64_t calls) {
  SCOPED_TRACE(testing::Message() << "after " << calls << " calls");
  ASSERT_EQ(positioned_seed, sequential_seed);
  ASSERT_EQ(positioned, sequential);
  for (int i = 0; i < 300; ++i) {
    // Comparing the bits instead of the float values makes a difference in the last place, or
    // between 0.0 and -0.0, count as a failure.
    ASSERT_EQ(std::bit_cast<uint32_t>(positioned.next(positioned_seed)),
              std::bit_cast<uint32_t>(sequential.next(sequential_seed)))
        << "call " << calls + i + 1;
  }
  EXPECT_EQ(positioned_seed, sequential_seed);
}

// Walks one generator through the sorted call counts and compares each
// positioned state with it.
void check_call_counts(std::vector<int64_t> counts, int32_t initial_seed, int64_t first_window = kFirstReplayWindow) {
  // The sequential generator can only move forward. With the counts in ascending order one walk
  // serves them all, and its cost is the largest count, not the sum.
  std::sort(counts.begin(), counts.end());
  counts.erase(std::unique(counts.begin(), counts.end()), counts.end());
  UniformDeviateGenerator sequential;
  int32_t seed = initial_seed;
  int64_t made = 0;
  for (const int64_t calls : counts) {
    while (made < calls) {
      sequential.next(seed);
      ++made;
    }
    const GeneratorPosition position = generator_after_calls(calls, initial_seed, first_window);
    expect_same_future(position.generator, position.seed, sequential, seed, calls);
    // A failed ASSERT leaves only expect_same_future, so this loop has to look for the failure
    // itself, or it would report every later count as well.
    if (testing::Test::HasFatalFailure()) return;
  }
}

TEST(GeneratorPosition, UnstartedAtZeroCalls) {
  const GeneratorPosition position = generator_after_calls(0);
  EXPECT_FALSE(position.generator.started());
  EXPECT_EQ(position.generator, UniformDeviateGenerator{});
  // With no calls made the seed is handed back as given, -1 by default or 42 below; the first call
  // is what turns it into 1.
  EXPECT_EQ(position.seed, -1);
  EXPECT_EQ(generator_after_calls(0, 42).seed, 42);
  EXPECT_TRUE(generator_after_calls(1).generator.started());
  EXPECT_EQ(generator_after_calls(1).seed, 1);
}

TEST(GeneratorPosition, EveryCallCountNearTheStart) {
  // Here most slots still hold the entries of the initialisation.
  std::vector<int64_t> counts;
  for (int64_t c = 0; c <= 3000; ++c) counts.push_back(c);
  check_call_counts(counts, -1);
}

TEST(GeneratorPosition, ChosenAndRandomCallCounts) {
  std::vector<int64_t> counts = {0, 1, 2, 96, 97, 98, 500, 1000, 1023, 1024, 1025, 2048, 4097};
  std::mt19937_64 random(7);
  std::uniform_int_distribution<int64_t> any(0, 1000000);
  for (int i = 0; i < 300; ++i) counts.push_back(any(random));
  // Starts of iterations for every species count.
  for (int64_t n = 2; n <= 13; ++n) {
    // An iteration for n species uses n * n deviates, so n * n * k is the call count after k
    // iterations. For 13 species and k = 500 that is 169 * 500 = 84500.
    for (const int64_t k : {1, 2, 3, 499, 500, 501, 1000, 4999, 5000}) counts.push_back(n * n * k);
  }
  check_call_counts(counts, -1);
}

TEST(GeneratorPosition, OtherInitialSeeds) {
  const std::vector<int64_t> counts = {0, 1, 50, 97, 600, 5000, 77777, 250001};
  // Zero, both signs and values far out towards each end of the 32-bit range are covered, since
  // the starting state depends on the seed.
  for (const int32_t seed : {0, 5, -7, -2147428874, 54773, 2000000000}) {
    SCOPED_TRACE(seed);
    check_call_counts(counts, seed);
  }
}

TEST(GeneratorPosition, NoSlotWaitsAWholeFirstWindow) {
  // Sequence 3 repeats after 243000 calls, so one cycle and a window show
  // every wait there is. The calls after the longest waits are checked too.
  UniformDeviateGenerator generator;
  int32_t seed = -1;
  std::array<int64_t, kShuffleTableSize> last_handed_out{};
  std::vector<int64_t> counts;
  int64_t longest_wait = 0;
  for (int64_t calls = 1; calls <= kSequence3.modulus + 2 * kFirstReplayWindow; ++calls) {
    generator.next(seed);
    // shuffle_slot counts from 1 and the array from 0. The entry keeps the number of the latest
    // call that handed out this slot.
    last_handed_out[shuffle_slot(generator.x3()) - 1] = calls;
    // Slots not handed out yet still hold 0 and would pass for very long waits, so measuring
    // starts after one full window.
    if (calls <= kFirstReplayWindow) continue;
    const int64_t oldest = *std::min_element(last_handed_out.begin(), last_handed_out.end());
    // With >= a wait that equals the longest so far is kept too, so every call that ends a record
    // or a tie is replayed below.
    if (calls - oldest >= longest_wait) {
      longest_wait = calls - oldest;
      counts.push_back(calls);
    }
  }
  // This bound is what lets a replay of one first window meet every slot. The lower bound after it
  // shows that waits were really measured and that the window is not far larger than needed.
  EXPECT_LT(longest_wait, kFirstReplayWindow);
  EXPECT_GT(longest_wait, kFirstReplayWindow / 2);
  check_call_counts(counts, -1);
}

TEST(GeneratorPosition, ShortFirstWindowsGrowUntilEverySlotIsKnown) {
  std::vector<int64_t> counts = {0, 1, 2, 3, 96, 97, 98, 200, 500, 1000, 2000, 10000, 123457, 999999};
  std::mt19937_64 random(11);
  std::uniform_int_distribution<int64_t> any(0, 3000000);
  for (int i = 0; i < 100; ++i) counts.push_back(any(random));
  // A window of 1 call can meet only one slot of the table, so equal results for 1 and 5000 show
  // that the window given affects the work and not the answer.
  for (const int64_t window : {1, 2, 7, 97, 100, 333, 5000}) {
    SCOPED_TRACE(window);
    check_call_counts(counts, -1, window);
  }
}

TEST(GeneratorPosition, LargestIterationCountOfThirteenSpecies) {
  // 169 deviates for each of 999999 iterations make 168999831 calls. The counts checked are the
  // start of the last iteration, the last call, the end, and one call beyond.
  const int64_t all = 169LL * 999999;
  check_call_counts({all - 169, all - 1, all, all + 1}, -1);
}

}  // namespace
}  // namespace compute
