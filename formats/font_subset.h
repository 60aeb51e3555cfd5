// A TrueType face cut down to the glyphs a document draws, for embedding:
// the outlines of the other glyphs emptied (the components of composite
// glyphs kept), the glyph indices left as they are, and only the tables a
// renderer of embedded glyphs needs. The same face and glyphs give the same
// bytes.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace formats {

// The table `tag` (four characters, e.g. "OS/2") of the TrueType font at
// `offset` in `file`; empty when the font has none. Throws
// std::invalid_argument when the table directory is not a TrueType one or
// points outside the file.
std::span<const unsigned char> truetype_table(std::span<const unsigned char> file, std::size_t offset,
                                              const char* tag);

// A TrueType file of the font at `offset` in `file` that draws `glyphs` (and
// glyph 0, the missing-glyph box) as the font does and nothing else: tables
// head, hhea, maxp, hmtx, loca, glyf, a character map that maps nothing
// (readers ask for the glyphs by index) and the hinting programs (cvt, fpgm,
// prep) when there; the glyphs after the last one kept are dropped. Throws
// std::invalid_argument when the font has no TrueType outlines, a table is
// malformed or a glyph is not in the font.
std::string truetype_subset(std::span<const unsigned char> file, std::size_t offset, const std::vector<int>& glyphs);

}  // namespace formats
