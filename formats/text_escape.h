// Text from outside (file names, option values, species names) made fit for
// a message line, an SVG picture, a JSON document or a CSV field: valid UTF-8
// in which no control character stands raw. A byte that does not belong to a
// valid UTF-8 sequence (a lone surrogate included) becomes U+FFFD; a control
// character (C0, DEL, and the C1 range U+0080 to U+009F) becomes the four
// characters \xHH, or \uHHHH for C1 and for the two characters XML forbids
// beyond them (U+FFFE, U+FFFF), so that a newline or a terminal escape in a
// name shows as what it is and cannot break a line, a terminal or a
// document: what comes out is text an XML 1.0 document may hold.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace formats {

std::string printable_text(std::string_view text);

// The length of the valid UTF-8 sequence that starts at `at`, or 0 when the
// bytes there are not one (overlong forms, surrogates and values above
// U+10FFFF included).
std::size_t utf8_sequence_length(std::string_view text, std::size_t at);

// At most about `most` bytes of `text`, cut before a character rather than
// inside one, with "..." after a cut.
std::string shortened(std::string_view text, std::size_t most);

}  // namespace formats
