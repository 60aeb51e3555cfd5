// The uniform deviate generator that draws every random competition matrix.
//
// Three linear congruential sequences and a shuffle table of 97 single-precision
// entries: sequences 1 and 2 make each entry (coarse and fine part), sequence 3
// picks the entry handed out, which is replaced at once by a fresh one. The
// caller owns the 32-bit seed; a negative seed restarts the generator.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

#include "compute/bit_cast.h"

namespace compute {

// One linear congruential sequence: x <- (multiplier * x + increment) mod modulus.
struct CongruentialSequence {
  int32_t modulus;
  int32_t multiplier;
  int32_t increment;

  // For states in 0..modulus-1 the dividend is below 2^31, so the unsigned
  // remainder equals the truncating signed one; it spares the sign fix-ups.
  constexpr int32_t step(int32_t x) const {
    const uint32_t dividend =
        static_cast<uint32_t>(multiplier) * static_cast<uint32_t>(x) + static_cast<uint32_t>(increment);
    return static_cast<int32_t>(dividend % static_cast<uint32_t>(modulus));
  }
};

inline constexpr CongruentialSequence kSequence1{259200, 7141, 54773};
inline constexpr CongruentialSequence kSequence2{134456, 8121, 28411};
inline constexpr CongruentialSequence kSequence3{243000, 4561, 51349};

inline constexpr int kShuffleTableSize = 97;

// 1/259200 and 1/134456 rounded to single precision.
inline constexpr float kReciprocal1 = compute::bit_cast<float>(uint32_t{0x3681742E});
inline constexpr float kReciprocal2 = compute::bit_cast<float>(uint32_t{0x36F98E96});

namespace uniform_detail {

// A positive single-precision constant as significand * 2^exponent.
constexpr uint64_t significand_of(float v) { return (compute::bit_cast<uint32_t>(v) & 0x7FFFFFu) | 0x800000u; }
constexpr int exponent_of(float v) { return static_cast<int>((compute::bit_cast<uint32_t>(v) >> 23) & 0xFF) - 150; }

// v rounded to nearest even to `bits` significant bits; `scale` gains the
// bits dropped.
inline unsigned __int128 round_significant(unsigned __int128 v, int bits, int& scale) {
  const auto high = static_cast<uint64_t>(v >> 64);
  const int length = high != 0 ? 128 - std::countl_zero(high) : 64 - std::countl_zero(static_cast<uint64_t>(v));
  const int excess = length - bits;
  if (excess <= 0) return v;
  const unsigned __int128 rest = v & ((static_cast<unsigned __int128>(1) << excess) - 1);
  const unsigned __int128 half = static_cast<unsigned __int128>(1) << (excess - 1);
  unsigned __int128 kept = v >> excess;
  if (rest > half || (rest == half && (kept & 1) != 0)) ++kept;
  scale += excess;
  if ((kept >> bits) != 0) {  // rounded up to the next power of two
    kept >>= 1;
    ++scale;
  }
  return kept;
}

}  // namespace uniform_detail

// The table entry made from the states x1 (sequence 1) and x2 (sequence 2):
// (x1 + x2 * RM2) * RM1, where x1 + x2 * RM2 is exact with a 64-bit
// significand, the product is rounded once to 64 bits and then once more to
// single precision when it is stored; double precision would round the sum.
// The two roundings are done here on the exact integer product, which gives
// the extended arithmetic's result on every platform at the cost of a few
// integer operations: the entry is made for every deviate and for every
// replay of the generator.
inline float shuffle_entry(int32_t x1, int32_t x2) {
  using uniform_detail::exponent_of;
  using uniform_detail::significand_of;
  static_assert(exponent_of(kReciprocal1) == exponent_of(kReciprocal2), "both reciprocals lie in one binade");
  constexpr int kShift = -exponent_of(kReciprocal2);
  // sum * 2^-kShift = x1 + x2 * RM2, below 2^60.
  const uint64_t sum = (static_cast<uint64_t>(x1) << kShift) + static_cast<uint64_t>(x2) * significand_of(kReciprocal2);
  if (sum == 0) return 0.0f;
  int scale = exponent_of(kReciprocal1) - kShift;
  const unsigned __int128 product = static_cast<unsigned __int128>(sum) * significand_of(kReciprocal1);
  const auto single = static_cast<uint32_t>(uniform_detail::round_significant(
      uniform_detail::round_significant(product, 64, scale), 24, scale));
  // single * 2^scale, a normal number: every entry lies in [2^-35, 1].
  return compute::bit_cast<float>(static_cast<uint32_t>(scale + 23 + 127) << 23 | (single & 0x7FFFFFu));
}

// Slot of the shuffle table (1..97) chosen by the state of sequence 3.
constexpr int32_t shuffle_slot(int32_t x3) { return 1 + (kShuffleTableSize * x3) / kSequence3.modulus; }

// The generator's whole state as a value.
class UniformDeviateGenerator {
 public:
  using Table = std::array<float, kShuffleTableSize>;  // slot J is element [J - 1]

  // Unstarted: the first call of next() initialises whatever the seed.
  constexpr UniformDeviateGenerator() = default;

  // A started generator in the given state (states must lie within their moduli).
  static UniformDeviateGenerator started_at(int32_t x1, int32_t x2, int32_t x3, const Table& table);

  // A negative seed, or an unstarted generator, initialises from the seed and
  // sets it to 1; then one deviate in [0, 1] is drawn. A non-negative seed of a
  // started generator is ignored and left unchanged.
  float next(int32_t& seed) {
    if (seed < 0 || !started_) {
      initialise(seed);
      seed = 1;
    }
    x1_ = kSequence1.step(x1_);
    x2_ = kSequence2.step(x2_);
    x3_ = kSequence3.step(x3_);
    const int32_t slot = shuffle_slot(x3_);
    const float result = table_[slot - 1];
    table_[slot - 1] = shuffle_entry(x1_, x2_);
    return result;
  }

  // Rebuilds the whole state from the seed; the seed itself is not written.
  void initialise(int32_t seed);

  bool started() const { return started_; }
  int32_t x1() const { return x1_; }
  int32_t x2() const { return x2_; }
  int32_t x3() const { return x3_; }
  const Table& table() const { return table_; }
  float table_entry(int slot) const { return table_[slot - 1]; }

  friend bool operator==(const UniformDeviateGenerator&, const UniformDeviateGenerator&) = default;

 private:
  bool started_ = false;
  int32_t x1_ = 0;
  int32_t x2_ = 0;
  int32_t x3_ = 0;
  Table table_{};
};

// The state of sequence 1 from which an initialisation with `seed` starts:
// (54773 - seed) mod 259200. For seeds from -2147428874 to 54773 that is the
// plain 32-bit remainder; outside that range the difference is formed in 64
// bits and the non-negative remainder taken, so every seed gives an in-range
// state (and seeds congruent modulo 259200 give the same sequence).
int32_t initial_sequence1_state(int32_t seed);

// The program's one generator: the routine that the matrix drawing calls.
float uniform_deviate(int32_t& seed);

// Puts the program's generator back into its unstarted state.
void reset_uniform_deviate();

}  // namespace compute
