// Drawing a figure into an RGB image on white and writing it as a PNG.
//
// Every edge is placed on a grid of 1/256 pixel in whole numbers, so that
// the coverage of rectangles and lines is integer arithmetic (the crossing of
// a slanted edge with a scan line is one IEEE product and quotient, then
// rounded to the grid). Glyphs are the face's outlines filled by the glyph rasteriser, whose
// single-precision arithmetic is plain IEEE and so the same everywhere. The
// image writer's compression is integer code; the image carries its
// resolution (pHYs) and nothing else that could differ between runs.
#include "formats/figure_png.h"

#include <fmt/format.h>
#include <stb/stb_image_write.h>
#include <stb/stb_truetype.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <new>
#include <stdexcept>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "formats/glyph_run.h"

namespace formats {
namespace {

// Grid steps per pixel for the edges of rectangles and lines.
constexpr int64_t kGrid = 256;
// Scan lines per pixel row for slanted shapes.
constexpr int64_t kScanLines = 16;
// Larger type than this (in pixels an em) is left undrawn: the rasteriser's
// integer boxes would overflow, and no image is that tall.
constexpr double kLargestEm = 1 << 20;
// The widest (and tallest) image: the image writer sums a row's bytes in an
// int when it chooses the row's filter.
constexpr double kMostPngSide = 1 << 22;
// A dashed line with more dashes than this is drawn solid.
constexpr double kMostDashes = 1 << 20;

// A pixel coordinate on the grid, rounded to the nearest step; far values
// (and what is not a number) are held well within a 64-bit integer.
int64_t on_grid(double pixels) {
  const double steps = std::floor(pixels * kGrid + 0.5);
  if (!(steps == steps)) return 0;
  constexpr double kFar = static_cast<double>(int64_t{1} << 40);
  return static_cast<int64_t>(std::clamp(steps, -kFar, kFar));
}

int64_t floor_div(int64_t a, int64_t b) {
  const int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

class Canvas {
 public:
  Canvas(int width, int height)
      : width_(width), height_(height), pixels_(static_cast<std::size_t>(width) * height * 3, 255) {}

  int width() const { return width_; }
  int height() const { return height_; }
  const unsigned char* data() const { return pixels_.data(); }

  // Lays `colour` over the pixel with `coverage` (0 to 255).
  void blend(int x, int y, Colour colour, unsigned coverage) {
    if (coverage == 0) return;
    unsigned char* p = &pixels_[(static_cast<std::size_t>(y) * width_ + x) * 3];
    const unsigned keep = 255 - coverage;
    p[0] = static_cast<unsigned char>((p[0] * keep + colour.red * coverage + 127) / 255);
    p[1] = static_cast<unsigned char>((p[1] * keep + colour.green * coverage + 127) / 255);
    p[2] = static_cast<unsigned char>((p[2] * keep + colour.blue * coverage + 127) / 255);
  }

 private:
  int width_;
  int height_;
  std::vector<unsigned char> pixels_;
};

// The rectangle [x0, x1) x [y0, y1) in grid steps, each pixel covered by the
// exact area it shares with it.
void fill_rect(Canvas& canvas, int64_t x0, int64_t y0, int64_t x1, int64_t y1, Colour colour) {
  x0 = std::max<int64_t>(x0, 0);
  y0 = std::max<int64_t>(y0, 0);
  x1 = std::min<int64_t>(x1, canvas.width() * kGrid);
  y1 = std::min<int64_t>(y1, canvas.height() * kGrid);
  if (x1 <= x0 || y1 <= y0) return;
  const auto share = [](int64_t lo, int64_t hi, int64_t pixel) {
    return std::min(hi, (pixel + 1) * kGrid) - std::max(lo, pixel * kGrid);
  };
  const int64_t first_column = x0 / kGrid;
  const int64_t last_column = (x1 - 1) / kGrid;
  for (int64_t row = y0 / kGrid; row <= (y1 - 1) / kGrid; ++row) {
    const int64_t height = share(y0, y1, row);
    for (int64_t column = first_column; column <= last_column; ++column) {
      const int64_t area = height * share(x0, x1, column);  // of kGrid * kGrid
      canvas.blend(static_cast<int>(column), static_cast<int>(row), colour,
                   static_cast<unsigned>((area * 255 + kGrid * kGrid / 2) / (kGrid * kGrid)));
    }
  }
}

struct GridPoint {
  int64_t x = 0;
  int64_t y = 0;
};

// A convex polygon in grid steps: on each of kScanLines lines through a pixel
// row, the exact span the polygon covers there, summed per pixel.
void fill_convex(Canvas& canvas, const std::array<GridPoint, 4>& corners, Colour colour) {
  int64_t top = corners[0].y, bottom = corners[0].y, left = corners[0].x, right = corners[0].x;
  for (const GridPoint& p : corners) {
    top = std::min(top, p.y);
    bottom = std::max(bottom, p.y);
    left = std::min(left, p.x);
    right = std::max(right, p.x);
  }
  const int64_t first_row = std::max<int64_t>(floor_div(top, kGrid), 0);
  const int64_t last_row = std::min<int64_t>(floor_div(bottom, kGrid), canvas.height() - 1);
  const int64_t first_column = std::max<int64_t>(floor_div(left, kGrid), 0);
  const int64_t last_column = std::min<int64_t>(floor_div(right, kGrid), canvas.width() - 1);
  if (first_row > last_row || first_column > last_column) return;
  std::vector<int64_t> covered(static_cast<std::size_t>(last_column - first_column + 1));
  constexpr int64_t kStep = kGrid / kScanLines;
  for (int64_t row = first_row; row <= last_row; ++row) {
    std::fill(covered.begin(), covered.end(), 0);
    for (int64_t line = 0; line < kScanLines; ++line) {
      const int64_t y = row * kGrid + line * kStep + kStep / 2;
      if (y < top || y > bottom) continue;
      int64_t from = INT64_MAX, to = INT64_MIN;
      for (std::size_t k = 0; k < corners.size(); ++k) {
        const GridPoint& a = corners[k];
        const GridPoint& b = corners[(k + 1) % corners.size()];
        if (y < std::min(a.y, b.y) || y > std::max(a.y, b.y)) continue;
        int64_t x = a.x;
        if (a.y != b.y) {
          const double along = static_cast<double>(y - a.y) * static_cast<double>(b.x - a.x) /
                               static_cast<double>(b.y - a.y);
          x = a.x + static_cast<int64_t>(std::floor(along + 0.5));
          from = std::min(from, x);
          to = std::max(to, x);
        } else {
          from = std::min({from, a.x, b.x});
          to = std::max({to, a.x, b.x});
        }
      }
      from = std::max(from, first_column * kGrid);
      to = std::min(to, (last_column + 1) * kGrid);
      for (int64_t column = from / kGrid; from < to && column <= (to - 1) / kGrid; ++column) {
        covered[static_cast<std::size_t>(column - first_column)] +=
            std::min(to, (column + 1) * kGrid) - std::max(from, column * kGrid);
      }
    }
    for (int64_t column = first_column; column <= last_column; ++column) {
      const int64_t sum = covered[static_cast<std::size_t>(column - first_column)];  // of kGrid * kScanLines
      canvas.blend(static_cast<int>(column), static_cast<int>(row), colour,
                   static_cast<unsigned>((sum * 255 + kGrid * kScanLines / 2) / (kGrid * kScanLines)));
    }
  }
}

// Where a figure's coordinates fall in pixels.
struct Placement {
  double left = 0;
  double top = 0;
  double scale = 1;  // pixels a drawing unit
  double x(double at) const { return (left + at) * scale; }
  double y(double at) const { return (top + at) * scale; }
};

void draw(Canvas& canvas, const FigureRect& rect, const Placement& place) {
  if (!(rect.width > 0 && rect.height > 0)) return;
  fill_rect(canvas, on_grid(place.x(rect.x)), on_grid(place.y(rect.y)), on_grid(place.x(rect.x + rect.width)),
            on_grid(place.y(rect.y + rect.height)), rect.fill);
}

// The piece of `line` from `from` to `to` units along it.
void draw_piece(Canvas& canvas, const FigureLine& line, const Placement& place, double length, double from,
                double to) {
  const double dx = line.x2 - line.x1;
  const double dy = line.y2 - line.y1;
  const double half = line.width / 2;
  if (dy == 0 || dx == 0) {
    // Level or plumb: a rectangle.
    const double a = dy == 0 ? line.x1 + (dx > 0 ? from : -from) : line.y1 + (dy > 0 ? from : -from);
    const double b = dy == 0 ? line.x1 + (dx > 0 ? to : -to) : line.y1 + (dy > 0 ? to : -to);
    const double lo = std::min(a, b), hi = std::max(a, b);
    if (dy == 0) {
      fill_rect(canvas, on_grid(place.x(lo)), on_grid(place.y(line.y1 - half)), on_grid(place.x(hi)),
                on_grid(place.y(line.y1 + half)), line.stroke);
    } else {
      fill_rect(canvas, on_grid(place.x(line.x1 - half)), on_grid(place.y(lo)), on_grid(place.x(line.x1 + half)),
                on_grid(place.y(hi)), line.stroke);
    }
    return;
  }
  const double ux = dx / length, uy = dy / length;  // along
  const double nx = -uy * half, ny = ux * half;     // across, half the width
  const double ax = line.x1 + ux * from, ay = line.y1 + uy * from;
  const double bx = line.x1 + ux * to, by = line.y1 + uy * to;
  const auto corner = [&](double x, double y) { return GridPoint{on_grid(place.x(x)), on_grid(place.y(y))}; };
  fill_convex(canvas, {corner(ax + nx, ay + ny), corner(bx + nx, by + ny), corner(bx - nx, by - ny),
                       corner(ax - nx, ay - ny)},
              line.stroke);
}

void draw(Canvas& canvas, const FigureLine& line, const Placement& place) {
  const double dx = line.x2 - line.x1;
  const double dy = line.y2 - line.y1;
  const double length = std::sqrt(dx * dx + dy * dy);
  if (!(line.width > 0) || !(length > 0) || !std::isfinite(length)) return;
  const double period = line.dash_on + line.dash_off;
  if (!(line.dash_on > 0 && line.dash_off > 0) || length / period > kMostDashes) {
    draw_piece(canvas, line, place, length, 0, length);
    return;
  }
  for (double from = 0; from < length; from += period) {
    draw_piece(canvas, line, place, length, from, std::min(from + line.dash_on, length));
  }
}

struct Faces {
  Face regular;
  Face bold;
};

// A line of text drawn along `u` with rows `v` below its baseline, both in
// whole pixels: the canvas's x and y for level text; for upright text,
// turned a quarter turn anticlockwise, pixel (u, v) is the canvas's
// (baseline + v, -u - 1), so that u grows upwards.
class TextCoverage {
 public:
  TextCoverage(const Canvas& canvas, bool upright, int64_t baseline) : upright_(upright), baseline_(baseline) {
    // The part of the run's plane that falls on the canvas.
    if (upright) {
      u0_ = -static_cast<int64_t>(canvas.height());
      u1_ = 0;
      v0_ = -baseline;
      v1_ = canvas.width() - baseline;
    } else {
      u0_ = 0;
      u1_ = canvas.width();
      v0_ = -baseline;
      v1_ = canvas.height() - baseline;
    }
  }

  // Narrows the plane to the union of the boxes given (before allocate()).
  void include(int64_t u0, int64_t v0, int64_t u1, int64_t v1) {
    box_u0_ = std::min(box_u0_, u0);
    box_v0_ = std::min(box_v0_, v0);
    box_u1_ = std::max(box_u1_, u1);
    box_v1_ = std::max(box_v1_, v1);
  }

  void allocate() {
    u0_ = std::max(u0_, box_u0_);
    v0_ = std::max(v0_, box_v0_);
    u1_ = std::min(u1_, box_u1_);
    v1_ = std::min(v1_, box_v1_);
    if (u1_ > u0_ && v1_ > v0_) coverage_.assign(static_cast<std::size_t>((u1_ - u0_) * (v1_ - v0_)), 0);
  }

  // The glyph whose pen stands at `pen` (shifted right by `shift` pixels),
  // its box [u0, u1) x [v0, v1) from the pen, filled where it is on the canvas.
  void add(const Face& face, int glyph, float scale, int64_t pen, float shift, int u0, int v0, int u1, int v1) {
    const int64_t from_u = std::max(u0_, pen + u0), to_u = std::min(u1_, pen + u1);
    const int64_t from_v = std::max(v0_, int64_t{v0}), to_v = std::min(v1_, int64_t{v1});
    if (from_u >= to_u || from_v >= to_v) return;
    stbtt_vertex* raw = nullptr;
    const int count = stbtt_GetGlyphShape(&face.info(), glyph, &raw);
    const auto release = [&face](stbtt_vertex* v) { stbtt_FreeShape(&face.info(), v); };
    const std::unique_ptr<stbtt_vertex, decltype(release)> vertices(raw, release);
    if (count <= 0) return;
    const int width = static_cast<int>(to_u - from_u);
    const int height = static_cast<int>(to_v - from_v);
    glyph_.assign(static_cast<std::size_t>(width) * height, 0);
    stbtt__bitmap bitmap{width, height, width, glyph_.data()};
    stbtt_Rasterize(&bitmap, 0.35f, vertices.get(), count, scale, scale, shift, 0, static_cast<int>(from_u - pen),
                    static_cast<int>(from_v), 1, face.info().userdata);
    for (int row = 0; row < height; ++row) {
      unsigned char* out = &coverage_[static_cast<std::size_t>((from_v + row - v0_) * (u1_ - u0_) + (from_u - u0_))];
      const unsigned char* in = &glyph_[static_cast<std::size_t>(row) * width];
      for (int k = 0; k < width; ++k) out[k] = static_cast<unsigned char>(std::min(255, out[k] + in[k]));
    }
  }

  void paint(Canvas& canvas, Colour colour) const {
    if (coverage_.empty()) return;
    for (int64_t v = v0_; v < v1_; ++v) {
      for (int64_t u = u0_; u < u1_; ++u) {
        const unsigned c = coverage_[static_cast<std::size_t>((v - v0_) * (u1_ - u0_) + (u - u0_))];
        if (upright_) {
          canvas.blend(static_cast<int>(baseline_ + v), static_cast<int>(-u - 1), colour, c);
        } else {
          canvas.blend(static_cast<int>(u), static_cast<int>(baseline_ + v), colour, c);
        }
      }
    }
  }

 private:
  bool upright_;
  int64_t baseline_;
  int64_t u0_ = 0, v0_ = 0, u1_ = 0, v1_ = 0;
  int64_t box_u0_ = INT64_MAX, box_v0_ = INT64_MAX, box_u1_ = INT64_MIN, box_v1_ = INT64_MIN;
  std::vector<unsigned char> coverage_;
  std::vector<unsigned char> glyph_;
};

int64_t whole_pixels(double pixels) {
  constexpr double kFar = static_cast<double>(int64_t{1} << 40);
  const double p = std::floor(pixels);
  return p == p ? static_cast<int64_t>(std::clamp(p, -kFar, kFar)) : 0;
}

void draw(Canvas& canvas, const FigureText& text, const Placement& place, const Faces& faces) {
  const double em = text.size * place.scale;
  if (!(em > 0 && em <= kLargestEm)) return;
  const Face& face = text.bold ? faces.bold : faces.regular;
  const GlyphRun run = glyph_run(face, text.content);
  if (run.glyphs.empty()) return;
  const float scale = stbtt_ScaleForMappingEmToPixels(&face.info(), static_cast<float>(em));
  const double x = place.x(text.x), y = place.y(text.y);
  if (!std::isfinite(x) || !std::isfinite(y)) return;
  const double anchor = text.anchor == TextAnchor::start    ? 0
                        : text.anchor == TextAnchor::middle ? static_cast<double>(run.advance) / 2
                                                            : static_cast<double>(run.advance);
  // The pens from the anchor's whole pixel, so that text moved by whole
  // pixels (or turned upright) falls on the same fractions of a pixel.
  const double along = text.upright ? -y : x;
  const double whole = std::floor(along);
  const double start = (along - whole) - anchor * scale;
  // The baseline on a pixel edge, so that turning upright text is exact.
  TextCoverage coverage(canvas, text.upright, whole_pixels((text.upright ? x : y) + 0.5));

  struct Placed {
    int glyph;
    int64_t pen;
    float shift;
    int u0, v0, u1, v1;
  };
  std::vector<Placed> placed;
  for (const PlacedGlyph& g : run.glyphs) {
    const double pen = start + static_cast<double>(g.x) * scale;
    const double pen_pixel = std::floor(pen);
    Placed p{g.glyph, whole_pixels(whole + pen_pixel), static_cast<float>(pen - pen_pixel), 0, 0, 0, 0};
    stbtt_GetGlyphBitmapBoxSubpixel(&face.info(), g.glyph, scale, scale, p.shift, 0, &p.u0, &p.v0, &p.u1, &p.v1);
    if (p.u1 <= p.u0 || p.v1 <= p.v0) continue;
    coverage.include(p.pen + p.u0, p.v0, p.pen + p.u1, p.v1);
    placed.push_back(p);
  }
  if (placed.empty()) return;
  coverage.allocate();
  for (const Placed& p : placed) coverage.add(face, p.glyph, scale, p.pen, p.shift, p.u0, p.v0, p.u1, p.v1);
  coverage.paint(canvas, text.fill);
}

void draw_marks(Canvas& canvas, const std::vector<FigureMark>& marks, const Placement& place, const Faces& faces) {
  for (const FigureMark& mark : marks) {
    std::visit(
        [&](const auto& shape) {
          if constexpr (std::is_same_v<std::decay_t<decltype(shape)>, FigureText>) {
            draw(canvas, shape, place, faces);
          } else {
            draw(canvas, shape, place);
          }
        },
        mark);
  }
}

uint32_t crc32(std::string_view bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  for (const char c : bytes) {
    crc ^= static_cast<unsigned char>(c);
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return crc ^ 0xFFFFFFFFu;
}

void append_big_endian(std::string& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

// The physical resolution as a PNG chunk: pixels a metre, both ways.
std::string resolution_chunk(double pixels_per_inch) {
  const double per_metre = std::floor(pixels_per_inch / 0.0254 + 0.5);
  const auto value = static_cast<uint32_t>(std::min(per_metre, 2147483647.0));  // PNG's largest
  std::string body = "pHYs";
  append_big_endian(body, value);
  append_big_endian(body, value);
  body.push_back('\x01');  // the unit is the metre
  std::string chunk;
  append_big_endian(chunk, 9);
  chunk += body;
  append_big_endian(chunk, crc32(body));
  return chunk;
}

std::string encode(const Canvas& canvas, double pixels_per_inch) {
  std::string png;
  const auto sink = [](void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
  };
  if (stbi_write_png_to_func(sink, &png, canvas.width(), canvas.height(), 3, canvas.data(), canvas.width() * 3) == 0) {
    throw std::bad_alloc();
  }
  // The signature (8 bytes), then IHDR: length, type, 13 bytes, CRC.
  constexpr std::size_t kAfterHeader = 8 + 4 + 4 + 13 + 4;
  if (png.size() < kAfterHeader || png.compare(12, 4, "IHDR") != 0) {
    throw std::logic_error("the image writer gave no PNG header");
  }
  png.insert(kAfterHeader, resolution_chunk(pixels_per_inch));
  return png;
}

}  // namespace

std::string figure_png(const Figure& figure, const FigureFonts& fonts, double pixels_per_inch) {
  if (!(pixels_per_inch > 0) || !std::isfinite(pixels_per_inch)) {
    throw std::invalid_argument(
        fmt::format("the resolution must be a positive number of pixels an inch, not {}", pixels_per_inch));
  }
  const Faces faces{Face(fonts.regular), Face(fonts.bold)};
  const double scale = figure.points_per_unit * pixels_per_inch / 72;
  if (!(scale > 0) || !std::isfinite(scale)) {
    throw std::invalid_argument(
        fmt::format("the figure's scale must be a positive number of points a unit, not {}", figure.points_per_unit));
  }
  const double width = std::max(1.0, std::round(figure.width * scale));
  const double height = std::max(1.0, std::round(figure.height * scale));
  if (!(width * height <= kMostPngPixels && width <= kMostPngSide && height <= kMostPngSide)) {
    throw std::invalid_argument(fmt::format(
        "a PNG of {:.0f} x {:.0f} pixels at {} pixels an inch is larger than an image may be ({:.0f} pixels, "
        "{:.0f} on a side): choose a lower resolution or a smaller width",
        width, height, pixels_per_inch, kMostPngPixels, kMostPngSide));
  }
  Canvas canvas(static_cast<int>(width), static_cast<int>(height));
  draw_marks(canvas, figure.marks, Placement{0, 0, scale}, faces);
  for (const FigureGroup& group : figure.groups) {
    draw_marks(canvas, group.marks, Placement{group.left, group.top, scale}, faces);
  }
  return encode(canvas, pixels_per_inch);
}

}  // namespace formats
