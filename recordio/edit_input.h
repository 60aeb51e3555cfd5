// The input edit routines: the characters of one field to a value.
//
// Pure functions. A field is handed over as the characters its positions kept:
// the record reader has already turned blanks and tabs inside the typed line
// into zeros, skipped positions past the end of the line and stopped at a comma.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace recordio {

inline constexpr int kIntegerInputError = 1274;
inline constexpr int kRealInputError = 1236;

// Iw: optional sign and decimal digits, or r#digits in base r (nothing or 0
// before "#" means 16). Nothing kept, or a sign alone, reads 0. Empty result:
// the field does not read (error 1274).
std::optional<int32_t> read_integer_field(std::string_view kept);

// Fw.d into single precision: sign, digits with at most one point, optional
// exponent (E, D or a sign after the digits). Without a point the last d digits
// are decimals. Nearest double first, then single. Empty result: the field does
// not read, or its magnitude is beyond the single range (error 1236).
std::optional<float> read_real_field(std::string_view kept, int decimals);

}  // namespace recordio
