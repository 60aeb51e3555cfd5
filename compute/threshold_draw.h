// Random competition matrices drawn from the uniform deviate stream when
// every deviate is only ever compared with one threshold: the stream keeps,
// instead of the shuffle table's floats, whether each entry passes the
// comparison, and reads the outcome of every fresh entry and the slot it goes
// to from tables laid out along the sequences' cycles. The matrices, and the
// deviates each one takes, are exactly those of UniformDeviateGenerator::next
// compared with the threshold; no floating point is left in the draw.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "compute/deviate_threshold.h"
#include "compute/generator_position.h"
#include "compute/sequence_cycles.h"
#include "compute/uniform_deviate.h"
#include "compute/wide_mask.h"

namespace compute {

// What every stream of one threshold shares: the threshold, for every
// position on the cycle of sequence 1 the outcome of the entries made there,
// and the position of every state of sequence 1. Built in one walk over the
// cycle; read-only afterwards, so the streams of several threads may share it.
class ThresholdTables {
 public:
  // Outcome of the entries made at a position: all fail, all pass, or the
  // position where x1 is the threshold key's own x1 and x2 decides.
  static constexpr uint8_t kFails = 0;
  static constexpr uint8_t kPasses = 1;
  static constexpr uint8_t kDecidedBySequence2 = 2;

  explicit ThresholdTables(DeviateThreshold threshold);

  const DeviateThreshold& threshold() const { return threshold_; }

  // Element p is the outcome at position p mod 259200, for p up to
  // 259200 + kMaxBlockDeviates - 1.
  const uint8_t* sequence1_outcomes() const { return outcomes_.data(); }

  int32_t position1(int32_t x1) const { return positions_.position_of(x1); }

  // Whether the position where sequence 2 decides is among the `count`
  // positions from `first` on, wrapping around the cycle (first <= 259200,
  // count <= kMaxBlockDeviates).
  bool decided_within(int32_t first, int32_t count) const {
    if (decided_position_ < 0) return false;
    int32_t ahead = decided_position_ - first;
    if (ahead < 0) ahead += kSequence1.modulus;
    return ahead < count;
  }

 private:
  DeviateThreshold threshold_;
  std::vector<uint8_t> outcomes_;
  int32_t decided_position_ = -1;  // none
  CyclePositions<kSequence1> positions_;
};

// The outcomes of the deviates of one stream: next() gives what
//   position.generator.next(position.seed) passing tables.threshold()
// gives, call after call, from the GeneratorPosition the stream was made
// from. An unstarted generator, or a negative seed, initialises from the seed
// at the next deviate and sets the seed to 1, as next(seed) does.
class ThresholdStream {
 public:
  // `tables` must outlive the stream.
  ThresholdStream(const ThresholdTables& tables, const GeneratorPosition& position);

  // Whether the next deviate passes.
  bool next();

  // Draws n x n deviates row by row into matrix(i, j) (1 where the deviate
  // passes, else 0), the diagonal's included, which is then cleared; entries
  // outside the leading n x n block are left alone. n <= 0 draws nothing;
  // above kMaxDrawSpecies std::invalid_argument. Matrix: anything with an
  // assignable operator()(i, j) numbered from 1, such as CompetitionMatrix.
  template <class Matrix>
  void draw_matrix(Matrix& matrix, int32_t n);

  // The same matrix as row masks of its ones, for communities of more than
  // 32 species: bit j-1 of ones[i-1] set where the deviate passes, the
  // diagonal clear; the bits of species above n are 0. n is 1 to 64 x Words.
  template <int Words>
  void draw_ones(WideMaskRows<Words>& ones, int32_t n);

  // The seed the caller holds with the generator; a negative one restarts it.
  int32_t seed() const { return seed_; }
  void set_seed(int32_t seed) { seed_ = seed; }

 private:
  friend class ThresholdStreams;

  template <bool kMayMeetDecided, class Matrix>
  void draw_cells(Matrix& matrix, int32_t n);
  template <bool kMayMeetDecided, int Words>
  void draw_bits(WideMaskRows<Words>& ones, int32_t n);
  // The outcome of deviate t of the matrix being drawn: the entry leaving
  // its slot, whose place the fresh entry takes.
  template <bool kMayMeetDecided>
  uint8_t take_entry(const uint8_t* made, const uint8_t* slots, int32_t t);
  // Sets up the stream for a matrix of n species; true when it may meet the
  // one position where sequence 2 decides.
  bool begin_matrix(int32_t n);
  void start_if_due();
  void take(const UniformDeviateGenerator& generator);
  // The outcome of the entry made `ahead` deviates after the next one, at the
  // one position of sequence 1 where sequence 2 decides.
  uint8_t decide_by_sequence2(int32_t ahead) const;
  void advance(int32_t deviates);

