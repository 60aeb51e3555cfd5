// The Monte Carlo loop of both analyses (see random_tallies.h).
#include "core/random_tallies.h"

#include "core/null_simulation.h"

namespace core {

namespace {

// Gathers path counts into a tally. Both functions below hand this callback and an empty tally to
// a matrix loop, then return what it filled; they differ in whether ready-made streams or a
// sampling choice drive the draws.
const auto add_counts = [](const auto& counts, int32_t n, LengthTally& own) { own.add(counts, n); };

}  // namespace

LengthTally tally_random_matrices(int32_t n, int32_t iterations, const compute::ThresholdStreams& streams,
                                  const RunControl& control, int32_t longest) {
  // The streams already settle the cell draws, so only the species count is set.
  NullPolicy policy;
  policy.species = n;
  LengthTally tally;
  for_each_classic_matrix(policy, streams, iterations, control, tally, longest, add_counts);
  return tally;
}

LengthTally tally_null_matrices(const NullPolicy& policy, const Sampling& sampling, int32_t iterations,
                                const RunControl& control, int32_t longest) {
  LengthTally tally;
  for_each_null_matrix(policy, sampling, iterations, control, tally, longest, add_counts);
  return tally;
}

}  // namespace core
