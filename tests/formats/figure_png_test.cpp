/*
 * Draws small figures to PNG with figure_png, decodes them again with stb_image and compares
 * pixels with values worked out by hand. Most tests go through draw, which joins the two steps,
 * and those interested in a whole shape reduce the image to its Ink. The tests of resolution and
 * of equal bytes look at the encoded file itself, and the last one looks at the message of the
 * exception. Coordinates are picked so that edges fall on whole pixels or on known fractions,
 * which is why many comparisons can be exact.
 */
#include "formats/figure_png.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "batch/embedded_fonts.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace formats {
namespace {

constexpr Colour kBlack{0, 0, 0};
constexpr Colour kWhite{255, 255, 255};

struct Image {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgb;
  // Three bytes a pixel, row after row from the top. Neither coordinate is checked, so callers
  // have to stay inside the image.
  Colour at(int x, int y) const {
    const unsigned char* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
    return {p[0], p[1], p[2]};
  }
  // Taken from the red channel alone, which is enough for black ink on white: 0 is bare page and
  // 255 full ink. For coloured marks it is only a rough measure.
  int darkness(int x, int y) const { return 255 - at(x, y).red; }
};

Image decode(const std::string& png) {
  Image image;
  int channels = 0;
  unsigned char* pixels = stbi_load_from_memory(reinterpret_cast<const unsigned char*>(png.data()),
                                                static_cast<int>(png.size()), &image.width, &image.height, &channels, 3);
  // Thrown rather than recorded, since there is no image to return; the exception fails the
  // calling test.
  if (pixels == nullptr) throw std::runtime_error("not a PNG");
  // The decoder converts to three channels as asked but reports the number in the file, so this
  // shows that the PNG itself has no alpha channel.
  EXPECT_EQ(channels, 3);
  image.rgb.assign(pixels, pixels + static_cast<std::size_t>(image.width) * image.height * 3);
  stbi_image_free(pixels);
  return image;
}

// At 96 pixels an inch and 0.75 points a unit, one unit is one pixel.
Image draw(const Figure& figure, double ppi = 96) { return decode(figure_png(figure, batch::embedded_fonts(), ppi)); }

Figure blank(double width, double height) {
  Figure figure;
  figure.width = width;
  figure.height = height;
  return figure;
}

// The box of the pixels that are not white, and their summed darkness.
struct Ink {
  // Both corners start beyond reach, so the first inked pixel sets all four sides. On a blank
  // image right stays below left and total stays 0.
  int left = std::numeric_limits<int>::max();
  int top = std::numeric_limits<int>::max();
  int right = -1;
  int bottom = -1;
  long total = 0;
};

Ink ink_of(const Image& image) {
  Ink ink;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      // An exact comparison: the faintest partly covered pixel counts, so the box takes in the
      // softened edges of a shape.
      if (image.at(x, y) == kWhite) continue;
      ink.left = std::min(ink.left, x);
      ink.right = std::max(ink.right, x);
      ink.top = std::min(ink.top, y);
      ink.bottom = std::max(ink.bottom, y);
      ink.total += image.darkness(x, y);
    }
  }
  return ink;
}

// Upright comes before bold in the parameters, the reverse of the order of the fields they fill.
// The word is all capitals without descenders, so its lowest ink marks the baseline.
FigureText text_at(double x, double y, TextAnchor anchor, bool upright = false, bool bold = false) {
  return FigureText{x, y, anchor, 12, bold, upright, kBlack, "HAMMER"};
}

TEST(FigurePng, SizeFollowsResolutionAndScale) {
  struct Case {
    double width, height, points_per_unit, ppi;
    int pixels_wide, pixels_high;
  };
  // Pixels are units times points per unit times pixels an inch over 72, rounded: 100 * 0.75 * 300
  // / 72 is 312.5 and becomes 313. The last figure would round to nothing, and is given one pixel
  // a side instead.
  const Case cases[] = {
      {100, 50, 0.75, 96, 100, 50},
      {100, 50, 0.75, 300, 313, 156},               // 312.5 and 156.25 rounded to the nearest
      {85, 20, points_per(LengthUnit::millimetre), 300, 1004, 236},  // 85 mm at 300 an inch
      {0.1, 0.1, 0.75, 96, 1, 1},
  };
  for (const Case& c : cases) {
    Figure figure = blank(c.width, c.height);
    figure.points_per_unit = c.points_per_unit;
    const Image image = draw(figure, c.ppi);
    EXPECT_EQ(image.width, c.pixels_wide) << c.width << " at " << c.ppi;
    EXPECT_EQ(image.height, c.pixels_high) << c.height << " at " << c.ppi;
    EXPECT_EQ(image.at(0, 0), kWhite);
  }
}

