// The slots along sequence 3's cycle and its landmarks.
#include "compute/sequence_cycles.h"

namespace compute {

SlotCycle::SlotCycle() : slot_indices_(static_cast<std::size_t>(kSequence3.modulus + kMaxBlockDeviates)) {
  uint8_t* const slots = slot_indices_.data();
  const auto note = positions_.recorder();
  // One walk fills both tables; visit order is irrelevant because each call writes only its own
  // entries.
  walk_cycle<kSequence3>([slots, note](int32_t position, int32_t state) {
    slots[position] = static_cast<uint8_t>(shuffle_slot(state) - 1);
    note(position, state);
  });
  // Runs after the walk, as it copies finished slots: a block starting at modulus - 1 reads slot
  // 0's copy next.
  for (int32_t p = 0; p < kMaxBlockDeviates; ++p) slots[kSequence3.modulus + p] = slots[p];
}

const SlotCycle& slot_cycle() {
  static const SlotCycle cycle;
  return cycle;
}

}  // namespace compute
