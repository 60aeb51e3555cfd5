// The counter-based generator of the new front ends: every random word is a
// pure function of (seed, stream, iteration, position), so the random matrix
// of iteration i is the same whichever thread draws it, in whatever order, on
// every platform, and a second pass can replay any iteration without running
// the ones before it.
//
// The words come from the Philox4x32-10 block function, written out here in
// plain integer arithmetic (the Random123 library's own headers refuse
// targets they were not tried on, WebAssembly among them); the tests hold it
// to the published known answers and to the library's function. The key is
// the 64-bit seed, the counter holds the iteration (64
// bits), the stream (32 bits) and the block within the iteration (32 bits);
// each block gives four 32-bit words. Streams keep the analyses of one seed
// apart (the null of the paths, each index's randomisation test), so that
// asking for one more analysis never changes the numbers of another.
//
// Only integer arithmetic is involved: a cell is 1 when a word is below an
// integer threshold fixed once from its probability, so every comparison is
// exact everywhere.
#pragma once

#include <array>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace compute {

// The seed of a run that names none; fixed so that runs repeat.
inline constexpr uint64_t kDefaultCounterSeed = 1;

// The streams of one seed.
enum class CounterStreamId : uint32_t {
  kPathNull = 0,         // the random matrices of the path test
  kTriadTest = 1,        // the triangle transitivity test
  kLinearityTest = 2,    // the test of the modified linearity index
  kSteepnessTest = 3,    // the steepness test
};

// The constants of Philox4x32: the two multipliers and the two increments
// of the key between rounds.
inline constexpr uint32_t kPhiloxMultiplier0 = 0xD2511F53U;
inline constexpr uint32_t kPhiloxMultiplier1 = 0xCD9E8D57U;
inline constexpr uint32_t kPhiloxWeyl0 = 0x9E3779B9U;
inline constexpr uint32_t kPhiloxWeyl1 = 0xBB67AE85U;

using PhiloxBlock = std::array<uint32_t, 4>;
using PhiloxKey = std::array<uint32_t, 2>;

// Philox4x32-10: ten rounds, the key bumped between them.
constexpr PhiloxBlock philox4x32_10(PhiloxBlock counter, PhiloxKey key) {
  for (int round = 0; round < 10; ++round) {
    if (round > 0) {
      key[0] += kPhiloxWeyl0;
      key[1] += kPhiloxWeyl1;
    }
    const uint64_t p0 = uint64_t{kPhiloxMultiplier0} * counter[0];
    const uint64_t p1 = uint64_t{kPhiloxMultiplier1} * counter[2];
    counter = {static_cast<uint32_t>(p1 >> 32) ^ counter[1] ^ key[0], static_cast<uint32_t>(p1),
               static_cast<uint32_t>(p0 >> 32) ^ counter[3] ^ key[1], static_cast<uint32_t>(p0)};
  }
  return counter;
}

class CounterGenerator {
 public:
  using Block = PhiloxBlock;
  using Key = PhiloxKey;

  CounterGenerator(uint64_t seed, CounterStreamId stream, uint64_t iteration)
      : key_{{static_cast<uint32_t>(seed), static_cast<uint32_t>(seed >> 32)}},
        counter_{{0, static_cast<uint32_t>(stream), static_cast<uint32_t>(iteration),
                  static_cast<uint32_t>(iteration >> 32)}} {}

  // The next 32-bit word of the iteration's sequence.
  uint32_t next_word() {
    if (used_ == 4) refill();
    return words_[used_++];
  }

  // A fair coin: the lowest bit of the next of the words kept for coins, 32
  // coins a word.
  bool next_coin() {
    if (coins_left_ == 0) {
      coins_ = next_word();
      coins_left_ = 32;
    }
    const bool heads = (coins_ & 1U) != 0;
    coins_ >>= 1;
    --coins_left_;
    return heads;
  }

  // The block function itself, for the known-answer tests.
  static Block block(Block counter, Key key) { return philox4x32_10(counter, key); }

 private:
  void refill() {
    words_ = block(counter_, key_);
    ++counter_[0];
    used_ = 0;
  }

  Key key_;
  Block counter_;
  Block words_{};
  int used_ = 4;
  uint32_t coins_ = 0;
  int coins_left_ = 0;
};

// The same words as CounterGenerator::next_word, made eight blocks at a time,
// four side by side in vector registers where the processor has SSE2 (else
// in a plain loop): for the many words of a matrix of cells. The block
// function is philox4x32_10's, the tests hold both forms to its words.
class CounterWordBatch {
 public:
  static constexpr int kBlocks = 8;

