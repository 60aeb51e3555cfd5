// Escaping text from outside for messages and documents.
#include "formats/text_escape.h"

#include <cstdint>

namespace formats {

namespace {

// Makes arbitrary bytes fit to print and cuts long strings. printable_text walks its input by the
// step that utf8_sequence_length reports and copies, escapes or replaces what lies there.
// shortened works apart from both: it validates nothing and only looks for continuation bytes at
// the cut.
bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// `prefix` (\x or \u00) and the two hex digits of `value`, below 0x100.
void append_escape(std::string& shown, const char* prefix, unsigned value) {
  constexpr char kHex[] = "0123456789ABCDEF";
  shown += prefix;
  shown += kHex[value >> 4];
  shown += kHex[value & 0xF];
}

}  // namespace

std::size_t utf8_sequence_length(std::string_view s, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char b0 = byte(i);
  if (b0 < 0x80) return 1;
  std::size_t length = 0;
  uint32_t lowest = 0;
  uint32_t value = 0;
  // C0 and C1 could only begin overlong forms, and F5 upward only values beyond U+10FFFF, so none
  // of them counts as a lead byte.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2, lowest = 0x80, value = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3, lowest = 0x800, value = b0 & 0x0F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4, lowest = 0x10000, value = b0 & 0x07;
  } else {
    return 0;
  }
  if (i + length > s.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if (!is_continuation(byte(i + k))) return 0;
    value = (value << 6) | (byte(i + k) & 0x3F);
  }
  // E0 80 80 decodes to 0, below 0x800, so it is overlong; ED A0 80 gives 0xD800, a surrogate.
  if (value < lowest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  return length;
}

std::string printable_text(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    const std::size_t length = utf8_sequence_length(text, i);
    if (length == 0) {
      shown += "\xEF\xBF\xBD";  // U+FFFD
      // Only one byte is passed over, so in E2 41 the 'A' after the broken lead survives.
      ++i;
    } else if (b < 0x20 || b == 0x7F) {
      append_escape(shown, "\\x", b);
      ++i;
    } else if (b == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0) {
      // After C2 the second byte equals the code point: C2 85 is U+0085.
      append_escape(shown, "\\u00", static_cast<unsigned char>(text[i + 1]));
      i += 2;
    } else if (length == 3 && text.substr(i, 2) == "\xEF\xBF" && static_cast<unsigned char>(text[i + 2]) >= 0xBE) {
      shown += static_cast<unsigned char>(text[i + 2]) == 0xBE ? "\\uFFFE" : "\\uFFFF";
      i += 3;
    } else {
      shown.append(text.substr(i, length));
      i += length;
    }
  }
  return shown;
}

std::string shortened(std::string_view text, std::size_t most) {
  if (text.size() <= most) return std::string(text);
  // text[cut] is the first byte dropped. For 61 C3 A9 with a limit of 2 it is A9, so the cut moves
  // back to 1.
  std::size_t cut = most;
  while (cut > 0 && is_continuation(static_cast<unsigned char>(text[cut]))) --cut;
  return std::string(text.substr(0, cut)) + "...";
}

}  // namespace formats