TEST(FigurePng, RectanglesCoverPixelsByArea) {
  const Colour fill{200, 30, 90};
  Figure figure = blank(40, 20);
  // Spans x from 10 to 20.5, so column 20 is half covered and comes out midway between black and
  // white, at about 127.5.
  figure.marks.push_back(FigureRect{10, 5, 10.5, 8, kBlack});
  figure.marks.push_back(FigureRect{30.25, 5, 0.25, 8, kBlack});  // a quarter of a pixel wide
  // A group's marks sit at its corner: this one covers x 10 to 20.5 too.
  figure.groups.push_back(FigureGroup{5, 14, {FigureRect{5, 0, 10.5, 4, fill}}});
  const Image image = draw(figure);
  EXPECT_EQ(image.at(15, 8), kBlack);
  EXPECT_EQ(image.at(10, 5), kBlack);
  EXPECT_EQ(image.at(9, 8), kWhite);
  EXPECT_EQ(image.at(21, 8), kWhite);
  EXPECT_EQ(image.at(15, 4), kWhite);
  EXPECT_NEAR(image.at(20, 8).red, 127.5, 1);
  // The strip lies wholly inside column 30, from 30.25 to 30.5. A quarter black leaves three
  // quarters of white, about 191.
  EXPECT_NEAR(image.at(30, 8).red, 255 * 0.75, 1);
  EXPECT_EQ(image.at(29, 8), kWhite);
  EXPECT_EQ(image.at(31, 8), kWhite);
  EXPECT_EQ(image.at(15, 15), fill);
  EXPECT_EQ(image.at(9, 15), kWhite);
  // Half covered by the coloured fill, so every channel is mixed with the white page separately:
  // 227.5, 142.5 and 172.5, within one step for rounding.
  const Colour edge = image.at(20, 15);
  EXPECT_NEAR(edge.red, (255 + 200) / 2.0, 1);
  EXPECT_NEAR(edge.green, (255 + 30) / 2.0, 1);
  EXPECT_NEAR(edge.blue, (255 + 90) / 2.0, 1);
}

TEST(FigurePng, TextSitsOnItsBaselineByItsAnchor) {
  struct Case {
    TextAnchor anchor;
    std::function<void(const Ink&)> check;
  };
  // The slack allows for the blank margin that a letter carries at its sides. The middle adds 1
  // because right is the index of a pixel, whose far edge lies one further on.
  const Case cases[] = {
      {TextAnchor::start, [](const Ink& ink) { EXPECT_GE(ink.left, 100); EXPECT_LE(ink.left, 102); }},
      {TextAnchor::middle, [](const Ink& ink) { EXPECT_NEAR((ink.left + ink.right + 1) / 2.0, 100, 1.5); }},
      {TextAnchor::end, [](const Ink& ink) { EXPECT_LE(ink.right, 100); EXPECT_GE(ink.right, 97); }},
  };
  for (const Case& c : cases) {
    Figure figure = blank(200, 40);
    figure.marks.push_back(text_at(100, 30, c.anchor));
    const Ink ink = ink_of(draw(figure));
    c.check(ink);
    EXPECT_GT(ink.right - ink.left, 40);  // six capitals at 12 units
    EXPECT_EQ(ink.bottom, 29);            // no descender: the ink stops at the baseline
    EXPECT_NEAR(ink.top, 30 - 0.73 * 12, 1);
  }
}

