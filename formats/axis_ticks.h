// The ticks of a picture's count axis, chosen so that their labels never
// run together: whole numbers 1, 2 or 5 times a power of ten apart, the
// closest spacing at which the widest label, with a gap, fits between two
// ticks. Text widths are estimated from the character count.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace formats {

// Wider than the average character of the usual sans-serif faces, so that
// text laid out by this estimate fits whichever face draws it.
inline constexpr double kCharacterWidth = 0.62;

// The width of `text` (UTF-8) drawn at `size` pixels, by the estimate above.
double text_width(std::string_view text, int size);

// Ticks from `low` to `high` on an axis where one count takes
// `pixels_per_count`, labelled at `size` pixels; at most `most` of them.
std::vector<int64_t> count_ticks(int64_t low, int64_t high, double pixels_per_count, int size, int most);

}  // namespace formats
