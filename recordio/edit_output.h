// The output edit routines: one value under one data descriptor, as text.
//
// Pure functions: value and descriptor in, characters out. A value too wide for
// its field gives a field of asterisks; that is never an error.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "recordio/text_sink.h"

namespace recordio {

// Significant digits an F field can show of a double and of a single item.
inline constexpr int kDoubleDigitCap = 16;
inline constexpr int kSingleDigitCap = 7;

// Iw: right-justified decimal, minus sign when negative.
void edit_integer(TextSink& out, int32_t value, int width);

// Fw.d: the exact value rounded half up to 16 significant digits, then again to
// the digits the field shows (at most digit_cap); no zero before the point and
// no minus sign on a value that prints as zero. The value must be finite.
void edit_real(TextSink& out, double value, int width, int decimals, int digit_cap);

// A: the whole text, neither padded nor cut.
void edit_text(TextSink& out, std::string_view text);

std::string integer_field(int32_t value, int width);
std::string real_field(double value, int width, int decimals, int digit_cap = kDoubleDigitCap);

}  // namespace recordio
