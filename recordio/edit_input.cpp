// The input edit routines I and F (see edit_input.h).
#include "recordio/edit_input.h"

#include <array>
#include <cfenv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace recordio {
namespace {

// Leading zeros are dropped: zeros before any other character say nothing.
std::string_view without_leading_zeros(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == '0') ++i;
  return s.substr(i);
}

int digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  return 99;
}

// The largest magnitude a single precision field accepts: above it the value
// would round to infinity.
constexpr double kLargestSingle = 3.4028235677973362e+38;

}  // namespace

std::optional<int32_t> read_integer_field(std::string_view kept) {
  std::string_view s = without_leading_zeros(kept);
  bool negative = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  int base = 10;
  const std::size_t hash = s.find('#');
  if (hash != std::string_view::npos) {
    long r = 0;
    for (char c : s.substr(0, hash)) {
      if (c < '0' || c > '9') return std::nullopt;
      r = r * 10 + (c - '0');
      if (r > 36) return std::nullopt;
    }
    base = r == 0 ? 16 : static_cast<int>(r);
    s.remove_prefix(hash + 1);
  }
  int64_t value = 0;
  const int64_t limit = negative ? 2147483648LL : 2147483647LL;
  for (char c : s) {
    const int v = digit_value(c);
    if (v >= base) return std::nullopt;
    value = value * base + v;
    if (value > limit) return std::nullopt;
  }
  return static_cast<int32_t>(negative ? -value : value);
}

std::optional<float> read_real_field(std::string_view kept, int decimals) {
  std::string_view s = without_leading_zeros(kept);
  // mantissa sign, digits (with at most one point), exponent
  std::array<char, 160> text;
  std::size_t n = 0;
  auto add = [&](char c) {
    if (n + 1 < text.size()) text[n++] = c;
  };
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) add(s[i++]);
  bool point = false;
  int digits = 0;
  for (; i < s.size(); ++i) {
    const char c = s[i];
    if (c >= '0' && c <= '9') {
      add(c);
      ++digits;
    } else if (c == '.' && !point) {
      point = true;
      add(c);
    } else {
      break;
    }
  }
  long exponent = 0;
  // Exponent: E or D (either case) with an optional sign, or a sign alone.
  if (i < s.size()) {
    bool exponent_negative = false;
    const char c = s[i];
    if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
      ++i;
      if (i < s.size() && (s[i] == '+' || s[i] == '-')) exponent_negative = s[i++] == '-';
    } else if (c == '+' || c == '-') {
      exponent_negative = c == '-';
      ++i;
    } else {
      return std::nullopt;
    }
    for (; i < s.size(); ++i) {
      if (s[i] < '0' || s[i] > '9') return std::nullopt;
      if (exponent < 100000) exponent = exponent * 10 + (s[i] - '0');
    }
    if (exponent_negative) exponent = -exponent;
  }
  if (digits == 0) {
    return 0.0f;  // nothing kept, a sign or a point alone
  }
  if (!point) exponent -= decimals;
  n = std::min(n, text.size() - 16);
  std::snprintf(text.data() + n, text.size() - n, "e%ld", exponent);

  // The conversion may raise overflow or inexact; they belong to the reader, not
  // to the program's arithmetic.
  std::fenv_t saved;
  std::feholdexcept(&saved);
  const double nearest = std::strtod(text.data(), nullptr);
  const bool in_range = std::fabs(nearest) <= kLargestSingle;
  const float single = in_range ? static_cast<float>(nearest) : 0.0f;
  std::fesetenv(&saved);
  if (!in_range) return std::nullopt;
  return single;
}

}  // namespace recordio
