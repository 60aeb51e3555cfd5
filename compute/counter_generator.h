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

// Eight blocks side by side in 256-bit registers where the processor running
// the program has them: chosen at run time, so that the build itself stays
// for any x86-64. Only with the ELF toolchains it was tried on: not on
// Windows, whose compilers may spill 256-bit registers to a stack they do not
// align, nor on macOS; not with the plain C++ lanes forced.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && defined(__ELF__) && \
    !defined(COMPUTE_PORTABLE_LANES)
#define COMPUTE_COUNTER_AVX2 1
#include <immintrin.h>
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

#if defined(COMPUTE_COUNTER_AVX2)
// Whether the processor running the program has AVX2; read once at start-up
// (a batch made before that uses the 128-bit form, with the same words).
inline const bool counter_avx2_available = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0;
}();
#endif

// The same words as CounterGenerator::next_word, made eight blocks at a time:
// all eight side by side where the processor has AVX2, else four a register
// in two interleaved chains where it has SSE2, else in a plain loop; for the
// many words of a matrix of cells. The block function is philox4x32_10's,
// the tests hold every form to its words.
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
#if defined(COMPUTE_COUNTER_AVX2)
    if (has_avx2()) {
      refill_eight_avx2();
      next_block_ += kBlocks;
      used_ = 0;
      return;
    }
#endif
#if defined(__SSE2__)
    refill_eight_sse2();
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

  // Blocks next_block_ .. next_block_ + 7, four a register: two independent
  // chains of rounds, so that the multiplies of one overlap those of the other.
  void refill_eight_sse2() {
    const __m128i first = _mm_set1_epi32(static_cast<int32_t>(next_block_));
    __m128i a0 = _mm_add_epi32(first, _mm_set_epi32(3, 2, 1, 0));
    __m128i a1 = _mm_add_epi32(first, _mm_set_epi32(7, 6, 5, 4));
    __m128i b0 = _mm_set1_epi32(static_cast<int32_t>(stream_));
    __m128i c0 = _mm_set1_epi32(static_cast<int32_t>(iteration0_));
    __m128i d0 = _mm_set1_epi32(static_cast<int32_t>(iteration1_));
    __m128i b1 = b0, c1 = c0, d1 = d0;
    const __m128i m0 = _mm_set1_epi32(static_cast<int32_t>(kPhiloxMultiplier0));
    const __m128i m1 = _mm_set1_epi32(static_cast<int32_t>(kPhiloxMultiplier1));
    uint32_t k0 = key0_;
    uint32_t k1 = key1_;
    for (int round = 0; round < 10; ++round) {
      const __m128i key0 = _mm_set1_epi32(static_cast<int32_t>(k0));
      const __m128i key1 = _mm_set1_epi32(static_cast<int32_t>(k1));
      __m128i low00, high00, low10, high10, low01, high01, low11, high11;
      multiply(a0, m0, low00, high00);
      multiply(c0, m1, low10, high10);
      multiply(a1, m0, low01, high01);
      multiply(c1, m1, low11, high11);
      a0 = _mm_xor_si128(_mm_xor_si128(high10, b0), key0);
      c0 = _mm_xor_si128(_mm_xor_si128(high00, d0), key1);
      b0 = low10;
      d0 = low00;
      a1 = _mm_xor_si128(_mm_xor_si128(high11, b1), key0);
      c1 = _mm_xor_si128(_mm_xor_si128(high01, d1), key1);
      b1 = low11;
      d1 = low01;
      k0 += kPhiloxWeyl0;
      k1 += kPhiloxWeyl1;
    }
    store_four_sse2(a0, b0, c0, d0, words_);
    store_four_sse2(a1, b1, c1, d1, words_ + 16);
  }

  // Four blocks, one word kind a register, stored one block after another.
  static void store_four_sse2(__m128i a, __m128i b, __m128i c, __m128i d, uint32_t* to) {
    const __m128i ab_low = _mm_unpacklo_epi32(a, b);   // a0 b0 a1 b1
    const __m128i ab_high = _mm_unpackhi_epi32(a, b);  // a2 b2 a3 b3
    const __m128i cd_low = _mm_unpacklo_epi32(c, d);
    const __m128i cd_high = _mm_unpackhi_epi32(c, d);
    auto* out = reinterpret_cast<__m128i*>(to);
    _mm_storeu_si128(out, _mm_unpacklo_epi64(ab_low, cd_low));
    _mm_storeu_si128(out + 1, _mm_unpackhi_epi64(ab_low, cd_low));
    _mm_storeu_si128(out + 2, _mm_unpacklo_epi64(ab_high, cd_high));
    _mm_storeu_si128(out + 3, _mm_unpackhi_epi64(ab_high, cd_high));
  }
