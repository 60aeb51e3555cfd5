// The counter-based generator of the new front ends: every random word is a
// pure function of (seed, stream, iteration, position), so the random matrix
// of iteration i is the same whichever thread draws it, in whatever order, on
// every platform, and a second pass can replay any iteration without running
// the ones before it.
//
// The words come from the Philox4x32-10 block function (the Random123
// headers): the key is the 64-bit seed, the counter holds the iteration (64
// bits), the stream (32 bits) and the block within the iteration (32 bits);
// each block gives four 32-bit words. Streams keep the analyses of one seed
// apart (the null of the paths, each index's randomisation test), so that
// asking for one more analysis never changes the numbers of another.
//
// Only integer arithmetic is involved: a cell is 1 when a word is below an
// integer threshold fixed once from its probability, so every comparison is
// exact everywhere.
#pragma once

#include <cstdint>

// Random123's feature test knows no WebAssembly and stops the build there.
// The block function is plain integer arithmetic (32-bit multiplies widened
// to 64 bits), the same on every target, so the test is passed by naming an
// architecture it accepts; nothing else in the headers reads that name.
#if defined(__wasm__) && !defined(__s390x__)
#define __s390x__ 1
#define COMPUTE_NAMED_ARCHITECTURE_FOR_RANDOM123
#endif
// The page's build maps SSE2 onto WebAssembly SIMD (-msse2), which would make
// the headers probe the processor with x86 assembly; the block function
// needs no vector code.
#if defined(__wasm__) && !defined(R123_USE_SSE)
#define R123_USE_SSE 0
#endif
#include <Random123/philox.h>
#ifdef COMPUTE_NAMED_ARCHITECTURE_FOR_RANDOM123
#undef __s390x__
#undef COMPUTE_NAMED_ARCHITECTURE_FOR_RANDOM123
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

class CounterGenerator {
 public:
  using Block = r123::Philox4x32::ctr_type;
  using Key = r123::Philox4x32::key_type;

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
  static Block block(Block counter, Key key) { return r123::Philox4x32()(counter, key); }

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