  // The words from block `first_block` of the iteration on (0: those of
  // CounterGenerator).
  CounterWordBatch(uint64_t seed, CounterStreamId stream, uint64_t iteration, uint32_t first_block = 0)
      : key0_(static_cast<uint32_t>(seed)),
        key1_(static_cast<uint32_t>(seed >> 32)),
        stream_(static_cast<uint32_t>(stream)),
        iteration0_(static_cast<uint32_t>(iteration)),
        iteration1_(static_cast<uint32_t>(iteration >> 32)),
        next_block_(first_block) {}

  uint32_t next_word() {
    if (used_ == 4 * kBlocks) refill();
    return words_[used_++];
  }

  // The next four words, when the words taken so far are a multiple of four.
  const uint32_t* next_four() {
    if (used_ == 4 * kBlocks) refill();
    const uint32_t* four = words_ + used_;
    used_ += 4;
    return four;
  }

 private:
  void refill() {
#if defined(__SSE2__)
    for (int group = 0; group < kBlocks; group += 4) refill_four_sse2(group);
#else
    for (int group = 0; group < kBlocks; group += 4) refill_four_portable(group);
#endif
    next_block_ += kBlocks;
    used_ = 0;
  }

  // Four blocks from block counter next_block_ + group on, one block a lane.
  void refill_four_portable(int group) {
    uint32_t a[4], b[4], c[4], d[4];
    for (int i = 0; i < 4; ++i) {
      a[i] = next_block_ + static_cast<uint32_t>(group + i);
      b[i] = stream_;
      c[i] = iteration0_;
      d[i] = iteration1_;
    }
    uint32_t k0 = key0_;
    uint32_t k1 = key1_;
    for (int round = 0; round < 10; ++round) {
      for (int i = 0; i < 4; ++i) {
        const uint64_t p0 = uint64_t{kPhiloxMultiplier0} * a[i];
        const uint64_t p1 = uint64_t{kPhiloxMultiplier1} * c[i];
        const auto next_a = static_cast<uint32_t>(p1 >> 32) ^ b[i] ^ k0;
        const auto next_c = static_cast<uint32_t>(p0 >> 32) ^ d[i] ^ k1;
        b[i] = static_cast<uint32_t>(p1);
        d[i] = static_cast<uint32_t>(p0);
        a[i] = next_a;
        c[i] = next_c;
      }
      k0 += kPhiloxWeyl0;
      k1 += kPhiloxWeyl1;
    }
    for (int i = 0; i < 4; ++i) {
      uint32_t* block = words_ + 4 * (group + i);
      block[0] = a[i];
      block[1] = b[i];
      block[2] = c[i];
      block[3] = d[i];
    }
  }

#if defined(__SSE2__)
  // The 32 x 32 -> 64-bit products of every lane: the low halves and the
  // high halves.
  static void multiply(__m128i x, __m128i m, __m128i& low, __m128i& high) {
    const __m128i even = _mm_mul_epu32(x, m);
    const __m128i odd = _mm_mul_epu32(_mm_srli_epi64(x, 32), m);
    const __m128i low_mask = _mm_set_epi32(0, -1, 0, -1);
    low = _mm_or_si128(_mm_and_si128(even, low_mask), _mm_slli_epi64(odd, 32));
    high = _mm_or_si128(_mm_srli_epi64(even, 32), _mm_andnot_si128(low_mask, odd));
  }

  void refill_four_sse2(int group) {
    const auto first = static_cast<int32_t>(next_block_ + static_cast<uint32_t>(group));
    __m128i a = _mm_add_epi32(_mm_set1_epi32(first), _mm_set_epi32(3, 2, 1, 0));
    __m128i b = _mm_set1_epi32(static_cast<int32_t>(stream_));
    __m128i c = _mm_set1_epi32(static_cast<int32_t>(iteration0_));
    __m128i d = _mm_set1_epi32(static_cast<int32_t>(iteration1_));
    const __m128i m0 = _mm_set1_epi32(static_cast<int32_t>(kPhiloxMultiplier0));
    const __m128i m1 = _mm_set1_epi32(static_cast<int32_t>(kPhiloxMultiplier1));
    uint32_t k0 = key0_;
    uint32_t k1 = key1_;
    for (int round = 0; round < 10; ++round) {
      __m128i low0, high0, low1, high1;
      multiply(a, m0, low0, high0);
      multiply(c, m1, low1, high1);
      a = _mm_xor_si128(_mm_xor_si128(high1, b), _mm_set1_epi32(static_cast<int32_t>(k0)));
      c = _mm_xor_si128(_mm_xor_si128(high0, d), _mm_set1_epi32(static_cast<int32_t>(k1)));
      b = low1;
      d = low0;
      k0 += kPhiloxWeyl0;
      k1 += kPhiloxWeyl1;
    }
    // From one word kind a register to one block a register.
    const __m128i ab_low = _mm_unpacklo_epi32(a, b);   // a0 b0 a1 b1
    const __m128i ab_high = _mm_unpackhi_epi32(a, b);  // a2 b2 a3 b3
    const __m128i cd_low = _mm_unpacklo_epi32(c, d);
    const __m128i cd_high = _mm_unpackhi_epi32(c, d);
    auto* out = reinterpret_cast<__m128i*>(words_ + 4 * group);
    _mm_storeu_si128(out, _mm_unpacklo_epi64(ab_low, cd_low));
    _mm_storeu_si128(out + 1, _mm_unpackhi_epi64(ab_low, cd_low));
    _mm_storeu_si128(out + 2, _mm_unpacklo_epi64(ab_high, cd_high));
    _mm_storeu_si128(out + 3, _mm_unpackhi_epi64(ab_high, cd_high));
  }
#endif

