// The output edit routines I, F and A (see edit_output.h).
#include "recordio/edit_output.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

#include "recordio/exact_digits.h"

namespace recordio {

// Lays out one value as the characters of its field and hands them to a TextSink from left to
// right. The numeric routines work out the text length first, so a value too wide becomes
// asterisks before anything is written. The two string functions run the same routines into a
// StringSink.
void edit_integer(TextSink& out, int32_t value, int width) {
  std::array<char, 16> text;
  const int length = static_cast<int>(std::to_chars(text.data(), text.data() + text.size(), value).ptr - text.data());
  if (length > width) {
    out.put_repeated('*', width);
    return;
  }
  out.put_repeated(' ', width - length);
  out.put(std::string_view(text.data(), static_cast<std::size_t>(length)));
}

void edit_real(TextSink& out, double value, int width, int decimals, int digit_cap) {
  const bool negative = std::signbit(value);
  SignificantDigits d = sixteen_digits(std::fabs(value));
  if (d.length == 1 && d.digits[0] == '0') d.length = 0;  // zero: no digits to place

  // The digits kept run from the first significant one to the last decimal: 123.456 with 2
  // decimals has exponent 3 and keeps 5, giving 123.46. For 0.05 with 1 decimal none are kept, yet
  // the carry gives .1.
  int needed = decimals + d.exponent;
  // Below 0 even the deciding digit is a zero, as for 0.004 with 1 decimal, so nothing can carry.
  if (needed < 0) {
    d.length = 0;
  } else {
    // With a cap of 7 and no decimals, 16777216 keeps 1677722 and the closing zero fill prints
    // 16777220.
    if (needed > digit_cap) needed = digit_cap;
    round_half_up(d, needed);
  }
  const bool prints_as_zero = d.length == 0 || (d.length == 1 && d.digits[0] == '0');
  if (prints_as_zero) {
    d.length = 0;
    d.exponent = 0;
  }
  int integer_positions = d.exponent > 0 ? d.exponent : 0;
  if (integer_positions == 0 && decimals == 0) integer_positions = 1;

  const bool sign = negative && !prints_as_zero;
  const long text_length = (sign ? 1 : 0) + integer_positions + 1L + decimals;
  if (text_length > width) {
    out.put_repeated('*', width);
    return;
  }
  out.put_repeated(' ', static_cast<int>(width - text_length));
  if (sign) out.put("-");

  // The positions after the sign, left to right: leading zeros, the digits,
  // then zeros; the point stands after the integer positions.
  const int positions = integer_positions + decimals;
  const int leading_zeros = std::max(0, integer_positions - d.exponent);
  int written = 0;
  auto put_run = [&](char c, int count) {
    while (count > 0) {
      if (written == integer_positions) out.put(".");
      const int run = written < integer_positions ? std::min(count, integer_positions - written) : count;
      out.put_repeated(c, run);
      written += run;
      count -= run;
    }
  };
  const int zeros_first = std::min(leading_zeros, positions);
  put_run('0', zeros_first);
  for (int i = 0; i < d.length; ++i) put_run(d.digits[i], 1);
  put_run('0', positions - written);
  // Without decimals no run follows the integer positions, so the point is still due here.
  if (written == integer_positions) out.put(".");
}

void edit_text(TextSink& out, std::string_view text) { out.put(text); }

std::string integer_field(int32_t value, int width) {
  StringSink sink;
  edit_integer(sink, value, width);
  return sink.text();
}

std::string real_field(double value, int width, int decimals, int digit_cap) {
  StringSink sink;
  edit_real(sink, value, width, decimals, digit_cap);
  return sink.text();
}

}  // namespace recordio
