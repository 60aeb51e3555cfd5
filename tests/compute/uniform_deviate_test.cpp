// Tests of the uniform deviate generator: the known values for seed -1, the
// seed protocol, the table entries at the ends of [0, 1], out-of-range seeds,
// and the table entry against an exact integer model of its two roundings.
#include "compute/uniform_deviate.h"

#include <gtest/gtest.h>

#include "compute/extended.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <vector>

namespace compute {
namespace {

// Comparing bit patterns makes the checks exact: unlike ==, it tells 0 from -0.
uint32_t bits(float value) { return std::bit_cast<uint32_t>(value); }

// The single-precision value that a nine-digit decimal denotes.
float single(const char* decimal) { return std::strtof(decimal, nullptr); }

TEST(UniformDeviate, ReciprocalsAreTheNearestSinglesToOneOverTheModuli) {
  EXPECT_EQ(bits(kReciprocal1), 0x3681742Eu);
  EXPECT_EQ(bits(kReciprocal2), 0x36F98E96u);
  EXPECT_EQ(kReciprocal1, static_cast<float>(1.0 / 259200.0));
  EXPECT_EQ(kReciprocal2, static_cast<float>(1.0 / 134456.0));
  // Rounding leaves the first reciprocal slightly below the true quotient and the second slightly
  // above it. Entries near 1 depend on these small errors, so the direction is pinned as well.
  EXPECT_LT(static_cast<double>(kReciprocal1), 1.0 / 259200.0);
  EXPECT_GT(static_cast<double>(kReciprocal2), 1.0 / 134456.0);
}

TEST(UniformDeviate, InitialisationWithMinusOneFillsTheKnownTable) {
  UniformDeviateGenerator generator;
  generator.initialise(-1);
  EXPECT_TRUE(generator.started());
  EXPECT_EQ(bits(generator.table_entry(1)), bits(single("0.00707487389")));
  EXPECT_EQ(bits(generator.table_entry(2)), bits(single("0.710748613")));
  EXPECT_EQ(bits(generator.table_entry(3)), bits(single("0.666047096")));
  // Entry 97 is also what the second call returns in the list of known calls: the first call uses
  // slot 23 and leaves this entry as initialisation made it.
  EXPECT_EQ(bits(generator.table_entry(97)), bits(single("0.171148419")));
}

// A known result at a given call number, counted from 1. The list must be in ascending order of
// call, because the test only draws forward.
struct KnownCall {
  int call;
  int slot;  // 0 where only the value is known
  const char* value;
};

// Calls 1-12 with their slots, and the off-diagonal deviates of the first six
// two-species random matrices (four calls per matrix).
const KnownCall kKnownCalls[] = {
    {1, 23, "0.390042514"}, {2, 97, "0.171148419"},  {3, 65, "0.642383873"},  {4, 62, "0.868852258"},
    {5, 50, "0.170567036"}, {6, 46, "0.693357766"},  {7, 56, "0.240543038"},  {8, 10, "0.231832042"},
    {9, 86, "0.965427518"}, {10, 63, "0.671371937"}, {11, 35, "0.313329965"}, {12, 49, "0.722444296"},
    {14, 0, "0.306835234"}, {15, 0, "0.701892138"},  {18, 0, "0.800474465"},  {19, 0, "0.675296485"},
    {22, 0, "0.705613196"}, {23, 0, "0.200447053"},
};

TEST(UniformDeviate, SeedMinusOneGivesTheKnownDeviatesAndSlots) {
  UniformDeviateGenerator generator;
  int32_t seed = -1;
  int call = 0;
  for (const KnownCall& known : kKnownCalls) {
    float value = 0;
    // Draws up to the listed call and keeps the last value. After call 12 the next entry is 14, so
    // two deviates are drawn and the first is dropped.
    while (call < known.call) {
      value = generator.next(seed);
      ++call;
    }
    SCOPED_TRACE(known.call);
    EXPECT_EQ(bits(value), bits(single(known.value)));
    if (known.slot != 0) {
      // x3 still holds the state that selected the slot of the call just made, so the slot can be
      // worked out afterwards.
      EXPECT_EQ(shuffle_slot(generator.x3()), known.slot);
    }
    EXPECT_EQ(seed, 1);
  }
}

TEST(UniformDeviate, FirstCallSetsTheSeedToOneAndLaterCallsContinue) {
  UniformDeviateGenerator generator;
  int32_t seed = -1;
  const float first = generator.next(seed);
  EXPECT_EQ(seed, 1);
  // A copy of the whole state, compared at the end to show that a call with seed 1 moves the
  // generator on.
  const UniformDeviateGenerator after_first = generator;
  const float second = generator.next(seed);
  EXPECT_EQ(seed, 1);
  EXPECT_NE(bits(first), bits(second));
  EXPECT_EQ(bits(second), bits(single("0.171148419")));
  EXPECT_NE(generator, after_first);
}

// Zero is not negative, so it is the unstarted generator that triggers initialisation here. Once
// started, a seed of 0 is ignored like a positive one.
TEST(UniformDeviate, FirstCallWithSeedZeroInitialisesToo) {
  UniformDeviateGenerator generator;
  int32_t seed = 0;
  EXPECT_EQ(bits(generator.next(seed)), bits(single("0.274272025")));
  EXPECT_EQ(shuffle_slot(generator.x3()), 24);
  EXPECT_EQ(seed, 1);
}

TEST(UniformDeviate, FirstCallWithAPositiveSeedInitialisesFromIt) {
  UniformDeviateGenerator from_call;
  int32_t seed = 777;
  const float value = from_call.next(seed);
  EXPECT_EQ(seed, 1);
  UniformDeviateGenerator reference;
  reference.initialise(777);
  // The reference is already started, so the 1 passed here does not initialise it again and next
  // only draws. Equal generators afterwards mean that a first call is initialise followed by one
  // draw.
  int32_t ignored = 1;
  EXPECT_EQ(bits(value), bits(reference.next(ignored)));
  EXPECT_EQ(from_call, reference);
}

// Draws n deviates as bit patterns. Both generator and seed are the caller's and change: if the
// first draw initialises, the seed comes back as 1 and the rest continue the sequence.
std::vector<uint32_t> draw_bits(UniformDeviateGenerator& generator, int32_t& seed, int n) {
  std::vector<uint32_t> drawn;
  for (int i = 0; i < n; ++i) drawn.push_back(bits(generator.next(seed)));
  return drawn;
}

TEST(UniformDeviate, MinusOneAfterSomeDrawsStartsTheSequenceAgain) {
  UniformDeviateGenerator fresh;
  int32_t fresh_seed = -1;
  const std::vector<uint32_t> expected = draw_bits(fresh, fresh_seed, 1000);

  UniformDeviateGenerator generator;
  int32_t seed = -1;
  draw_bits(generator, seed, 313);
  // The draws above left the seed at 1, so it must be made negative again to ask for a restart.
  seed = -1;
  EXPECT_EQ(draw_bits(generator, seed, 1000), expected);
  EXPECT_EQ(expected.front(), bits(single("0.390042514")));
  // Equal states, not just equal deviates: nothing of the 313 earlier draws is left over.
  EXPECT_EQ(generator, fresh);
}

TEST(UniformDeviate, PositiveSeedAfterTheFirstCallIsIgnoredAndKept) {
  UniformDeviateGenerator reference;
  int32_t reference_seed = -1;
  const std::vector<uint32_t> expected = draw_bits(reference, reference_seed, 50);

  UniformDeviateGenerator generator;
  int32_t seed = -1;
  std::vector<uint32_t> drawn = draw_bits(generator, seed, 20);
  // Three runs of 10 after the first 20 make up the 50 reference deviates. The seed must also come
  // back unchanged, since the 1 is written only when the generator initialises.
  for (const int32_t positive : {12345, 0, std::numeric_limits<int32_t>::max()}) {
    seed = positive;
    const std::vector<uint32_t> more = draw_bits(generator, seed, 10);
    drawn.insert(drawn.end(), more.begin(), more.end());
    EXPECT_EQ(seed, positive);
  }
  EXPECT_EQ(drawn, expected);
}

// A pair of sequence states and the bit pattern of the table entry made from them.
struct EntryCase {
  int32_t x1;
  int32_t x2;
  uint32_t expected_bits;
};

TEST(UniformDeviate, EntriesAtTheEndsOfTheUnitInterval) {
  const EntryCase cases[] = {
      {259199, 134455, 0x3F800000u},  // 1
      {259199, 133487, 0x3F800000u},  // the smallest x2 that rounds up to 1
      {259199, 133486, 0x3F7FFFFFu},  // 1 - 2^-24 = 0.99999994
      {0, 0, 0x00000000u},
  };
  for (const EntryCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x1 << ", " << c.x2);
    EXPECT_EQ(bits(shuffle_entry(c.x1, c.x2)), c.expected_bits);
  }
  EXPECT_EQ(bits(single("0.99999994")), 0x3F7FFFFFu);
}

TEST(UniformDeviate, OnlyTheTopOfSequenceOneReachesOne) {
  int ones = 0;
  for (int32_t x2 = 0; x2 < kSequence2.modulus; ++x2) {
    if (shuffle_entry(259199, x2) == 1.0f) ++ones;
    // A smaller x1 only lowers the sum, so 259198 stands for all the states below the top one.
    ASSERT_LT(shuffle_entry(259198, x2), 1.0f);
  }
  // The states from 133487 to 134455 round up to 1, and 134455 - 133487 + 1 = 969.
  EXPECT_EQ(ones, 969);
}

// The entry as an exact binary fraction: (x1 + x2 * RM2) * RM1 is formed from
// the 24-bit significands in 128-bit integers, rounded to 64 significant bits,
// then to 24, each to nearest even.
using u128 = unsigned __int128;

// Position of the highest set bit counted from 1, and 0 for zero; 22, binary 10110, gives 5.
int bit_length(u128 v) {
  int n = 0;
  while (v != 0) {
    v >>= 1;
    ++n;
  }
  return n;
}

// Keeps the given number of leading bits and rounds the rest to nearest, ties to even. For 22
// (10110) and 3 bits, excess is 2, kept is 5 and the remainder 2 is exactly half; 5 is odd, so it
// becomes 6 and the result is 24. For 18 (10010), kept is 4 and stays, giving 16.
u128 round_to_significant_bits(u128 v, int significant) {
  const int excess = bit_length(v) - significant;
  // A value that already fits is exact. This also covers zero.
  if (excess <= 0) return v;
  const u128 unit = u128{1} << excess;
  const u128 remainder = v & (unit - 1);
  const u128 half = unit >> 1;
  u128 kept = v >> excess;
  if (remainder > half || (remainder == half && (kept & 1) != 0)) ++kept;
  // A carry out of the top needs no special case: 31 cut to 3 bits rounds 7 up to 8, and shifting
  // back gives 32.
  return kept << excess;
}

struct SingleParts {
  uint64_t significand;
  int exponent;  // value = significand * 2^exponent
};

// Splits a positive normal number only: the implicit leading bit is always added and the sign is
// dropped. 1.0f gives 2^23 and -23. Both reciprocals have the exponent -41.
SingleParts parts(float value) {
  const uint32_t b = bits(value);
  return {(b & 0x7FFFFFu) | 0x800000u, static_cast<int>((b >> 23) & 0xFF) - 127 - 23};
}

float exact_model_entry(int32_t x1, int32_t x2) {
  const SingleParts r1 = parts(kReciprocal1);
  const SingleParts r2 = parts(kReciprocal2);
  const int shift = -r2.exponent;  // x1 + x2 * RM2 = sum * 2^-shift
  // With a shift of 41 and x1 below 2^18, the sum stays below 2^60. It would fit a 64-bit
  // significand exactly, which is why no rounding is modelled before the product.
  const u128 sum = (u128{static_cast<uint64_t>(x1)} << shift) + u128{static_cast<uint64_t>(x2)} * r2.significand;
  const u128 product = sum * r1.significand;  // value = product * 2^(r1.exponent - shift)
  // The order matters: going through 64 bits first can create a tie at 24 bits that rounding once
  // would not see.
  const u128 rounded = round_to_significant_bits(round_to_significant_bits(product, 64), 24);
  // The rounded product has at most 24 significant bits, so the conversion to float is exact and
  // ldexp only moves the exponent.
  return std::ldexp(static_cast<float>(rounded), r1.exponent - shift);
}

TEST(UniformDeviate, EntryMatchesTheExactModelOfItsTwoRoundings) {
  std::mt19937_64 random(20240611);
  std::uniform_int_distribution<int32_t> any_x1(0, kSequence1.modulus - 1);
  std::uniform_int_distribution<int32_t> any_x2(0, kSequence2.modulus - 1);
  for (int i = 0; i < 300000; ++i) {
    const int32_t x1 = any_x1(random);
    const int32_t x2 = any_x2(random);
    const float entry = shuffle_entry(x1, x2);
    ASSERT_EQ(bits(entry), bits(exact_model_entry(x1, x2))) << x1 << ", " << x2;
  }
  // Random pairs seldom hit the top state of sequence one, where entries round up to 1, so that
  // row is sampled separately at every seventh x2.
  for (int32_t x2 = 0; x2 < kSequence2.modulus; x2 += 7) {
    ASSERT_EQ(bits(shuffle_entry(259199, x2)), bits(exact_model_entry(259199, x2))) << x2;
  }
}

// The entry as the extended arithmetic itself computes it, operation by
// operation: the sum and the product each rounded to a 64-bit significand,
// then the product to single precision.
TEST(UniformDeviate, EntryIsTheExtendedArithmeticsResult) {
  std::mt19937_64 random(20261225);
  std::uniform_int_distribution<int32_t> any_x1(0, kSequence1.modulus - 1);
  std::uniform_int_distribution<int32_t> any_x2(0, kSequence2.modulus - 1);
  for (int i = 0; i < 200000; ++i) {
    // The first 1000 pairs join a small x1 to a large x2, starting with 0 and 134455. There the
    // fraction from x2 carries much of the sum, and random draws would rarely land there.
    const int32_t x1 = i < 1000 ? i : any_x1(random);
    const int32_t x2 = i < 1000 ? kSequence2.modulus - 1 - i : any_x2(random);
    const Extended sum = Extended(x1) + Extended(x2) * Extended(kReciprocal2);
    const auto expected = static_cast<float>(sum * Extended(kReciprocal1));
    ASSERT_EQ(bits(shuffle_entry(x1, x2)), bits(expected)) << x1 << ", " << x2;
  }
}

TEST(UniformDeviate, DeviatesStayInTheUnitIntervalAndSlotsInTheTable) {
  UniformDeviateGenerator generator;
  int32_t seed = -1;
  // Slots count from 1, so element 0 stays unused. The range checks in the loop come before the
  // slot is used as an index.
  std::vector<int> slot_uses(kShuffleTableSize + 1, 0);
  for (int i = 0; i < 1000000; ++i) {
    const float value = generator.next(seed);
    ASSERT_GE(value, 0.0f);
    ASSERT_LE(value, 1.0f);
    const int32_t slot = shuffle_slot(generator.x3());
    ASSERT_GE(slot, 1);
    ASSERT_LE(slot, kShuffleTableSize);
    ++slot_uses[slot];
  }
  // A million draws over 97 slots average about 10300 each, so 9000 leaves ample room for chance
  // while still exposing a neglected slot.
  for (int slot = 1; slot <= kShuffleTableSize; ++slot) EXPECT_GT(slot_uses[slot], 9000) << slot;
}

struct SeedCase {
  int32_t seed;
  int32_t expected_state;
};

// The expected state is 54773 - seed modulo 259200, brought into 0 to 259199. Seed -2147428874
// gives a difference of exactly 2147483647, the largest 32-bit value; one seed lower no longer
// fits, so those expectations use 64-bit arithmetic. Seed 54774 gives -1, which becomes 259199.
TEST(UniformDeviate, InitialStateOfSequenceOneForAnySeed) {
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  const SeedCase cases[] = {
      {-1, 54774},
      {0, 54773},
      {54773, 0},                          // largest seed with a plain remainder
      {-2147428874, 2147483647 % 259200},  // smallest one
      {54774, 259199},                     // beyond: the remainder is made non-negative
      {54773 + 259200, 0},
      {kMax, static_cast<int32_t>(((54773 - int64_t{kMax}) % 259200 + 259200) % 259200)},
      {-2147428875, static_cast<int32_t>(2147483648LL % 259200)},
      {kMin, static_cast<int32_t>((54773 - int64_t{kMin}) % 259200)},
  };
  for (const SeedCase& c : cases) {
    SCOPED_TRACE(c.seed);
    const int32_t state = initial_sequence1_state(c.seed);
    EXPECT_EQ(state, c.expected_state);
    EXPECT_GE(state, 0);
    EXPECT_LT(state, kSequence1.modulus);
  }
}

// Seeds that differ by a multiple of 259200 give the same initial state and so the same sequence.
// For the largest seed, 2147483647 - 8285 * 259200 = 11647.
TEST(UniformDeviate, OutOfRangeSeedRunsLikeTheCongruentSeedInRange) {
  struct Pair {
    int32_t outside;
    int32_t inside;
  };
  const Pair pairs[] = {
      {54774, 54774 - 259200},
      {std::numeric_limits<int32_t>::max(),
       static_cast<int32_t>(std::numeric_limits<int32_t>::max() - 8285LL * 259200)},
      {std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::min() + 259200},
  };
  for (const Pair& p : pairs) {
    SCOPED_TRACE(p.outside);
    // Confirms that the comparison seed lies in the range where 54773 - seed is neither negative
    // nor too large for 32 bits.
    ASSERT_TRUE(p.inside >= -2147428874 && p.inside <= 54773);
    UniformDeviateGenerator outside;
    UniformDeviateGenerator inside;
    int32_t outside_seed = p.outside;
    int32_t inside_seed = p.inside;
    const std::vector<uint32_t> drawn = draw_bits(outside, outside_seed, 2000);
    EXPECT_EQ(drawn, draw_bits(inside, inside_seed, 2000));
    EXPECT_EQ(outside_seed, 1);
    for (const uint32_t b : drawn) {
      const float value = std::bit_cast<float>(b);
      ASSERT_TRUE(value >= 0.0f && value <= 1.0f);
    }
  }
}

TEST(UniformDeviate, ProgramGeneratorStartsAgainAfterReset) {
  // The generator behind uniform_deviate is shared by the whole program, so its state is cleared
  // before anything is expected of it.
  reset_uniform_deviate();
  int32_t seed = -1;
  EXPECT_EQ(bits(uniform_deviate(seed)), bits(single("0.390042514")));
  EXPECT_EQ(seed, 1);
  EXPECT_EQ(bits(uniform_deviate(seed)), bits(single("0.171148419")));

  // Unstarted again: even a positive seed initialises, and from itself.
  reset_uniform_deviate();
  seed = 0;
  EXPECT_EQ(bits(uniform_deviate(seed)), bits(single("0.274272025")));
  EXPECT_EQ(seed, 1);
  // A negative seed restarts the shared generator without a reset.
  seed = -1;
  EXPECT_EQ(bits(uniform_deviate(seed)), bits(single("0.390042514")));
  // Leaves the shared generator unstarted for whatever runs next in the same process.
  reset_uniform_deviate();
}

}  // namespace
}  // namespace compute
