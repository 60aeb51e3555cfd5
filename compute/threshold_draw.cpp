// The outcome tables, the threshold stream and the streams of a run (see
// threshold_draw.h).
#include "compute/threshold_draw.h"

namespace compute {

ThresholdTables::ThresholdTables(DeviateThreshold threshold)
    : threshold_(threshold), outcomes_(static_cast<std::size_t>(kSequence1.modulus + kMaxBlockDeviates)) {
  const int32_t key_x1 = threshold_.key_x1();
  // Where every x2 passes, the position is decided as well.
  const uint8_t at_key_x1 = threshold_.key_x2() == kSequence2.modulus - 1 ? kPasses : kDecidedBySequence2;
  uint8_t* const outcomes = outcomes_.data();
  const auto note = positions_.recorder();
  walk_cycle<kSequence1>([outcomes, key_x1, at_key_x1, note](int32_t position, int32_t x1) {
    // Without branches: half the states of a fill of 0.5 pass, in no order.
    outcomes[position] = static_cast<uint8_t>(static_cast<uint8_t>(x1 < key_x1) + (x1 == key_x1) * at_key_x1);
    note(position, x1);
  });
  for (int32_t p = 0; p < kMaxBlockDeviates; ++p) outcomes[kSequence1.modulus + p] = outcomes[p];
  if (key_x1 >= 0 && at_key_x1 == kDecidedBySequence2) decided_position_ = positions_.position_of(key_x1);
}

ThresholdStream::ThresholdStream(const ThresholdTables& tables, const GeneratorPosition& position)
    : tables_(&tables), slots_(&slot_cycle()), seed_(position.seed) {
  if (position.generator.started()) take(position.generator);
}

void ThresholdStream::take(const UniformDeviateGenerator& generator) {
  started_ = true;
  position1_ = tables_->position1(generator.x1());
  position3_ = slots_->position_of(generator.x3());
  x2_ = generator.x2();
  x2_lag_ = 0;
  const DeviateThreshold& threshold = tables_->threshold();
  for (int slot = 1; slot <= kShuffleTableSize; ++slot) {
    outcomes_[static_cast<std::size_t>(slot - 1)] = threshold.passes(generator.table_entry(slot)) ? 1 : 0;
  }
}

void ThresholdStream::start_if_due() {
  if (seed_ < 0 || !started_) {
    UniformDeviateGenerator generator;
    generator.initialise(seed_);
    take(generator);
    seed_ = 1;
  }
}

uint8_t ThresholdStream::decide_by_sequence2(int32_t ahead) const {
  const int32_t x2 = jump_ahead(kSequence2, x2_, int64_t{x2_lag_} + ahead + 1);
  return x2 <= tables_->threshold().key_x2() ? 1 : 0;
}

void ThresholdStream::advance(int32_t deviates) {
  position1_ += deviates;
  if (position1_ >= kSequence1.modulus) position1_ -= kSequence1.modulus;
  position3_ += deviates;
  if (position3_ >= kSequence3.modulus) position3_ -= kSequence3.modulus;
  // Sequence 2 comes back to every state after its period.
  x2_lag_ += deviates;
  if (x2_lag_ >= kSequence2.modulus) x2_lag_ -= kSequence2.modulus;
}

bool ThresholdStream::next() {
  start_if_due();
  uint8_t fresh = tables_->sequence1_outcomes()[position1_ + 1];
  if (fresh == ThresholdTables::kDecidedBySequence2) fresh = decide_by_sequence2(0);
  uint8_t& entry = outcomes_[slots_->slot_indices()[position3_ + 1]];
  const bool passes = entry != 0;
  entry = fresh;
  advance(1);
  return passes;
}

namespace {

UniformDeviateGenerator initialised_from(int32_t seed) {
  UniformDeviateGenerator generator;
  generator.initialise(seed);
  return generator;
}

int32_t position_after(int32_t position, int64_t steps, int32_t modulus) {
  return static_cast<int32_t>((position + steps) % modulus);
}

}  // namespace

ThresholdStreams::ThresholdStreams(DeviateThreshold threshold, int32_t seed)
    : tables_(threshold), seed_(seed), initialised_(tables_, GeneratorPosition{initialised_from(seed), 1}) {}

ThresholdStream ThresholdStreams::operator()(int64_t calls) const {
  if (calls <= 0) return ThresholdStream(tables_, GeneratorPosition{UniformDeviateGenerator{}, seed_});
  // Every call, the first included, draws once after the initialisation:
  // draw d (from 0) steps the sequences to positions d + 1 past the initial
  // ones.
  ThresholdStream stream = initialised_;
  const uint8_t* const slots = initialised_.slots_->slot_indices();
  const uint8_t* const made = tables_.sequence1_outcomes();
  std::array<bool, kShuffleTableSize> known{};
  int known_count = 0;
  int32_t p1 = position_after(initialised_.position1_, calls, kSequence1.modulus);
  int32_t p3 = position_after(initialised_.position3_, calls, kSequence3.modulus);
  // Back from the last draw until every slot's latest entry is known; slots
  // that no draw reached keep the initial table's outcome.
  for (int64_t draw = calls - 1; draw >= 0 && known_count < kShuffleTableSize; --draw) {
    const uint8_t slot = slots[p3];
    if (!known[slot]) {
      known[slot] = true;
      ++known_count;
      uint8_t outcome = made[p1];
      if (outcome == ThresholdTables::kDecidedBySequence2) {
        const int32_t x2 = jump_ahead(kSequence2, initialised_.x2_, draw + 1);
        outcome = x2 <= tables_.threshold().key_x2() ? 1 : 0;
      }
      stream.outcomes_[slot] = outcome;
    }
    p1 = p1 == 0 ? kSequence1.modulus - 1 : p1 - 1;
    p3 = p3 == 0 ? kSequence3.modulus - 1 : p3 - 1;
  }
  stream.position1_ = position_after(initialised_.position1_, calls, kSequence1.modulus);
  stream.position3_ = position_after(initialised_.position3_, calls, kSequence3.modulus);
  stream.x2_lag_ = static_cast<int32_t>(calls % kSequence2.modulus);
  return stream;
}

}  // namespace compute
