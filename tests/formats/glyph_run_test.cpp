/*
 * Lays out short strings with the embedded faces and checks which glyphs are chosen and where they
 * stand, in font units. Expected positions are derived from the advances of single letters and the
 * kerning stb_truetype reports, so they hold no measured numbers. Bytes that are no font must be
 * refused when a Face is built.
 */
#include "formats/glyph_run.h"

#include <gtest/gtest.h>

#include <array>
#include <stdexcept>

#include "batch/embedded_fonts.h"

namespace formats {
namespace {

TEST(GlyphRun, PlacesGlyphsByAdvanceAndKerning) {
  const Face face(batch::embedded_fonts().regular);
  EXPECT_EQ(face.units_per_em(), 2048);
  const GlyphRun a = glyph_run(face, "A");
  const GlyphRun v = glyph_run(face, "V");
  const GlyphRun av = glyph_run(face, "AV");
  ASSERT_EQ(av.glyphs.size(), 2u);
  EXPECT_NE(av.glyphs[0].glyph, 0);
  EXPECT_EQ(av.glyphs[0].character, U'A');
  EXPECT_EQ(av.glyphs[0].x, 0);
  // "AV" is a kerned pair: the V moves in by the face's kerning.
  const int kern = stbtt_GetGlyphKernAdvance(&face.info(), av.glyphs[0].glyph, av.glyphs[1].glyph);
  EXPECT_LT(kern, 0);
  EXPECT_EQ(av.glyphs[1].x, a.advance + kern);
  EXPECT_EQ(av.advance, a.advance + v.advance + kern);
  EXPECT_EQ(glyph_run(face, "").advance, 0);
}

TEST(GlyphRun, DecodesUtf8AndMakesControlsPrintable) {
  const Face face(batch::embedded_fonts().bold);
  // C3 A9 decodes to U+00E9 and E2 89 A5 to U+2265: five bytes, but two glyphs.
  const GlyphRun run = glyph_run(face, "\xC3\xA9\xE2\x89\xA5");  // é ≥
  ASSERT_EQ(run.glyphs.size(), 2u);
  EXPECT_EQ(run.glyphs[0].character, U'\u00E9');
  EXPECT_EQ(run.glyphs[1].character, U'\u2265');
  EXPECT_NE(run.glyphs[1].glyph, 0);
  // A control byte is not drawn as itself.
  for (const PlacedGlyph& g : glyph_run(face, "a\x01" "b").glyphs) EXPECT_NE(g.character, U'\x01');
}

TEST(GlyphRun, RefusesWhatIsNotAFace) {
  // Ten bytes are given and the other six are zero.
  const std::array<unsigned char, 16> junk{'n', 'o', 't', ' ', 'a', ' ', 'f', 'o', 'n', 't'};
  EXPECT_THROW(Face(std::span<const unsigned char>(junk)), std::invalid_argument);
  EXPECT_THROW(Face(std::span<const unsigned char>()), std::invalid_argument);
}

}  // namespace
}  // namespace formats
