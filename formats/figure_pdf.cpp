// Writing a figure as a PDF file: one page of the figure's size in points,
// its marks as filled rectangles, stroked lines and text shown in each face
// used, embedded as a font of glyph indices (a subset of the face, its
// widths, its metrics and the characters each glyph stands for). Numbers are
// printed from integers (thousandths and the like), so that the bytes are the
// same on every platform; the streams are deflated.
#include "formats/figure_pdf.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <limits>
#include <map>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "formats/font_subset.h"
#include "formats/glyph_run.h"
#include "formats/text_escape.h"
#include "formats/version.h"

// Compiled in formats/stb_libraries.cpp; declared only in its implementation
// part. The result is malloc'ed.
extern "C" unsigned char* stbi_zlib_compress(unsigned char* data, int data_len, int* out_len, int quality);

namespace formats {
namespace {

// ---- Numbers ---------------------------------------------------------------

// A dashed line with more dashes than this is drawn solid (as in the PNG).
constexpr double kMostDashes = 1 << 20;

bool finite(std::initializer_list<double> values) {
  return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

// `value` / 10^places as a decimal, without trailing zeros.
std::string decimal(int64_t value, int places) {
  // Works on whole digits only: -1500 with 3 places splits into 1 and 500, the fraction is cut to
  // 5 with one digit left, and the result is -1.5.
  int64_t scale = 1;
  for (int k = 0; k < places; ++k) scale *= 10;
  const bool negative = value < 0;
  const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  std::string text = fmt::format("{}{}", negative ? "-" : "", magnitude / static_cast<uint64_t>(scale));
  uint64_t fraction = magnitude % static_cast<uint64_t>(scale);
  if (fraction != 0) {
    int digits = places;
    while (fraction % 10 == 0) {
      fraction /= 10;
      --digits;
    }
    // Padding to the digits left keeps leading zeros of the fraction: 1050 with 3 places gives
    // 1.05, not 1.5.
    text += fmt::format(".{:0{}}", fraction, digits);
  }
  return text;
}

// A length or coordinate to `places` decimals (rounded half away from zero).
std::string number(double value, int places = 3) {
  double scale = 1;
  for (int k = 0; k < places; ++k) scale *= 10;
  double scaled = value * scale;
  // Written as a negated comparison so that NaN is caught too; llround then gets a value that
  // fits.
  if (!(std::fabs(scaled) < 1e15)) scaled = 0;  // nothing drawn is that far off
  return decimal(std::llround(scaled), places);
}

// a * b / c rounded half away from zero, c > 0.
int64_t scaled_round(int64_t a, int64_t b, int64_t c) {
  // Half of c is added before the truncating division, on the magnitude: 7 * 1 / 2 gives 4 and -7
  // * 1 / 2 gives -4. Twice the product must fit in 64 bits.
  const int64_t product = a * b;
  return product >= 0 ? (2 * product + c) / (2 * c) : -((-2 * product + c) / (2 * c));
}

std::string colour(Colour c) {
  // Maps 0 to 255 onto 0 to 1 in ten-thousandths: 128 gives 5020, printed as 0.502, and 255 gives
  // 1.
  const auto part = [](uint8_t v) { return decimal(scaled_round(v, 10000, 255), 4); };
  return fmt::format("{} {} {}", part(c.red), part(c.green), part(c.blue));
}

void append_utf16(std::string& hex, char32_t c) {
  if (c >= 0x10000) {
    // Characters past the first 65536 need a surrogate pair: U+1F600 leaves 0xF600, which splits
    // into D83D and DE00.
    const char32_t v = c - 0x10000;
    hex += fmt::format("{:04X}{:04X}", 0xD800 + (v >> 10), 0xDC00 + (v & 0x3FF));
  } else {
    hex += fmt::format("{:04X}", static_cast<uint32_t>(c));
  }
}

// A text string: literal when printable ASCII, else UTF-16 with its mark.
// The characters are decoded as the page's text is (through a face).
std::string text_string(const Face& face, std::string_view utf8) {
  const std::string printable = printable_text(utf8);
  const bool ascii = std::all_of(printable.begin(), printable.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
  if (ascii) {
    std::string literal = "(";
    for (char c : printable) {
      if (c == '(' || c == ')' || c == '\\') literal += '\\';
      literal += c;
    }
    return literal + ")";
  }
  // FEFF is the byte order mark that tells a reader the string is UTF-16 and not PDFDocEncoding.
  // The glyphs of the run serve only for their decoded characters.
  std::string hex = "<FEFF";
  for (const PlacedGlyph& g : glyph_run(face, printable).glyphs) append_utf16(hex, g.character);
  return hex + ">";
}

std::string deflated(const std::string& data) {
  if (data.size() > static_cast<std::size_t>(std::numeric_limits<int>::max() / 2)) {
    throw std::length_error("a stream of the PDF file is too long to deflate");
  }
  int length = 0;
  unsigned char* packed =
      stbi_zlib_compress(reinterpret_cast<unsigned char*>(const_cast<char*>(data.data())), static_cast<int>(data.size()),
                         &length, 8);
  if (packed == nullptr) throw std::bad_alloc();
  std::string out(reinterpret_cast<const char*>(packed), static_cast<std::size_t>(length));
  std::free(packed);
  return out;
}

// ---- Fonts -------------------------------------------------------------------

uint32_t u16(std::span<const unsigned char> table, std::size_t at) {
  // TrueType stores numbers with the high byte first. A read past the end gives 0, so write_font
  // can ask for fields of a table that is absent or short.
  return at + 2 <= table.size() ? (static_cast<uint32_t>(table[at]) << 8) | table[at + 1] : 0;
}

int16_t s16(std::span<const unsigned char> table, std::size_t at) {
  return static_cast<int16_t>(static_cast<uint16_t>(u16(table, at)));
}

// The face's PostScript name, kept to the characters a name needs no escape for.
std::string postscript_name(const Face& face, std::string_view fallback) {
  const auto allowed = [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           c == '.';
  };
  std::string name;
  int length = 0;
  if (const char* utf16 = stbtt_GetFontNameString(&face.info(), &length, STBTT_PLATFORM_ID_MICROSOFT,
                                                  STBTT_MS_EID_UNICODE_BMP, STBTT_MS_LANG_ENGLISH, 6)) {
    // The name record is UTF-16 with the high byte first and no terminator, so length bounds the
    // loop; pairs with a non-zero high byte are left out.
    for (int k = 0; k + 1 < length; k += 2) {
      if (utf16[k] == 0 && allowed(utf16[k + 1])) name += utf16[k + 1];
    }
  } else if (const char* roman = stbtt_GetFontNameString(&face.info(), &length, STBTT_PLATFORM_ID_MAC,
                                                         STBTT_MAC_EID_ROMAN, STBTT_MAC_LANG_ENGLISH, 6)) {
    for (int k = 0; k < length; ++k) {
      if (allowed(roman[k])) name += roman[k];
    }
  }
  return name.empty() ? std::string(fallback) : name.substr(0, 100);
}

// A face's glyphs drawn in this figure, with the character each stands for.
struct FontUse {
  const Face* face = nullptr;
  std::string resource;               // the page's name for it: F1, F2
  // Filled by Page while drawing and read by write_font afterwards. The order by glyph index is
  // what widths_array and subset_tag rely on, for runs of neighbours and a repeatable hash.
  std::map<int, char32_t> glyphs;     // glyph index -> character
  int64_t width_of(int glyph) const;  // in millionths of an em
};

int64_t FontUse::width_of(int glyph) const {
  int advance = 0;
  int bearing = 0;
  stbtt_GetGlyphHMetrics(&face->info(), glyph, &advance, &bearing);
  // An advance of 1229 in a face of 2048 units an em gives 600098. Page moves its pen by this same
  // rounded width, so the page and the width array agree.
  return scaled_round(advance, 1000000, face->units_per_em());
}

// Six capital letters from the glyphs and the face's name, so that another
// subset of the face has another name.
std::string subset_tag(const FontUse& use, std::string_view name) {
  // A 64-bit FNV-1a hash, whose multiplication is meant to wrap. Glyphs go in as two bytes each,
  // in index order, so the same set of glyphs gives the same tag whatever order they were drawn
  // in.
  uint64_t hash = 14695981039346656037ull;
  const auto mix = [&](unsigned char byte) { hash = (hash ^ byte) * 1099511628211ull; };
  for (char c : name) mix(static_cast<unsigned char>(c));
  for (const auto& [glyph, character] : use.glyphs) {
    mix(static_cast<unsigned char>(glyph >> 8));
    mix(static_cast<unsigned char>(glyph & 0xFF));
  }
  std::string tag;
  for (int k = 0; k < 6; ++k) {
    tag += static_cast<char>('A' + hash % 26);
    hash /= 26;
  }
  return tag;
}

std::string widths_array(const FontUse& use) {
  std::string array = "[";
  std::optional<int> previous;
  for (const auto& [glyph, character] : use.glyphs) {
    // Neighbouring indices share one list under their first index: glyphs 3, 4 and 7 give [3 [w3
    // w4] 7 [w7]].
    if (previous && *previous + 1 == glyph) {
      array += ' ';
    } else {
      if (previous) array += "] ";
      array += fmt::format("{} [", glyph);
    }
    array += decimal(use.width_of(glyph), 3);
    previous = glyph;
  }
  if (previous) array += "]";
  return array + "]";
}

std::string to_unicode_cmap(const FontUse& use) {
  std::string cmap =
      "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
  std::vector<std::pair<int, char32_t>> entries(use.glyphs.begin(), use.glyphs.end());
  // A bfchar block may hold at most 100 entries, so 250 glyphs are written as blocks of 100, 100
  // and 50.
  for (std::size_t from = 0; from < entries.size(); from += 100) {
    const std::size_t to = std::min(entries.size(), from + 100);
    cmap += fmt::format("{} beginbfchar\n", to - from);
    for (std::size_t k = from; k < to; ++k) {
      std::string target;
      append_utf16(target, entries[k].second);
      cmap += fmt::format("<{:04X}> <{}>\n", entries[k].first, target);
    }
    cmap += "endbfchar\n";
  }
  return cmap + "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
}

// ---- The page ----------------------------------------------------------------

// The drawing operators, with the colours, width and dashes set only when
// they change.
class Page {
 public:
  // Drawing units to points, y downwards from the top.
  Page(double height, double points_per_unit, FontUse& regular, FontUse& bold) : regular_(regular), bold_(bold) {
    // Flips the page, as PDF measures y upwards from the bottom: at 0.75 points a unit and a
    // height of 400, y 0 lands at 300 points and y 400 at 0. The 0 J sets the butt ends that
    // figure lines have.
    ops_ = fmt::format("{} 0 0 {} 0 {} cm\n0 J\n", number(points_per_unit, 6), number(-points_per_unit, 6),
                       number(height * points_per_unit));
  }

  void draw(const FigureMark& mark, double dx, double dy) {
    std::visit([&](const auto& m) { draw_one(m, dx, dy); }, mark);
  }

  const std::string& operators() const { return ops_; }

 private:
  void fill_colour(Colour c) {
    // Rectangles and text share this fill state. It starts empty, so the first colour is written
    // even when it is black.
    if (fill_ == c) return;
    fill_ = c;
    ops_ += colour(c) + " rg\n";
  }

  void draw_one(const FigureRect& r, double dx, double dy) {
    if (!(r.width > 0) || !(r.height > 0) || !finite({r.x + dx, r.y + dy, r.width, r.height})) return;
    fill_colour(r.fill);
    ops_ += fmt::format("{} {} {} {} re f\n", number(r.x + dx), number(r.y + dy), number(r.width), number(r.height));
  }

  void draw_one(const FigureLine& l, double dx, double dy) {
    const double dx_line = l.x2 - l.x1, dy_line = l.y2 - l.y1;
    const double length = std::sqrt(dx_line * dx_line + dy_line * dy_line);
    if (!(l.width > 0) || !(length > 0) || !finite({l.x1 + dx, l.y1 + dy, l.x2 + dx, l.y2 + dy, l.width, length})) {
      return;
    }
    if (stroke_ != l.stroke) {
      stroke_ = l.stroke;
      ops_ += colour(l.stroke) + " RG\n";
    }
    const std::string width = number(l.width);
    // Compared as printed, so widths that round to the same thousandth need no new operator. The
    // start values of line_width_ and dash_ are PDF's own defaults.
    if (width != line_width_) {
      line_width_ = width;
      ops_ += width + " w\n";
    }
    // As the PNG draws it: solid unless both the dashes and gaps have a
    // length, and solid beyond about a million dashes.
    const bool dashed = l.dash_on > 0 && l.dash_off > 0 && length / (l.dash_on + l.dash_off) <= kMostDashes;
    const std::string on = number(l.dash_on), off = number(l.dash_off);
    // Both lengths may round to 0 although they are positive, and a PDF dash array must not be all
    // zeros, so such a line is drawn solid.
    const std::string dash = dashed && (on != "0" || off != "0") ? fmt::format("[{} {}] 0 d", on, off) : "[] 0 d";
    if (dash != dash_) {
      dash_ = dash;
      ops_ += dash + "\n";
    }
    ops_ += fmt::format("{} {} m {} {} l S\n", number(l.x1 + dx), number(l.y1 + dy), number(l.x2 + dx),
                        number(l.y2 + dy));
  }

  void draw_one(const FigureText& t, double dx, double dy) {
    if (t.size <= 0 || !finite({t.x + dx, t.y + dy})) return;
    FontUse& font = t.bold ? bold_ : regular_;
    const GlyphRun run = glyph_run(*font.face, t.content);
    // Leaving before any glyph is noted keeps a face out of the file when nothing is drawn in it.
    if (run.glyphs.empty()) return;
    const int upm = font.face->units_per_em();
    double shift = 0;  // from the anchor back to the start of the line, in drawing units
    // With 2048 units an em, an advance of 4096 at size 12 is 24 units long, so middle text starts
    // 12 units back and end text 24.
    if (t.anchor == TextAnchor::middle) shift = static_cast<double>(run.advance) * t.size / (2.0 * upm);
    if (t.anchor == TextAnchor::end) shift = static_cast<double>(run.advance) * t.size / upm;
    // Glyphs stand upright in a y-down page when the text space's y is flipped.
    const std::string matrix = t.upright ? fmt::format("0 -1 -1 0 {} {} Tm", number(t.x + dx), number(t.y + dy + shift))
                                         : fmt::format("1 0 0 -1 {} {} Tm", number(t.x + dx - shift), number(t.y + dy));
    fill_colour(t.fill);
    // Each glyph shown at the pen's place in the run: after a glyph the pen
    // moves by its width, the difference to the next glyph's place (kerning,
    // rounding of the widths) goes into the array, in thousandths of an em.
    std::string shown = "[<";
    int64_t pen = 0;  // millionths of an em
    for (std::size_t k = 0; k < run.glyphs.size(); ++k) {
      const PlacedGlyph& g = run.glyphs[k];
      const int64_t place = scaled_round(g.x, 1000000, upm);
      // TJ subtracts its numbers from the pen. When a glyph ends at 600000 and kerning puts the
      // next at 550000, the entry is 50 and moves the pen back by 50 thousandths.
      if (place != pen) shown += fmt::format("> {} <", decimal(pen - place, 3));
      shown += fmt::format("{:04X}", static_cast<uint32_t>(g.glyph));
      // The pen starts again from each glyph's rounded place, so rounding errors do not add up
      // along the line.
      pen = place + font.width_of(g.glyph);
      // Glyph 0 is drawn for whatever the face lacks and so stands for no one character; it is
      // mapped to the replacement character.
      const char32_t character = g.glyph == 0 ? U'\uFFFD' : g.character;
      auto [entry, added] = font.glyphs.emplace(g.glyph, character);
      // Where characters share a glyph the smallest is kept, so the mapping does not depend on the
      // order of the marks.
      if (!added && character < entry->second) entry->second = character;
    }
    shown += ">] TJ";
    ops_ += fmt::format("BT /{} {} Tf {} {} ET\n", font.resource, t.size, matrix, shown);
  }

  FontUse& regular_;
  FontUse& bold_;
  std::string ops_;
  std::optional<Colour> fill_;
  std::optional<Colour> stroke_;
  std::string line_width_ = "1";
  std::string dash_ = "[] 0 d";
};

// ---- The file ----------------------------------------------------------------

class PdfFile {
 public:
  PdfFile() { out_ = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n"; }

  // Numbers run from 1 and are handed out ahead of the bodies, so that objects can refer to one
  // another. Each number reserved must get its object before finish, or the cross-reference table
  // has no true offset for it.
  int reserve() { return ++objects_; }

  void object(int number, const std::string& body) {
    if (offsets_.size() < static_cast<std::size_t>(number)) offsets_.resize(static_cast<std::size_t>(number), 0);
    // The offset has to be taken before the body is appended, as it is where the object begins.
    // Objects may be written in any order.
    offsets_[static_cast<std::size_t>(number) - 1] = out_.size();
    out_ += fmt::format("{} 0 obj\n{}\nendobj\n", number, body);
  }

  void stream(int number, const std::string& entries, const std::string& data) {
    const std::string packed = deflated(data);
    object(number, fmt::format("<< /Length {} /Filter /FlateDecode{} >>\nstream\n", packed.size(), entries) + packed +
                       "\nendstream");
  }

  std::string finish(int root, int info) {
    const std::size_t xref = out_.size();
    // Size counts the free object 0 too. Each entry is exactly 20 bytes, the blank before the line
    // feed included, since readers find entries by multiplying.
    out_ += fmt::format("xref\n0 {}\n0000000000 65535 f \n", offsets_.size() + 1);
    for (std::size_t offset : offsets_) out_ += fmt::format("{:010} 00000 n \n", offset);
    out_ += fmt::format("trailer\n<< /Size {} /Root {} 0 R /Info {} 0 R >>\nstartxref\n{}\n%%EOF\n",
                        offsets_.size() + 1, root, info, xref);
    return std::move(out_);
  }

 private:
  std::string out_;
  int objects_ = 0;
  std::vector<std::size_t> offsets_;
};

// The font objects of one face: Type 0 over a CID-keyed TrueType font.
void write_font(PdfFile& pdf, const FontUse& use, int first, std::string_view fallback_name) {
  const Face& face = *use.face;
  const int type0 = first, cid_font = first + 1, descriptor = first + 2, file = first + 3, to_unicode = first + 4;
  const int upm = face.units_per_em();
  const auto em = [&](int64_t units) { return scaled_round(units, 1000, upm); };
  const std::span<const unsigned char> bytes = face.file();
  const std::size_t start = static_cast<std::size_t>(face.info().fontstart);
  const auto head = truetype_table(bytes, start, "head");
  const auto os2 = truetype_table(bytes, start, "OS/2");
  const auto post = truetype_table(bytes, start, "post");

  std::vector<int> glyphs;
  for (const auto& [glyph, character] : use.glyphs) glyphs.push_back(glyph);
  const std::string subset = truetype_subset(bytes, start, glyphs);
  const std::string name = postscript_name(face, fallback_name);
  const std::string font_name = subset_tag(use, name) + "+" + name;

  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&face.info(), &ascent, &descent, &gap);
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  stbtt_GetFontBoundingBox(&face.info(), &x0, &y0, &x1, &y1);
  // Taken from the OS/2 table from its version 2 on, else from the top of the letter H, else left
  // at the ascent.
  int cap_height = ascent;
  if (u16(os2, 0) >= 2 && os2.size() >= 90) {
    cap_height = s16(os2, 88);
  } else {
    int hx0 = 0, hy0 = 0, hx1 = 0, hy1 = 0;
    if (stbtt_GetCodepointBox(&face.info(), 'H', &hx0, &hy0, &hx1, &hy1)) cap_height = hy1;
  }
  const int weight = os2.size() >= 6 ? static_cast<int>(u16(os2, 4)) : 400;
  // An estimate from the weight, as the tables read here hold no stem width: weight 400 gives 96,
  // 700 gives 169, and 50 or less gives 10.
  const int64_t stem = std::max<int64_t>(10, 10 + scaled_round(220, std::max(0, weight - 50), 900));
  const int family_class = os2.size() >= 32 ? static_cast<int>(u16(os2, 30) >> 8) : 0;
  const bool serif = family_class >= 1 && family_class <= 7 && family_class != 6;
  // The fixed pitch field is 32 bits wide, read here as two halves; any bit set means fixed pitch.
  const bool fixed_pitch = post.size() >= 16 && (u16(post, 12) != 0 || u16(post, 14) != 0);
  const bool italic = (u16(head, 44) & 0x2) != 0;
  // The 4 marks the font as symbolic and is set for each subset; the others are 1 for fixed pitch,
  // 2 for serif and 64 for italic.
  const int flags = (fixed_pitch ? 1 : 0) | (serif ? 2 : 0) | 4 | (italic ? 64 : 0);

  pdf.object(type0, fmt::format("<< /Type /Font /Subtype /Type0 /BaseFont /{} /Encoding /Identity-H "
                                "/DescendantFonts [{} 0 R] /ToUnicode {} 0 R >>",
                                font_name, cid_font, to_unicode));
  // With Identity-H and an Identity glyph map, the codes shown on the page are the glyph indices
  // themselves, so the subset has to answer to the face's original indices.
  pdf.object(cid_font, fmt::format("<< /Type /Font /Subtype /CIDFontType2 /BaseFont /{} "
                                   "/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> "
                                   "/FontDescriptor {} 0 R /W {} /CIDToGIDMap /Identity >>",
                                   font_name, descriptor, widths_array(use)));
  pdf.object(descriptor,
             fmt::format("<< /Type /FontDescriptor /FontName /{} /Flags {} /FontBBox [{} {} {} {}] /ItalicAngle 0 "
                         "/Ascent {} /Descent {} /CapHeight {} /StemV {} /FontFile2 {} 0 R >>",
                         font_name, flags, em(x0), em(y0), em(x1), em(y1), em(ascent), em(descent), em(cap_height),
                         stem, file));
  pdf.stream(file, fmt::format(" /Length1 {}", subset.size()), subset);
  pdf.stream(to_unicode, "", to_unicode_cmap(use));
}

}  // namespace

// Draws the whole page into memory before any object is written, because only drawing tells which
// glyphs each face needs; subsets, widths and character maps follow from that. Object numbers are
// reserved ahead, so the page can name fonts that are written last.
std::string figure_pdf(const Figure& figure, const FigureFonts& fonts) {
  if (!(figure.points_per_unit > 0) || !finite({figure.points_per_unit, figure.width * figure.points_per_unit,
                                                figure.height * figure.points_per_unit})) {
    throw std::invalid_argument(fmt::format("the figure's size must be finite and its scale a positive number of "
                                            "points a unit, not {} x {} at {}",
                                            figure.width, figure.height, figure.points_per_unit));
  }
  const Face regular_face(fonts.regular);
  const Face bold_face(fonts.bold);
  for (const Face* face : {&regular_face, &bold_face}) {
    // A face whose outlines are not in a glyf table, such as one with CFF outlines, cannot go into
    // the file as FontFile2.
    if (truetype_table(face->file(), static_cast<std::size_t>(face->info().fontstart), "glyf").empty()) {
      throw std::invalid_argument("the face is not a TrueType font");
    }
  }
  FontUse regular{&regular_face, "F1", {}};
  FontUse bold{&bold_face, "F2", {}};

  Page page(figure.height, figure.points_per_unit, regular, bold);
  for (const FigureMark& mark : figure.marks) page.draw(mark, 0, 0);
  for (const FigureGroup& group : figure.groups) {
    for (const FigureMark& mark : group.marks) page.draw(mark, group.left, group.top);
  }

  PdfFile pdf;
  const int catalog = pdf.reserve(), pages = pdf.reserve(), page_object = pdf.reserve(), contents = pdf.reserve(),
            info = pdf.reserve();
  std::string font_resources;
  std::vector<std::pair<const FontUse*, int>> used;
  for (const FontUse* use : {&regular, &bold}) {
    // A face that drew no glyph gets no objects. The others take five numbers each: 1 to 5 are
    // gone already, so F1 gets 6 to 10 and F2 11 to 15 when both are used.
    if (use->glyphs.empty()) continue;
    const int first = pdf.reserve();
    for (int k = 0; k < 4; ++k) pdf.reserve();
    used.emplace_back(use, first);
    font_resources += fmt::format(" /{} {} 0 R", use->resource, first);
  }
  const std::string resources = font_resources.empty() ? "<< >>" : "<< /Font <<" + font_resources + " >> >>";

  pdf.object(catalog, fmt::format("<< /Type /Catalog /Pages {} 0 R >>", pages));
  pdf.object(pages, fmt::format("<< /Type /Pages /Kids [{} 0 R] /Count 1 >>", page_object));
  pdf.object(page_object, fmt::format("<< /Type /Page /Parent {} 0 R /MediaBox [0 0 {} {}] /Resources {} "
                                      "/Contents {} 0 R >>",
                                      pages, number(figure.width * figure.points_per_unit),
                                      number(figure.height * figure.points_per_unit), resources, contents));
  pdf.stream(contents, "", page.operators());
  std::string info_entries;
  if (!figure.title.empty()) info_entries += "/Title " + text_string(regular_face, figure.title) + " ";
  pdf.object(info, fmt::format("<< {}/Producer {} >>", info_entries,
                               text_string(regular_face, fmt::format("kadris and veltor {}", version()))));
  // The names given here matter only for a face without a usable name of its own.
  for (const auto& [use, first] : used) write_font(pdf, *use, first, use == &regular ? "Sans" : "Sans-Bold");
  return pdf.finish(catalog, info);
}

}  // namespace formats
