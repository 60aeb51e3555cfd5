// Reading the numbers of the command line and of the settings.
#include "formats/number_options.h"

#include <fmt/format.h>

#include <array>
#include <cstdlib>
#include <string>
#include <utility>

#include "formats/decimal_text.h"
#include "formats/usage_error.h"
#include "formats/text_escape.h"

namespace formats {

namespace {

// Up to 40 bytes of what was given, for the message (which escapes what
// would not show).
std::string quoted(std::string_view text) { return fmt::format("\"{}\"", shortened(text, 40)); }

// Digits with at most one point, at least one digit: 7, 7.5, .5, 85.
bool is_plain_decimal(std::string_view s) {
  std::size_t digits = 0;
  std::size_t points = 0;
  for (char c : s) {
    if (is_decimal_digit(c)) {
      ++digits;
    } else if (c == '.') {
      ++points;
    } else {
      return false;
    }
  }
  // A sign or an exponent has already been refused in the loop, so the value cannot be negative.
  // An empty text or a lone point has no digit, and 1.2.3 has two points.
  return digits > 0 && points <= 1;
}

double plain_decimal_value(std::string_view s) {
  // strtod needs a terminating null, which a string_view does not promise.
  const std::string copy(s);
  return std::strtod(copy.c_str(), nullptr);
}

// Whether `text` ends in `suffix`, ASCII case folded.
bool ends_in(std::string_view text, std::string_view suffix) {
  // Must come before the subtraction, which would wrap around for a text shorter than the suffix.
  // Only the text is folded, so `suffix` has to be given in lower case.
  if (text.size() < suffix.size()) return false;
  const std::string_view end = text.substr(text.size() - suffix.size());
  for (std::size_t i = 0; i < suffix.size(); ++i) {
    const char c = end[i] >= 'A' && end[i] <= 'Z' ? static_cast<char>(end[i] - 'A' + 'a') : end[i];
    if (c != suffix[i]) return false;
  }
  return true;
}

}  // namespace

int64_t read_whole_number(std::string_view text, int64_t lowest, int64_t highest, std::string_view option) {
  // Builds the error without throwing it, so that each check below can throw the same message.
  const auto refuse = [&] {
    return UsageError(
        fmt::format("{}: expected a whole number from {} to {}, found {}", option, lowest, highest, quoted(text)));
  };
  std::size_t i = 0;
  bool negative = false;
  // The increment steps over the sign in the same expression that tests it.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // Refuses an empty text and a sign with nothing after it.
  if (i == text.size()) throw refuse();
  // Accumulated as a negative number, whose range includes the lowest int64.
  int64_t value = 0;
  bool too_large = false;
  for (; i < text.size(); ++i) {
    if (!is_decimal_digit(text[i])) throw refuse();
    const int digit = text[i] - '0';
    // Tests whether the next step would fall below the lowest int64, before taking it. After
    // 922337203685477580 the digit 8 still fits and gives exactly INT64_MIN, while for 9 the bound
    // becomes -922337203685477579 and the number is too large. From then on `value` stays
    // unchanged, so the multiplication cannot overflow.
    if (value < (INT64_MIN + digit) / 10) too_large = true;
    if (!too_large) value = value * 10 - digit;
  }
  // 9223372036854775808 without a minus sign fits the negative accumulator but has no positive
  // int64; it must be refused before the negation below, which would overflow.
  if (too_large || (!negative && value == INT64_MIN)) throw refuse();
  if (!negative) value = -value;
  if (value < lowest || value > highest) throw refuse();
  return value;
}

uint64_t read_unsigned_number(std::string_view text, std::string_view option, std::string_view context) {
  const auto refuse = [&] {
    return UsageError(fmt::format("{}: expected a whole number from 0 to {}{}, found {}", option, UINT64_MAX, context,
                                  quoted(text)));
  };
  std::size_t i = 0;
  // Only a plus sign is skipped. A minus reaches the loop as a character that is no digit, so -0
  // is refused too.
  if (i < text.size() && text[i] == '+') ++i;
  if (i == text.size()) throw refuse();
  uint64_t value = 0;
  for (; i < text.size(); ++i) {
    if (!is_decimal_digit(text[i])) throw refuse();
    const auto digit = static_cast<uint64_t>(text[i] - '0');
    // Rearranged so that the test itself cannot overflow. After 1844674407370955161 a 5 passes and
    // gives UINT64_MAX, while a 6 lowers the bound to 1844674407370955160 and is refused.
    if (value > (UINT64_MAX - digit) / 10) throw refuse();
    value = value * 10 + digit;
  }
  return value;
}

int64_t read_zero_or_whole_number(std::string_view text, int64_t lowest, int64_t highest, std::string_view option,
                                  std::string_view zero_means) {
  const auto refuse = [&] {
    return UsageError(fmt::format("{}: expected 0 ({}) or a whole number from {} to {}, found {}", option, zero_means,
                                  lowest, highest, quoted(text)));
  };
  int64_t value = 0;
  try {
    // Read with 0 as the lower bound so that 0 gets through. The inner error is replaced because
    // its message would offer the whole range from 0 and not mention the gap below `lowest`.
    value = read_whole_number(text, 0, highest, option);
  } catch (const UsageError&) {
    throw refuse();
  }
  // With a `lowest` of 100, 0 and 100 pass and 50 is refused.
  if (value != 0 && value < lowest) throw refuse();
  return value;
}

float read_theta(std::string_view text, std::string_view option) {
  const auto refuse = [&] {
    return UsageError(fmt::format("{}: expected a decimal number from 0 to 1, found {}", option, quoted(text)));
  };
  // The form is checked first because strtod alone would stop quietly at the first character it
  // cannot use.
  if (!is_decimal_number(text)) throw refuse();
  const std::string copy(text);
  const double value = std::strtod(copy.c_str(), nullptr);
  // Written as a negated condition so that NaN, for which both comparisons are false, would be
  // refused as well. The range is tested in double, before the rounding to float.
  if (!(value >= 0.0 && value <= 1.0)) throw refuse();
  // -0 reads as 0; anything else keeps the dialogue's two roundings.
  return value == 0.0 ? 0.0f : static_cast<float>(value);
}

// `most_points` and the result are in points whatever unit was typed; the unit is returned beside
// them.
Length read_length(std::string_view text, double most_points, std::string_view option) {
  constexpr std::array<std::pair<std::string_view, LengthUnit>, 4> kUnits{
      {{"mm", LengthUnit::millimetre}, {"cm", LengthUnit::centimetre}, {"in", LengthUnit::inch},
       {"pt", LengthUnit::point}}};
  for (const auto& [suffix, unit] : kUnits) {
    if (!ends_in(text, suffix)) continue;
    const std::string_view digits = text.substr(0, text.size() - suffix.size());
    // A known unit after something that is no plain number, as in -5mm or 8,5cm, leaves the loop
    // for the general message at the end. No other suffix could match the same text.
    if (!is_plain_decimal(digits)) break;
    const double points = plain_decimal_value(digits) * points_per(unit);
    // The small relative margin admits a length equal to the limit whose conversion to points
    // rounds slightly above it. The value is not clamped, so the result can exceed `most_points`
    // by that margin.
    if (!(points > 0) || points > most_points * (1 + 1e-12)) {
      throw UsageError(fmt::format("{}: expected a length greater than 0 and at most {:.4g}{}, found {}", option,
                                   most_points / points_per(unit), suffix, quoted(text)));
    }
    return {points, unit};
  }
  throw UsageError(fmt::format("{}: expected a length with its unit, as 85mm, 8.5cm, 3.5in or 240pt, found {}", option,
                               quoted(text)));
}

double read_points(std::string_view text, double lowest, double highest, std::string_view option) {
  // The unit is optional: 7.5, 7.5pt and 7.5PT read the same. Any other unit stays in `digits` and
  // fails the number test.
  const std::string_view digits = ends_in(text, "pt") ? text.substr(0, text.size() - 2) : text;
  // -1 marks a text that is no number and is refused by the range test below, which requires
  // `lowest` to be above -1.
  const double points = is_plain_decimal(digits) ? plain_decimal_value(digits) : -1;
  if (!(points >= lowest && points <= highest)) {
    throw UsageError(fmt::format("{}: expected a size in points from {:g} to {:g}, as 7 or 7.5pt, found {}", option,
                                 lowest, highest, quoted(text)));
  }
  return points;
}

}  // namespace formats
