// Placing a line's glyphs: UTF-8 to characters, characters to glyphs,
// advances and kerning summed in whole font units (exact everywhere).
#include "formats/glyph_run.h"

#include <stdexcept>
#include <string>

#include "formats/text_escape.h"

namespace formats {

// Parses a face and lays out lines of text with it. The constructor either leaves a face with a
// positive em size or throws, so glyph_run does no checks of its own. glyph_run decodes the
// cleaned text into characters, finds a glyph for each and moves a pen along in whole font units.
Face::Face(std::span<const unsigned char> file) : file_(file) {
  const int offset = file.empty() ? -1 : stbtt_GetFontOffsetForIndex(file.data(), 0);
  if (offset < 0 || file.size() < 12 || stbtt_InitFont(&info_, file.data(), offset) == 0) {
    throw std::invalid_argument("the face is not a TrueType font");
  }
  // The em square from the head table (offset 18, big-endian).
  const int head = static_cast<int>(info_.head);
  // The 20 bytes reach just past the em size, which is read from bytes 18 and 19 of the table.
  if (head <= 0 || static_cast<std::size_t>(head) + 20 > file.size()) {
    throw std::invalid_argument("the face is not a TrueType font");
  }
  units_per_em_ = (file[static_cast<std::size_t>(head) + 18] << 8) | file[static_cast<std::size_t>(head) + 19];
  if (units_per_em_ <= 0) throw std::invalid_argument("the face is not a TrueType font");
}

namespace {

// The characters of valid UTF-8 (printable_text gives nothing else).
std::vector<char32_t> characters_of(std::string_view text) {
  std::vector<char32_t> characters;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = utf8_sequence_length(text, at);
    if (length == 0) {
      // A byte that starts no valid sequence becomes one replacement character, and stepping over
      // it keeps the loop moving.
      characters.push_back(U'\uFFFD');
      ++at;
      continue;
    }
    const auto byte = [&](std::size_t k) { return static_cast<char32_t>(static_cast<unsigned char>(text[at + k])); };
    // The first byte gives its low bits and each further byte six more: E2 82 AC goes 0x2, 0x82,
    // 0x20AC.
    char32_t c = length == 1 ? byte(0) : length == 2 ? byte(0) & 0x1F : length == 3 ? byte(0) & 0x0F : byte(0) & 0x07;
    for (std::size_t k = 1; k < length; ++k) c = (c << 6) | (byte(k) & 0x3F);
    characters.push_back(c);
    at += length;
  }
  return characters;
}

}  // namespace

GlyphRun glyph_run(const Face& face, std::string_view text) {
  GlyphRun run;
  const std::string printable = printable_text(text);
  // Glyph 0 is a real index, so -1 marks the start of the line.
  int previous = -1;
  for (char32_t c : characters_of(printable)) {
    const int glyph = stbtt_FindGlyphIndex(&face.info(), static_cast<int>(c));
    // Kerning is added before the glyph is placed, so it shifts this glyph and those after it:
    // advances 1000 and 600 with kerning -50 put the second at 950 and end the line at 1550.
    if (previous >= 0) run.advance += stbtt_GetGlyphKernAdvance(&face.info(), previous, glyph);
    int advance = 0;
    int bearing = 0;
    stbtt_GetGlyphHMetrics(&face.info(), glyph, &advance, &bearing);
    run.glyphs.push_back({glyph, c, run.advance, advance});
    run.advance += advance;
    previous = glyph;
  }
  return run;
}

}  // namespace formats
