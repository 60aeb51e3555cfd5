/*
 * Cuts the embedded regular face down to a few glyphs and checks the result in two independent
 * ways: stb_truetype reads it back to compare outlines and metrics with the full face, and small
 * big-endian helpers walk its table directory to recompute the checksums. The fixture supplies the
 * font bytes and the parsed face to each test. The last test feeds in glyph numbers and files that
 * cannot be cut and expects std::invalid_argument.
 */
#include "formats/font_subset.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "batch/embedded_fonts.h"
#include "formats/glyph_run.h"

namespace formats {
namespace {

// The span only views the string, which must outlive it and stay unchanged.
std::span<const unsigned char> bytes_of(const std::string& file) {
  return {reinterpret_cast<const unsigned char*>(file.data()), file.size()};
}

// Reads four bytes, highest first, as TrueType stores numbers. Widening before the shift keeps a
// top byte of 0x80 or more out of the sign bit of an int. The caller must make sure that at + 3 is
// in range.
uint32_t u32(std::span<const unsigned char> data, std::size_t at) {
  return (uint32_t{data[at]} << 24) | (uint32_t{data[at + 1]} << 16) | (uint32_t{data[at + 2]} << 8) | data[at + 3];
}

// The TrueType checksum: big-endian 32-bit words added modulo 2^32, with a short last word filled
// up with zeros. The bytes 00 00 00 01 02 give 0x00000001 + 0x02000000 = 0x02000001.
uint32_t word_sum(std::span<const unsigned char> data) {
  uint32_t sum = 0;
  for (std::size_t at = 0; at < data.size(); at += 4) {
    uint32_t word = 0;
    for (std::size_t k = 0; k < 4; ++k) word = (word << 8) | (at + k < data.size() ? data[at + k] : 0u);
    sum += word;
  }
  return sum;
}

// Copies the outline into a vector so that the array stb_truetype allocates can be freed here. A
// glyph without an outline gives an empty vector.
std::vector<stbtt_vertex> shape(const stbtt_fontinfo& info, int glyph) {
  stbtt_vertex* vertices = nullptr;
  const int count = stbtt_GetGlyphShape(&info, glyph, &vertices);
  std::vector<stbtt_vertex> shape(vertices, vertices + count);
  stbtt_FreeShape(&info, vertices);
  return shape;
}

// Compares the outlines point by point, in order. One control point per vertex is enough, as
// TrueType curves are quadratic.
bool same_shape(const std::vector<stbtt_vertex>& a, const std::vector<stbtt_vertex>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t k = 0; k < a.size(); ++k) {
    if (a[k].type != b[k].type || a[k].x != b[k].x || a[k].y != b[k].y || a[k].cx != b[k].cx || a[k].cy != b[k].cy) {
      return false;
    }
  }
  return true;
}

class FontSubset : public ::testing::Test {
 protected:
  // Must stay declared before face, which is initialised from it.
  const std::span<const unsigned char> file = batch::embedded_fonts().regular;
  const Face face{file};
  int glyph(char32_t c) const { return stbtt_FindGlyphIndex(&face.info(), static_cast<int>(c)); }
};

TEST_F(FontSubset, KeepsTheGlyphsAskedForWithTheirComponentsAndEmptiesTheRest) {
  const int a = glyph(U'A'), e_acute = glyph(U'\u00E9'), b = glyph(U'B'), e = glyph(U'e');
  // The subset ends at the highest glyph kept, so B has to lie below é to be present as an emptied
  // glyph further down.
  ASSERT_LT(b, e_acute);
  const std::string subset = truetype_subset(file, 0, {a, e_acute});
  stbtt_fontinfo cut{};
  ASSERT_NE(stbtt_InitFont(&cut, reinterpret_cast<const unsigned char*>(subset.data()), 0), 0);
  // Glyphs keep their numbers, which is why the same index can be looked up in both faces below;
  // only those after the last one kept are dropped.
  EXPECT_EQ(cut.numGlyphs, e_acute + 1);
  // The face builds é of an e and an accent: the e comes along, not asked for.
  for (int kept : {0, a, e_acute, e}) {
    EXPECT_FALSE(shape(cut, kept).empty()) << kept;
    EXPECT_TRUE(same_shape(shape(cut, kept), shape(face.info(), kept))) << kept;
    int advance = 0, bearing = 0, old_advance = 0, old_bearing = 0;
    stbtt_GetGlyphHMetrics(&cut, kept, &advance, &bearing);
    stbtt_GetGlyphHMetrics(&face.info(), kept, &old_advance, &old_bearing);
    EXPECT_EQ(advance, old_advance);
    EXPECT_EQ(bearing, old_bearing);
  }
  EXPECT_TRUE(shape(cut, b).empty());
  EXPECT_LT(subset.size(), file.size() / 10);
  // Neither the order of the request nor a glyph named twice changes a single byte.
  EXPECT_EQ(truetype_subset(file, 0, {e_acute, a, a}), subset);
}

TEST_F(FontSubset, WritesAValidTableDirectoryWithChecksums) {
  const std::string subset = truetype_subset(file, 0, {glyph(U'x')});
  const auto data = bytes_of(subset);
  ASSERT_GE(data.size(), 12u);
  EXPECT_EQ(u32(data, 0), 0x00010000u);
  const std::size_t tables = (std::size_t{data[4]} << 8) | data[5];
  std::vector<std::string> tags;
  for (std::size_t t = 0; t < tables; ++t) {
    // The directory follows a 12-byte header, 16 bytes an entry: tag, checksum at 4, offset at 8,
    // length at 12.
    const std::size_t entry = 12 + 16 * t;
    tags.emplace_back(reinterpret_cast<const char*>(data.data() + entry), 4);
    const uint32_t offset = u32(data, entry + 8), length = u32(data, entry + 12);
    EXPECT_EQ(offset % 4, 0u) << tags.back();
    ASSERT_LE(offset + length, data.size()) << tags.back();
    std::vector<unsigned char> table(data.begin() + offset, data.begin() + offset + length);
    // Bytes 8 to 11 of head hold the adjustment for the whole file, which the checksum of the
    // table itself counts as zero.
    if (tags.back() == "head") std::fill(table.begin() + 8, table.begin() + 12, 0);
    EXPECT_EQ(u32(data, entry + 4), word_sum(table)) << tags.back();
  }
  EXPECT_EQ(tags, (std::vector<std::string>{"cmap", "cvt ", "fpgm", "glyf", "head", "hhea", "hmtx", "loca", "maxp",
                                            "prep"}));
  // The adjustment in head is set so that the sum over the whole file comes to this constant of
  // the TrueType format.
  EXPECT_EQ(word_sum(data), 0xB1B0AFBAu);
  EXPECT_EQ(truetype_table(data, 0, "glyf").size() % 4, 0u);
  // A table the file lacks is an empty result, whereas a file too short for a directory throws, as
  // the last test shows.
  EXPECT_TRUE(truetype_table(data, 0, "kern").empty());
}

TEST_F(FontSubset, RefusesWhatItCannotCut) {
  // Glyphs are numbered from 0, so the count itself is the first number out of range.
  EXPECT_THROW(truetype_subset(file, 0, {face.info().numGlyphs}), std::invalid_argument);
  EXPECT_THROW(truetype_subset(file, 0, {-1}), std::invalid_argument);
  // Outlines of another kind than TrueType's.
  std::vector<unsigned char> other(file.begin(), file.end());
  // These four bytes open an OpenType font whose outlines are in a CFF table.
  std::copy_n("OTTO", 4, other.begin());
  EXPECT_THROW(truetype_subset(other, 0, {1}), std::invalid_argument);
  // A file cut short, and a table that points past the end.
  EXPECT_THROW(truetype_subset(file.first(200), 0, {1}), std::invalid_argument);
  std::vector<unsigned char> broken(file.begin(), file.end());
  for (std::size_t entry = 12; entry < 12 + 16 * 20; entry += 16) {
    // Byte 8 of an entry is the highest of its offset, so loca now claims to start at 0x7F000000
    // or later, about 2 GB in.
    if (std::string(reinterpret_cast<const char*>(&broken[entry]), 4) == "loca") broken[entry + 8] = 0x7F;
  }
  EXPECT_THROW(truetype_subset(broken, 0, {1}), std::invalid_argument);
  EXPECT_THROW(truetype_table(std::span<const unsigned char>(), 0, "head"), std::invalid_argument);
}

}  // namespace
}  // namespace formats
