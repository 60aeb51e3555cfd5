// A line of text as the glyphs of a TrueType face, placed one after another
// with their advances and the face's kerning, in the face's own units. The
// writers that place glyphs themselves (PNG, PDF) measure and place text
// through this, so that text anchored at its end or middle sits at the same
// place in both.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include <stb/stb_truetype.h>

namespace formats {

// A parsed face over bytes that outlive it.
class Face {
 public:
  // Throws std::invalid_argument when `file` is not a TrueType font.
  explicit Face(std::span<const unsigned char> file);

  const stbtt_fontinfo& info() const { return info_; }
  std::span<const unsigned char> file() const { return file_; }
  int units_per_em() const { return units_per_em_; }

 private:
  std::span<const unsigned char> file_;
  stbtt_fontinfo info_{};
  int units_per_em_ = 0;
};

struct PlacedGlyph {
  int glyph = 0;           // the glyph's index in the face (0: the face has none for it)
  char32_t character = 0;  // the character it draws
  int64_t x = 0;           // the pen's position from the start of the line
  int advance = 0;         // its own advance, without kerning
};

struct GlyphRun {
  std::vector<PlacedGlyph> glyphs;
  int64_t advance = 0;  // the whole line's width, kerning included
};

// The glyphs of `text` after printable_text (UTF-8), kerned pair by pair.
GlyphRun glyph_run(const Face& face, std::string_view text);

}  // namespace formats
