// The three randomisation tests of the dominance indices one by one, as
// analyse_indices runs them (see there); for benchmarks and for front ends
// that want one test.
#pragma once

#include <cstdint>

#include "core/dominance_indices.h"

namespace core {

// Tables whose transitive triads are at least / at most `observed_transitive`.
TailCounts triad_test(const WinCounts& wins, int64_t observed_transitive, const IndexSettings& settings,
                      const RunControl& control);
// Tables whose linearity numerator (h x (N^3 - N)) is at least / at most `observed_total`.
TailCounts linearity_test(int32_t individuals, int64_t observed_total, const IndexSettings& settings,
                          const RunControl& control);
// Tables whose steepness is at least / at most `observed`.
TailCounts steepness_test(const WinCounts& wins, double observed, const IndexSettings& settings,
                          const RunControl& control);

}  // namespace core