TEST(FigurePng, UprightTextIsLevelTextTurnedAQuarterTurn) {
  Figure level = blank(200, 40);
  level.marks.push_back(text_at(20.25, 30, TextAnchor::start));
  Figure upright = blank(40, 200);
  // The start lies 20.25 up from the bottom edge, as the level text starts 20.25 in from the left:
  // 200 - 20.25 is 179.75. With another fraction the softened edges would differ and the exact
  // comparison below would fail.
  upright.marks.push_back(text_at(30, 179.75, TextAnchor::start, true));
  const Image across = draw(level);
  const Image up = draw(upright);
  const Ink ink = ink_of(up);
  EXPECT_GT(ink.bottom - ink.top, 3 * (ink.right - ink.left));
  EXPECT_LT(ink.top, 179.75 - 40);
  EXPECT_LE(ink.bottom, 179);
  EXPECT_LE(ink.right, 29);  // the letters' feet on the line x = 30, their tops to the left
  // The glyphs fall on the same fractions of a pixel along the line, so that
  // level pixel (20 + a, 30 + b) is upright pixel (30 + b, 179 - a).
  for (int a = -20; a < 150; ++a) {
    for (int b = -25; b < 10; ++b) {
      ASSERT_EQ(across.at(20 + a, 30 + b), up.at(30 + b, 179 - a)) << a << ", " << b;
    }
  }
}

TEST(FigurePng, BoldInksMoreThanRegular) {
  Figure regular = blank(200, 40);
  regular.marks.push_back(text_at(10, 30, TextAnchor::start));
  Figure bold = blank(200, 40);
  bold.marks.push_back(text_at(10, 30, TextAnchor::start, false, true));
  // Asks for over a quarter more ink, so a bold flag that was ignored, giving equal sums, cannot
  // pass.
  EXPECT_GT(ink_of(draw(bold)).total, ink_of(draw(regular)).total * 5 / 4);
}

TEST(FigurePng, DashesAndGapsHaveThePatternsLengths) {
  // Four units on, two off, from the first end, at whole pixels.
  struct Case {
    FigureLine line;
    bool level;
  };
  // A line one unit thick at 10.5 fills row 10 exactly, with no grey on either side. The second
  // case runs from right to left, so its pattern must begin at x = 40 and not at the left end.
  const Case cases[] = {
      {{10, 10.5, 40, 10.5, kBlack, 1, 4, 2}, true},
      {{40, 10.5, 10, 10.5, kBlack, 1, 4, 2}, true},
      {{20.5, 5, 20.5, 35, kBlack, 1, 4, 2}, false},
  };
  for (const Case& c : cases) {
    Figure figure = blank(50, 50);
    figure.marks.push_back(c.line);
    const Image image = draw(figure);
    const double from = c.level ? c.line.x1 : c.line.y1;
    const double to = c.level ? c.line.x2 : c.line.y2;
    for (int at = 0; at < 50; ++at) {
      // Distance from the line's first end to the middle of this pixel. Going from 40 to 10, pixel
      // 39 lies 0.5 along and is in a dash, while pixel 35 lies 4.5 along and is in the gap
      // between 4 and 6.
      const double along = (to > from ? at + 0.5 - from : from - at - 0.5);
      const bool dash = along > 0 && along < 30 && std::fmod(along, 6) < 4;
      const Colour seen = c.level ? image.at(at, 10) : image.at(20, at);
      EXPECT_EQ(seen, dash ? kBlack : kWhite) << c.line.x1 << "," << c.line.y1 << " at " << at;
    }
    EXPECT_EQ(ink_of(image).total, 20 * 255);  // five dashes of four pixels, one pixel thick
  }
}

TEST(FigurePng, SlantedLinesCoverTheirArea) {
  // From (10, 10) to (50, 40): 50 units long, 2 wide.
  for (const double on : {0.0, 5.0}) {
    Figure figure = blank(60, 50);
    figure.marks.push_back(FigureLine{10, 10, 50, 40, kBlack, 2, on, on});
    const Image image = draw(figure);
    // The line goes 40 across and 30 down, which makes it 50 long, and at a width of 2 it covers
    // 100 pixels. Dash lengths of 0 mean a solid line.
    const double area = on > 0 ? 50 : 100;  // dashes 5 on, 5 off: half the line
    EXPECT_NEAR(ink_of(image).total / 255.0, area, area * 0.02) << on;
    EXPECT_LT(image.at(12, 11).red, 20) << on;  // inside the first dash
    if (on > 0) {
      // The middle of pixel (15, 14) is about 7.1 along the line, in the gap from 5 to 10; that of
      // (12, 11) is about 2.9 along, in the first dash.
      EXPECT_EQ(image.at(15, 14), kWhite);  // inside the first gap
    } else {
      EXPECT_LT(image.at(15, 14).red, 20);
    }
    EXPECT_EQ(image.at(30, 35), kWhite);
  }
}

