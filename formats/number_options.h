// The numbers of the command line and of the web page's settings: whole
// numbers within a range, THETA read as the veltor dialogue reads it (the
// nearest double, then the nearest float), and the lengths and font sizes
// of a picture.
#pragma once

#include <cstdint>
#include <string_view>

#include "formats/figure.h"

namespace formats {

// Digits with an optional sign, from `lowest` to `highest`; else UsageError
// naming `option` and what was expected.
int64_t read_whole_number(std::string_view text, int64_t lowest, int64_t highest, std::string_view option);

// Digits with an optional +, from 0 to 2^64 - 1; else UsageError naming
// `option` and what was expected, then `context` (such as " with --generator
// philox").
uint64_t read_unsigned_number(std::string_view text, std::string_view option, std::string_view context = "");

// 0 (which means `zero_means`), or a whole number from `lowest` to `highest`
// as read_whole_number reads it; else UsageError saying both.
int64_t read_zero_or_whole_number(std::string_view text, int64_t lowest, int64_t highest, std::string_view option,
                                  std::string_view zero_means);

// A decimal number (digits with an optional point, sign and exponent) from 0
// to 1, rounded to double and then to float; else UsageError.
float read_theta(std::string_view text, std::string_view option);

// A length with its unit, as 85mm, 8.5cm, 3.5in or 240pt: digits with at
// most one point, then mm, cm, in or pt in any case. More than 0 and at most
// `most_points`; else UsageError naming `option`.
struct Length {
  double points = 0;
  LengthUnit unit = LengthUnit::point;
};
Length read_length(std::string_view text, double most_points, std::string_view option);

// A size in points, as 7 or 7.5pt: digits with at most one point,
// optionally followed by pt in any case, from `lowest` to `highest`; else
// UsageError naming `option`.
double read_points(std::string_view text, double lowest, double highest, std::string_view option);

}  // namespace formats