  const ThresholdTables* tables_;
  const SlotCycle* slots_;
  int32_t seed_;
  bool started_ = false;
  // Cycle positions of the present states of sequences 1 and 3.
  int32_t position1_ = 0;
  int32_t position3_ = 0;
  // Sequence 2 is only looked at where it decides: its present state is x2_
  // stepped x2_lag_ times.
  int32_t x2_ = 0;
  int32_t x2_lag_ = 0;
  // Slot J's entry passes when element [J - 1] is 1.
  std::array<uint8_t, kShuffleTableSize> outcomes_{};
};

// The streams of one Monte Carlo run, the stream maker of run_iterations_with:
// one threshold and one seed, the generator starting unstarted. The stream at
// any call count is found from the outcome tables, without the entries'
// floating point: the shuffle table is the latest entry made in each slot,
// found by going back over the draws from that call.
class ThresholdStreams {
 public:
  ThresholdStreams(DeviateThreshold threshold, int32_t seed);
  ThresholdStreams(const ThresholdStreams&) = delete;
  ThresholdStreams& operator=(const ThresholdStreams&) = delete;

  const ThresholdTables& tables() const { return tables_; }
  int32_t seed() const { return seed_; }

  // The stream after `calls` calls (calls >= 0): the outcomes of
  // ThresholdStream(tables(), generator_after_calls(calls, seed())).
  ThresholdStream operator()(int64_t calls) const;

 private:
  ThresholdTables tables_;
  int32_t seed_;
  // The generator just initialised from the seed, before its first draw.
  ThresholdStream initialised_;
};

// ---------------------------------------------------------------------------

template <bool kMayMeetDecided>
inline uint8_t ThresholdStream::take_entry(const uint8_t* made, const uint8_t* slots, int32_t t) {
  uint8_t fresh = made[t];
  if constexpr (kMayMeetDecided) {
    if (fresh == ThresholdTables::kDecidedBySequence2) fresh = decide_by_sequence2(t);
  }
  uint8_t& entry = outcomes_[slots[t]];
  const uint8_t leaving = entry;
  entry = fresh;
  return leaving;
}

template <bool kMayMeetDecided, class Matrix>
void ThresholdStream::draw_cells(Matrix& matrix, int32_t n) {
  // The deviates of this matrix read positions position + 1 .. position + n*n,
  // which the tables hold without wrapping.
  const uint8_t* const made = tables_->sequence1_outcomes() + position1_ + 1;
  const uint8_t* const slots = slots_->slot_indices() + position3_ + 1;
  int32_t t = 0;
  for (int32_t i = 1; i <= n; ++i) {
    for (int32_t j = 1; j <= n; ++j, ++t) matrix(i, j) = take_entry<kMayMeetDecided>(made, slots, t);
  }
}

template <bool kMayMeetDecided, int Words>
void ThresholdStream::draw_bits(WideMaskRows<Words>& ones, int32_t n) {
  const uint8_t* const made = tables_->sequence1_outcomes() + position1_ + 1;
  const uint8_t* const slots = slots_->slot_indices() + position3_ + 1;
  int32_t t = 0;
  for (int32_t i = 1; i <= n; ++i) {
    WideMask<Words>& row = ones[static_cast<std::size_t>(i - 1)];
    // Each word is gathered in a register and stored once.
    for (int32_t w = 0; w < Words; ++w) {
      const int32_t bits = std::min<int32_t>(64, n - 64 * w);
      uint64_t word = 0;
      for (int32_t b = 0; b < bits; ++b, ++t) {
        word |= static_cast<uint64_t>(take_entry<kMayMeetDecided>(made, slots, t)) << b;
      }
      row.words[static_cast<std::size_t>(w)] = bits > 0 ? word : 0;
    }
    row.remove(i);
  }
  for (std::size_t i = static_cast<std::size_t>(n); i < ones.size(); ++i) ones[i] = WideMask<Words>{};
}

inline bool ThresholdStream::begin_matrix(int32_t n) {
  if (n > kMaxDrawSpecies) throw std::invalid_argument("more species than a threshold stream draws at once");
  start_if_due();
  // The one position where sequence 2 decides falls within about one matrix
  // in 259200 / (n * n); only those look out for it.
  return tables_->decided_within(position1_ + 1, n * n);
}

template <class Matrix>
void ThresholdStream::draw_matrix(Matrix& matrix, int32_t n) {
  if (n <= 0) return;
  if (begin_matrix(n)) {
    draw_cells<true>(matrix, n);
  } else {
    draw_cells<false>(matrix, n);
  }
  for (int32_t i = 1; i <= n; ++i) matrix(i, i) = 0;
  advance(n * n);
}

template <int Words>
void ThresholdStream::draw_ones(WideMaskRows<Words>& ones, int32_t n) {
  if (n <= 0) return;
  if (n > 64 * Words) throw std::invalid_argument("more species than the masks hold");
  if (begin_matrix(n)) {
    draw_bits<true>(ones, n);
  } else {
    draw_bits<false>(ones, n);
  }
  advance(n * n);
}

}  // namespace compute