#endif

#if defined(COMPUTE_COUNTER_AVX2)
  static bool has_avx2() { return counter_avx2_available; }

  // Blocks next_block_ .. next_block_ + 7, one a lane of 256-bit registers.
  __attribute__((target("avx2"))) void refill_eight_avx2() {
    __m256i a = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int32_t>(next_block_)),
                                 _mm256_set_epi32(7, 6, 5, 4, 3, 2, 1, 0));
    __m256i b = _mm256_set1_epi32(static_cast<int32_t>(stream_));
    __m256i c = _mm256_set1_epi32(static_cast<int32_t>(iteration0_));
    __m256i d = _mm256_set1_epi32(static_cast<int32_t>(iteration1_));
    const __m256i m0 = _mm256_set1_epi32(static_cast<int32_t>(kPhiloxMultiplier0));
    const __m256i m1 = _mm256_set1_epi32(static_cast<int32_t>(kPhiloxMultiplier1));
    uint32_t k0 = key0_;
    uint32_t k1 = key1_;
    for (int round = 0; round < 10; ++round) {
      // The products of the even lanes in place, those of the odd lanes
      // shifted down first; low and high halves gathered by blends.
      const __m256i even0 = _mm256_mul_epu32(a, m0);
      const __m256i odd0 = _mm256_mul_epu32(_mm256_srli_epi64(a, 32), m0);
      const __m256i even1 = _mm256_mul_epu32(c, m1);
      const __m256i odd1 = _mm256_mul_epu32(_mm256_srli_epi64(c, 32), m1);
      const __m256i low0 = _mm256_blend_epi32(even0, _mm256_slli_epi64(odd0, 32), 0xAA);
      const __m256i high0 = _mm256_blend_epi32(_mm256_srli_epi64(even0, 32), odd0, 0xAA);
      const __m256i low1 = _mm256_blend_epi32(even1, _mm256_slli_epi64(odd1, 32), 0xAA);
      const __m256i high1 = _mm256_blend_epi32(_mm256_srli_epi64(even1, 32), odd1, 0xAA);
      a = _mm256_xor_si256(_mm256_xor_si256(high1, b), _mm256_set1_epi32(static_cast<int32_t>(k0)));
      c = _mm256_xor_si256(_mm256_xor_si256(high0, d), _mm256_set1_epi32(static_cast<int32_t>(k1)));
      b = low1;
      d = low0;
      k0 += kPhiloxWeyl0;
      k1 += kPhiloxWeyl1;
    }
    // Within each 128-bit half as in the four-block form: blocks 0|4, 1|5,
    // 2|6 and 3|7 a register; then the halves put in block order.
    const __m256i ab_low = _mm256_unpacklo_epi32(a, b);
    const __m256i ab_high = _mm256_unpackhi_epi32(a, b);
    const __m256i cd_low = _mm256_unpacklo_epi32(c, d);
    const __m256i cd_high = _mm256_unpackhi_epi32(c, d);
    const __m256i r0 = _mm256_unpacklo_epi64(ab_low, cd_low);
    const __m256i r1 = _mm256_unpackhi_epi64(ab_low, cd_low);
    const __m256i r2 = _mm256_unpacklo_epi64(ab_high, cd_high);
    const __m256i r3 = _mm256_unpackhi_epi64(ab_high, cd_high);
    auto* out = reinterpret_cast<__m256i*>(words_);
    _mm256_storeu_si256(out, _mm256_permute2x128_si256(r0, r1, 0x20));
    _mm256_storeu_si256(out + 1, _mm256_permute2x128_si256(r2, r3, 0x20));
    _mm256_storeu_si256(out + 2, _mm256_permute2x128_si256(r0, r1, 0x31));
    _mm256_storeu_si256(out + 3, _mm256_permute2x128_si256(r2, r3, 0x31));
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

  // The next 64 x `words` cells into out[0 .. words - 1], the first in the
  // lowest bit of out[0]: the same cells as takes of 32 at a time.
  void take_words(uint64_t* out, int words) {
    for (int w = 0; w < words; ++w) {
      if (held_ == 0) {
        const uint64_t low = next_sixteen() | (uint64_t{next_sixteen()} << 16);
        const uint64_t high = next_sixteen() | (uint64_t{next_sixteen()} << 16);
        out[w] = low | (high << 32);
      } else {
        const uint64_t low = take(32);
        out[w] = low | (take(32) << 32);
      }
    }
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
