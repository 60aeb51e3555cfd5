// The routine and step numbers that the place line of an error report shows
// for kadris: routine 0x11nn is the dialogue and path search, 0x13nn the
// totals and THETA, 0x14nn the Monte Carlo estimation, 0x15nn the summary.
#pragma once

#include <cstdint>

namespace kadris {

inline constexpr uint16_t kMainRoutine = 0x1100;
inline constexpr uint16_t kTotalsRoutine = 0x1300;
inline constexpr uint16_t kMonteCarloRoutine = 0x1400;
inline constexpr uint16_t kSummaryRoutine = 0x1500;

}  // namespace kadris