  uint32_t key0_, key1_, stream_, iteration0_, iteration1_;
  uint32_t next_block_;
  uint32_t words_[4 * kBlocks] = {};
  int used_ = 4 * kBlocks;
};

// The cells of one iteration as bits, in order. Cell k is 1 when a 32-bit
// uniform U_k is below the threshold (at most 2^32): the top byte of U_k is
// byte k of the iteration's words (blocks 0, 1, ... in order, each word
// lowest byte first), and only when it equals the threshold's top byte are
// its low 24 bits needed: those of the next tie word, the words from block
// 2^31 on. So a cell is 1 with probability threshold / 2^32 exactly, and
// takes a quarter of a word; sixteen are compared at once.
class CounterCells {
 public:
  CounterCells(uint64_t seed, CounterStreamId stream, uint64_t iteration, uint64_t threshold)
      : bytes_(seed, stream, iteration),
        ties_(seed, stream, iteration, uint32_t{1} << 31),
        top_(static_cast<uint32_t>(threshold >> 24)),
        rest_(static_cast<uint32_t>(threshold & 0xFFFFFFU)) {}

  // The next `count` cells (1 to 48), the first in the lowest bit.
  uint64_t take(int count) {
    while (held_ < count) {
      buffer_ |= static_cast<uint64_t>(next_sixteen()) << held_;
      held_ += 16;
    }
    const uint64_t cells = buffer_ & ((uint64_t{1} << count) - 1);
    buffer_ >>= count;
    held_ -= count;
    return cells;
  }

 private:
  uint32_t next_sixteen() {
    const uint32_t* words = bytes_.next_four();
    if (top_ > 0xFFU) return 0xFFFFU;  // a threshold of 2^32: every cell
    uint32_t below = 0;
    uint32_t tied = 0;
#if defined(__SSE2__)
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(words));
    const __m128i top = _mm_set1_epi8(static_cast<char>(top_));
    const __m128i sign = _mm_set1_epi8(static_cast<char>(0x80));
    // Unsigned bytes compared as signed ones with their top bits flipped;
    // the bytes in memory are the words' lowest first on x86.
    below = static_cast<uint32_t>(
        _mm_movemask_epi8(_mm_cmplt_epi8(_mm_xor_si128(bytes, sign), _mm_xor_si128(top, sign))));
    tied = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, top)));
#else
    for (int k = 0; k < 16; ++k) {
      const uint32_t byte = (words[k / 4] >> (8 * (k % 4))) & 0xFFU;
      below |= static_cast<uint32_t>(byte < top_) << k;
      tied |= static_cast<uint32_t>(byte == top_) << k;
    }
#endif
    for (; tied != 0; tied &= tied - 1) {
      const int k = __builtin_ctz(tied);
      if ((ties_.next_word() & 0xFFFFFFU) < rest_) below |= uint32_t{1} << k;
    }
    return below;
  }

  CounterWordBatch bytes_;
  CounterWordBatch ties_;
  uint32_t top_;   // 0..256
  uint32_t rest_;
  uint64_t buffer_ = 0;
  int held_ = 0;
};

// The threshold of a cell probability p in [0, 1]: a word w passes when
// w < threshold, so a cell is 1 with probability threshold / 2^32, p rounded
// to the nearest multiple of 2^-32 (ties to even). p * 2^32 is exact in
// double, so the rounding is the only one. Outside [0, 1] (and NaN) p is
// clamped.
inline uint64_t cell_threshold(double p) {
  if (!(p > 0)) return 0;
  if (p >= 1) return uint64_t{1} << 32;
  const double scaled = p * 4294967296.0;
  const auto whole = static_cast<uint64_t>(scaled);
  const double rest = scaled - static_cast<double>(whole);
  if (rest > 0.5 || (rest == 0.5 && (whole & 1U) != 0)) return whole + 1;
  return whole;
}

}  // namespace compute
