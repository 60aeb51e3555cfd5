// What reads as a decimal number in a matrix file or an option: an optional
// sign, digits with at most one point (at least one digit in all), and an
// optional exponent with digits: 1, -2, 0.5, .5, 1e3.
#pragma once

#include <cstddef>
#include <string_view>

namespace formats {

inline bool is_decimal_digit(char c) { return c >= '0' && c <= '9'; }

inline bool is_decimal_number(std::string_view s) {
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < s.size() && is_decimal_digit(s[i])) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && is_decimal_digit(s[i])) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t exponent = 0;
    while (i < s.size() && is_decimal_digit(s[i])) ++i, ++exponent;
    if (exponent == 0) return false;
  }
  return i == s.size();
}

}  // namespace formats
