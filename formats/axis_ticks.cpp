// Choosing count ticks whose labels fit.
#include "formats/axis_ticks.h"

#include <algorithm>
#include <limits>
#include <string>

namespace formats {

namespace {

// The smallest gap between two labels, in pixels.
constexpr double kLabelGap = 8;

// Rounds up to a multiple of step, also below zero, where integer division truncates upward: for
// -7 and step 5 the quotient -1 is lowered to -2, and since -10 < -7 the result is -5.
int64_t first_multiple_at_least(int64_t value, int64_t step) {
  const int64_t quotient = value / step;
  const int64_t floor = quotient * step > value ? quotient - 1 : quotient;
  return floor * step < value ? (floor + 1) * step : floor * step;
}

std::vector<int64_t> ticks_at(int64_t low, int64_t high, int64_t step) {
  std::vector<int64_t> ticks;
  for (int64_t t = first_multiple_at_least(low, step); t <= high; t += step) {
    ticks.push_back(t);
    // Leaves before t += step could overflow.
    if (t > std::numeric_limits<int64_t>::max() - step) break;
  }
  return ticks;
}

}  // namespace

double text_width(std::string_view text, int size) {
  std::size_t characters = 0;
  // UTF-8 continuation bytes (10xxxxxx) are skipped, so a multibyte character counts once.
  for (char c : text) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return static_cast<double>(characters) * size * kCharacterWidth;
}

std::vector<int64_t> count_ticks(int64_t low, int64_t high, double pixels_per_count, int size, int most) {
  if (high < low) return {};
  const double span = static_cast<double>(high - low);
  for (int64_t power = 1;; power *= 10) {
    for (int64_t factor : {1, 2, 5}) {
      const int64_t step = factor * power;
      const int64_t first = first_multiple_at_least(low, step);
      const int64_t count = first > high ? 0 : (high - first) / step + 1;
      // Counting first avoids building a huge list: for 0 to 30 with most = 10, steps 1 and 2
      // would give 31 and 16 ticks, while step 5 gives 7.
      if (count > most && static_cast<double>(step) <= span) continue;
      const std::vector<int64_t> ticks = ticks_at(low, high, step);
      double widest = 0;
      for (int64_t t : ticks) widest = std::max(widest, text_width(std::to_string(t), size));
      const bool apart = static_cast<double>(step) * pixels_per_count >= widest + kLabelGap;
      // A step beyond the span leaves one tick at most: no two can meet.
      if ((apart && static_cast<int>(ticks.size()) <= most) || static_cast<double>(step) > span) {
        // A wide step can miss the range, as 5 does for 3 to 4; low then stands in.
        return ticks.empty() ? std::vector<int64_t>{low} : ticks;
      }
    }
    // The next power times 5 must still fit in 64 bits.
    if (power > std::numeric_limits<int64_t>::max() / 100) return {low};
  }
}

}  // namespace formats
