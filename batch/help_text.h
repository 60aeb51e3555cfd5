// The --help text of the batch commands fitted to a terminal of 80 columns:
// every line longer than that is broken at blanks, an option's description
// going on under its own first column.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace batch {

inline constexpr std::size_t kHelpWidth = 80;

// `help` with every line of more than `width` characters broken at blanks.
// A line of an option ("  --seed S      seed of ...") goes on at the column
// where its description starts; other lines at their own indentation. A
// word longer than the room stands on a line of its own.
std::string fitted_help(std::string_view help, std::size_t width = kHelpWidth);

}  // namespace batch
