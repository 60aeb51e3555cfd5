// Cutting a TrueType face down to some glyphs: the glyphs kept (with the
// components of the composite ones) keep their outlines and indices, the
// others become empty, and the file is written again with a valid table
// directory and checksums. Every read is checked against the file's end.
#include "formats/font_subset.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace formats {
namespace {

[[noreturn]] void malformed(const char* what) {
  throw std::invalid_argument(std::string("the face is not a usable TrueType font: ") + what);
}

uint32_t read_u16(std::span<const unsigned char> data, std::size_t at) {
  if (at + 2 > data.size()) malformed("a table ends early");
  return (static_cast<uint32_t>(data[at]) << 8) | data[at + 1];
}

uint32_t read_u32(std::span<const unsigned char> data, std::size_t at) {
  return (read_u16(data, at) << 16) | read_u16(data, at + 2);
}

void put_u16(std::string& out, std::size_t at, uint32_t value) {
  out[at] = static_cast<char>((value >> 8) & 0xFF);
  out[at + 1] = static_cast<char>(value & 0xFF);
}

void put_u32(std::string& out, std::size_t at, uint32_t value) {
  put_u16(out, at, value >> 16);
  put_u16(out, at + 2, value & 0xFFFF);
}

void append_u16(std::string& out, uint32_t value) {
  out.append(2, '\0');
  put_u16(out, out.size() - 2, value);
}

void append_u32(std::string& out, uint32_t value) {
  out.append(4, '\0');
  put_u32(out, out.size() - 4, value);
}

std::string copy_of(std::span<const unsigned char> data) { return std::string(data.begin(), data.end()); }

// The sum of the big-endian 32-bit words of `data`, zeros after its end.
uint32_t checksum(std::string_view data) {
  uint32_t sum = 0;
  for (std::size_t at = 0; at < data.size(); at += 4) {
    uint32_t word = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      word = (word << 8) | (at + k < data.size() ? static_cast<unsigned char>(data[at + k]) : 0u);
    }
    sum += word;
  }
  return sum;
}

struct Glyphs {
  std::span<const unsigned char> glyf;
  std::vector<uint32_t> offsets;  // one more than there are glyphs

  std::size_t count() const { return offsets.size() - 1; }
  std::span<const unsigned char> outline(std::size_t glyph) const {
    return glyf.subspan(offsets[glyph], offsets[glyph + 1] - offsets[glyph]);
  }
};

Glyphs glyphs_of(std::span<const unsigned char> glyf, std::span<const unsigned char> loca, std::size_t count,
                 bool long_offsets) {
  Glyphs glyphs{glyf, {}};
  glyphs.offsets.reserve(count + 1);
  for (std::size_t g = 0; g <= count; ++g) {
    const uint32_t offset = long_offsets ? read_u32(loca, 4 * g) : 2 * read_u16(loca, 2 * g);
    if (offset > glyf.size() || (!glyphs.offsets.empty() && offset < glyphs.offsets.back())) {
      malformed("the glyph offsets are out of order");
    }
    glyphs.offsets.push_back(offset);
  }
  return glyphs;
}

// The glyphs a composite glyph is made of (none for a simple glyph).
std::vector<uint32_t> components_of(std::span<const unsigned char> outline) {
  std::vector<uint32_t> components;
  if (outline.size() < 10 || (read_u16(outline, 0) & 0x8000) == 0) return components;
  constexpr uint32_t kWordArguments = 0x0001, kScale = 0x0008, kMoreComponents = 0x0020, kXYScale = 0x0040,
                     kTwoByTwo = 0x0080;
  std::size_t at = 10;
  for (;;) {
    const uint32_t flags = read_u16(outline, at);
    components.push_back(read_u16(outline, at + 2));
    at += 4 + ((flags & kWordArguments) ? 4 : 2);
    if (flags & kScale) at += 2;
    else if (flags & kXYScale) at += 4;
    else if (flags & kTwoByTwo) at += 8;
    if ((flags & kMoreComponents) == 0) break;
  }
  return components;
}

}  // namespace

std::span<const unsigned char> truetype_table(std::span<const unsigned char> file, std::size_t offset,
                                              const char* tag) {
  const uint32_t version = read_u32(file, offset);
  if (version != 0x00010000 && version != 0x74727565) malformed("no TrueType outlines");  // 1.0 or 'true'
  const uint32_t tables = read_u16(file, offset + 4);
  for (uint32_t t = 0; t < tables; ++t) {
    const std::size_t entry = offset + 12 + 16 * static_cast<std::size_t>(t);
    if (entry + 16 > file.size()) malformed("the table directory ends early");
    if (std::memcmp(file.data() + entry, tag, 4) != 0) continue;
    const std::size_t at = read_u32(file, entry + 8);
    const std::size_t length = read_u32(file, entry + 12);
    if (at > file.size() || length > file.size() - at) malformed("a table lies outside the file");
    return file.subspan(at, length);
  }
  return {};
}