TEST(FigurePng, CarriesItsResolution) {
  struct Case {
    double ppi;
    std::array<unsigned char, 21> chunk;  // length, pHYs, pixels a metre twice, metre, CRC
  };
  // Inches become metres by dividing by 0.0254: 300 gives 11811, which is 0x2e23, and 96 gives
  // 3779.5, rounded to 3780 or 0x0ec4.
  const Case cases[] = {
      {300, {0x00, 0x00, 0x00, 0x09, 0x70, 0x48, 0x59, 0x73, 0x00, 0x00, 0x2e, 0x23, 0x00, 0x00, 0x2e, 0x23, 0x01,
             0x78, 0xa5, 0x3f, 0x76}},
      {96, {0x00, 0x00, 0x00, 0x09, 0x70, 0x48, 0x59, 0x73, 0x00, 0x00, 0x0e, 0xc4, 0x00, 0x00, 0x0e, 0xc4, 0x01,
            0x95, 0x2b, 0x0e, 0x1b}},
  };
  for (const Case& c : cases) {
    const std::string png = figure_png(blank(10, 10), batch::embedded_fonts(), c.ppi);
    // A PNG opens with 8 bytes of signature and an IHDR chunk of 25, so the next chunk starts at
    // 33. The one expected there has 9 bytes of data, and 21 with its length, type and checksum.
    ASSERT_GT(png.size(), 33u + 21u);
    EXPECT_EQ(png.substr(12, 4), "IHDR");
    EXPECT_EQ(png.substr(33, 21), std::string(c.chunk.begin(), c.chunk.end())) << c.ppi;
    EXPECT_EQ(png.find("tIME"), std::string::npos);
  }
}

TEST(FigurePng, SameFigureSameBytes) {
  Figure figure = blank(120, 80);
  figure.marks.push_back(FigureRect{3.3, 4.7, 50.1, 20.2, Colour{10, 120, 200}});
  figure.groups.push_back(FigureGroup{
      10.5, 30.25,
      {FigureLine{0, 0, 90, 40, kBlack, 1.5, 3, 2}, text_at(40.4, 20.6, TextAnchor::middle, false, true),
       text_at(5, 45, TextAnchor::end, true)}});
  const std::string first = figure_png(figure, batch::embedded_fonts(), 300);
  EXPECT_EQ(first, figure_png(figure, batch::embedded_fonts(), 300));
  EXPECT_NE(first, figure_png(figure, batch::embedded_fonts(), 301));
  // Two blank images would also be equal, so this makes sure that something was drawn.
  EXPECT_GT(ink_of(decode(first)).total, 0);
}

TEST(FigurePng, RefusesWhatItCannotDraw) {
  const std::array<unsigned char, 16> junk{'n', 'o', 't', ' ', 'a', ' ', 'f', 'o', 'n', 't'};
  const FigureFonts fonts = batch::embedded_fonts();
  struct Case {
    Figure figure;
    FigureFonts fonts;
    double ppi;
    // Only a part of the message, so the wording around it may change.
    std::string says;
  };
  // The limits on area and on side are tried apart: 20000 x 10000 has too many pixels on sides
  // that are allowed, while 5000000 x 1 is small in area but too long. At 96 * 11 the figure of
  // 1052 by 900 becomes 11572 x 9900, about 114 million pixels, over the limit only because of its
  // resolution.
  const Case cases[] = {
      {blank(10, 10), {junk, fonts.bold}, 96, "not a TrueType font"},
      {blank(10, 10), {fonts.regular, junk}, 96, "not a TrueType font"},
      {blank(20000, 10000), fonts, 96, "20000 x 10000 pixels at 96 pixels an inch is larger than an image may be "
                                       "(100000000 pixels, 4194304 on a side)"},
      {blank(5e6, 1), fonts, 96, "5000000 x 1 pixels"},
      {blank(1052, 900), fonts, 96 * 11, "choose a lower resolution or a smaller width"},
      {blank(10, 10), fonts, 0, "positive number of pixels an inch, not 0"},
      {blank(10, 10), fonts, -300, "not -300"},
      {blank(10, 10), fonts, std::numeric_limits<double>::quiet_NaN(), "positive number"},
      {blank(10, 10), fonts, std::numeric_limits<double>::infinity(), "positive number"},
  };
  for (const Case& c : cases) {
    try {
      figure_png(c.figure, c.fonts, c.ppi);
      // Reached only when nothing was thrown. An exception of another type is not caught below and
      // fails the test as well.
      ADD_FAILURE() << "drew " << c.says;
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace formats
