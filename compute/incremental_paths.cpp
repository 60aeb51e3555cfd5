// The incremental path test of one matrix (see incremental_paths.h): its win
// and loss lanes come from the masks of lane_masks.h.
#include "compute/incremental_paths.h"

namespace compute {

template <int Capacity>
void BasicIncrementalPathTest<Capacity>::start(int32_t n) {
  const auto inside = species_up_to<Mask>(n);
  // The empty set: every species fits in its one slot.
  unions_[0].fill(inside);
  unions_[0][0] = 0;
  members_[0] = 0;
  later_[0] = inside;
}

template <int Capacity>
BasicIncrementalPathTest<Capacity>::BasicIncrementalPathTest(const BasicCompetitionMatrix<Capacity>& a,
                                                             int32_t n) {
  SquareMasks<Mask> ones;
  SquareMasks<Mask> ones_down;
  const bool zero_or_one = rows_equal_to(a, 1, ones);
  transpose(ones, ones_down);
  if (zero_or_one) {
    wins_and_losses<Mask>(ones, ones_down, nullptr, nullptr, n, wins_, losses_);
  } else {
    SquareMasks<Mask> zeros;
    SquareMasks<Mask> zeros_down;
    rows_equal_to(a, 0, zeros);
    transpose(zeros, zeros_down);
    wins_and_losses<Mask>(ones, ones_down, &zeros, &zeros_down, n, wins_, losses_);
  }
  start(n);
}

template <int Capacity>
BasicIncrementalPathTest<Capacity>::BasicIncrementalPathTest(const BasicCompetitionRows<Capacity>& rows,
                                                             int32_t n) {
  SquareMasks<Mask> ones;
  SquareMasks<Mask> ones_down;
  for (int r = 0; r < SquareMasks<Mask>::kSide; ++r) {
    ones.lanes[r] = r < Capacity ? rows[r] : Mask{0};
  }
  transpose(ones, ones_down);
  wins_and_losses<Mask>(ones, ones_down, nullptr, nullptr, n, wins_, losses_);
  start(n);
}

template class BasicIncrementalPathTest<kMaxSpecies>;
template class BasicIncrementalPathTest<kMaxWideSpecies>;

}  // namespace compute