std::string truetype_subset(std::span<const unsigned char> file, std::size_t offset, const std::vector<int>& glyphs) {
  const auto table = [&](const char* tag) { return truetype_table(file, offset, tag); };
  const auto head = table("head"), hhea = table("hhea"), maxp = table("maxp"), hmtx = table("hmtx"),
             loca = table("loca"), glyf = table("glyf");
  if (head.size() < 54 || hhea.size() < 36 || maxp.size() < 6 || loca.empty() || glyf.empty() || hmtx.empty()) {
    malformed("a table of the outlines is missing");
  }
  const std::size_t count = read_u16(maxp, 4);
  const Glyphs outlines = glyphs_of(glyf, loca, count, read_u16(head, 50) != 0);

  // The glyphs kept: those asked for, glyph 0, and their components, deep.
  std::vector<bool> kept(count, false);
  std::vector<uint32_t> pending{0};
  for (int g : glyphs) {
    if (g < 0 || static_cast<std::size_t>(g) >= count) malformed("a glyph is not in the font");
    pending.push_back(static_cast<uint32_t>(g));
  }
  while (!pending.empty()) {
    const uint32_t g = pending.back();
    pending.pop_back();
    if (g >= count) malformed("a composite glyph names a glyph not in the font");
    if (kept[g]) continue;
    kept[g] = true;
    for (uint32_t c : components_of(outlines.outline(g))) pending.push_back(c);
  }
  std::size_t last = count;
  while (last > 0 && !kept[last - 1]) --last;
  const std::size_t new_count = last;

  // The outlines, each kept one padded to whole words, and their offsets.
  std::string new_glyf;
  std::string new_loca;
  for (std::size_t g = 0; g < new_count; ++g) {
    append_u32(new_loca, static_cast<uint32_t>(new_glyf.size()));
    if (!kept[g]) continue;
    new_glyf += copy_of(outlines.outline(g));
    new_glyf.append((4 - new_glyf.size() % 4) % 4, '\0');
  }
  append_u32(new_loca, static_cast<uint32_t>(new_glyf.size()));

  // The metrics of the glyphs left are the first bytes of the old table,
  // zero for the glyphs emptied (but for the last full entry, whose advance
  // the glyphs after it share).
  const std::size_t metrics = std::min<std::size_t>(read_u16(hhea, 34), new_count);
  if (metrics == 0) malformed("the horizontal metrics are missing");
  const std::size_t metrics_size = 4 * metrics + 2 * (new_count - metrics);
  if (metrics_size > hmtx.size()) malformed("the horizontal metrics end early");
  std::string new_hmtx = copy_of(hmtx.first(metrics_size));
  for (std::size_t g = 0; g < new_count; ++g) {
    if (kept[g]) continue;
    if (g < metrics && (g + 1 < metrics || metrics == new_count)) put_u32(new_hmtx, 4 * g, 0);
    if (g >= metrics) put_u16(new_hmtx, 4 * metrics + 2 * (g - metrics), 0);
  }
  std::string new_hhea = copy_of(hhea);
  put_u16(new_hhea, 34, static_cast<uint32_t>(metrics));
  std::string new_maxp = copy_of(maxp);
  put_u16(new_maxp, 4, static_cast<uint32_t>(new_count));
  std::string new_head = copy_of(head);
  put_u32(new_head, 8, 0);   // the file's checksum adjustment, set at the end
  put_u16(new_head, 50, 1);  // long glyph offsets

  // In the order of their tags, as the directory lists them.
  std::vector<std::pair<std::array<char, 4>, std::string>> tables;
  const auto add = [&](const char* tag, std::string data) {
    std::array<char, 4> name{};
    std::memcpy(name.data(), tag, 4);
    tables.emplace_back(name, std::move(data));
  };
  // A character map that maps nothing (the glyphs are asked for by their
  // indices), so that any reader of fonts takes the file.
  std::string cmap;
  for (uint32_t value : {0u, 1u, 3u, 1u}) append_u16(cmap, value);  // version, one map: Windows Unicode BMP
  append_u32(cmap, 12);
  for (uint32_t value : {4u, 24u, 0u, 2u, 2u, 0u, 0u, 0xFFFFu, 0u, 0xFFFFu, 1u, 0u}) append_u16(cmap, value);
  add("cmap", std::move(cmap));
  for (const char* hinting : {"cvt ", "fpgm", "prep"}) {
    const auto data = table(hinting);
    if (!data.empty()) add(hinting, copy_of(data));
  }
  add("glyf", std::move(new_glyf));
  add("head", std::move(new_head));
  add("hhea", std::move(new_hhea));
  add("hmtx", std::move(new_hmtx));
  add("loca", std::move(new_loca));
  add("maxp", std::move(new_maxp));
  std::sort(tables.begin(), tables.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

  const uint32_t n = static_cast<uint32_t>(tables.size());
  uint32_t power = 1, log2 = 0;
  while (power * 2 <= n) {
    power *= 2;
    ++log2;
  }
  std::string out;
  append_u32(out, 0x00010000);
  append_u16(out, n);
  append_u16(out, power * 16);
  append_u16(out, log2);
  append_u16(out, n * 16 - power * 16);
  std::size_t at = 12 + 16 * static_cast<std::size_t>(n);
  std::size_t head_at = 0;
  for (const auto& [tag, data] : tables) {
    out.append(tag.data(), 4);
    append_u32(out, checksum(data));
    append_u32(out, static_cast<uint32_t>(at));
    append_u32(out, static_cast<uint32_t>(data.size()));
    if (std::memcmp(tag.data(), "head", 4) == 0) head_at = at;
    at += (data.size() + 3) / 4 * 4;
  }
  for (const auto& [tag, data] : tables) {
    out += data;
    out.append((4 - data.size() % 4) % 4, '\0');
  }
  put_u32(out, head_at + 8, 0xB1B0AFBAu - checksum(out));
  return out;
}

}  // namespace formats
