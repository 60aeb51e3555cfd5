// The SVG form of a figure: every kind of mark as its element, groups as
// translated g elements, text escaped, and the size in pixels or in the
// length unit the figure was given in.
#include "formats/figure_svg.h"

#include <gtest/gtest.h>

#include <string>

namespace formats {
namespace {

// Equal channels print as #333333, the fill expected of every text mark in the body below.
constexpr Colour kInk{0x33, 0x33, 0x33};

// Builds the figure that the first two tests share. Its numbers and strings are chosen for the
// edges of the writer: characters that XML reserves, decimals that must be rounded, dashed and
// solid lines, upright and turned text. A changed value here must be matched in kBody.
Figure small_figure() {
  Figure figure;
  figure.width = 200;
  figure.height = 100.5;
  figure.title = "Loops & <more>";
  figure.marks.emplace_back(FigureText{16, 34, TextAnchor::start, 18, true, false, kInk, "A \"title\""});
  // The double nearest to 1.005 lies slightly below it, so two decimals give 1.00 and not 1.01.
  figure.marks.emplace_back(FigureRect{1.005, 2, 3.25, 0.6, Colour{0x4e, 0x79, 0xa7}});
  // 50.125 is exact in binary and thus a true tie; the expected translate(16.00,50.12) rounds it
  // to the even digit.
  FigureGroup group{16, 50.125, {}};
  group.marks.emplace_back(FigureLine{0, 1, 2, 3, Colour{0xdd, 0xdd, 0xdd}, 1, 0, 0});
  // The last two numbers become stroke-dasharray "4 3"; the line before has 0 and 0 there and gets
  // no such attribute.
  group.marks.emplace_back(FigureLine{5, 6, 5, 90, Colour{0xb0, 0x2a, 0x2c}, 1.5, 4, 3});
  group.marks.emplace_back(FigureText{16, 72, TextAnchor::middle, 12, false, true, kInk, "probability"});
  // The line feed is expected as the four visible characters \x0A, not as a line break in the
  // element.
  group.marks.emplace_back(FigureText{190, 20, TextAnchor::end, 11, false, false, kInk, "M = 2\n"});
  figure.groups.push_back(std::move(group));
  return figure;
}

// Everything after the opening svg tag. It is in drawing units, so it stays the same whatever unit
// the size is written in.
constexpr const char* kBody =
    "<title>Loops &amp; &lt;more&gt;</title>\n"
    "<rect x=\"0\" y=\"0\" width=\"200.00\" height=\"100.50\" fill=\"#ffffff\"/>\n"
    "<text x=\"16.00\" y=\"34.00\" text-anchor=\"start\" font-size=\"18\" fill=\"#333333\" "
    "font-weight=\"bold\">A &quot;title&quot;</text>\n"
    "<rect x=\"1.00\" y=\"2.00\" width=\"3.25\" height=\"0.60\" fill=\"#4e79a7\"/>\n"
    "<g transform=\"translate(16.00,50.12)\">\n"
    "<line x1=\"0.00\" y1=\"1.00\" x2=\"2.00\" y2=\"3.00\" stroke=\"#dddddd\" stroke-width=\"1\"/>\n"
    "<line x1=\"5.00\" y1=\"6.00\" x2=\"5.00\" y2=\"90.00\" stroke=\"#b02a2c\" stroke-width=\"1.5\" "
    "stroke-dasharray=\"4 3\"/>\n"
    "<text transform=\"translate(16,72.00) rotate(-90)\" text-anchor=\"middle\" font-size=\"12\" "
    "fill=\"#333333\">probability</text>\n"
    "<text x=\"190.00\" y=\"20.00\" text-anchor=\"end\" font-size=\"11\" fill=\"#333333\">M = 2\\x0A</text>\n"
    "</g>\n"
    "</svg>\n";

TEST(FigureSvg, EveryMarkAsItsElementInPixels) {
  EXPECT_EQ(figure_svg(small_figure()),
            std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                        "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"200.00\" "
                        "height=\"100.50\" viewBox=\"0 0 200.00 100.50\" font-family=\"sans-serif\">\n") +
                kBody);
}

TEST(FigureSvg, TheSizeInTheUnitGivenTheViewBoxInDrawingUnits) {
  const struct {
    // The size is drawing units times this, divided by the points in the unit. For inches 200 *
    // 0.36 = 72 points, which is 1in, and 100.5 * 0.36 = 36.18 points, which is 0.5025 and prints
    // as 0.5in. Units with a suffix drop trailing zeros; pixels keep two decimals.
    double points_per_unit;
    LengthUnit unit;
    const char* size;
  } cases[] = {
      {0.75, LengthUnit::pixel, "width=\"200.00\" height=\"100.50\""},
      {1.5, LengthUnit::pixel, "width=\"400.00\" height=\"201.00\""},  // pixels of 1/96 inch
      {72 / 25.4 * 0.425, LengthUnit::millimetre, "width=\"85mm\" height=\"42.71mm\""},
      {72 / 2.54 * 0.05, LengthUnit::centimetre, "width=\"10cm\" height=\"5.03cm\""},
      {0.36, LengthUnit::inch, "width=\"1in\" height=\"0.5in\""},
      {7.0 / 11, LengthUnit::point, "width=\"127.27pt\" height=\"63.95pt\""},
  };
  for (const auto& c : cases) {
    Figure figure = small_figure();
    figure.points_per_unit = c.points_per_unit;
    figure.size_unit = c.unit;
    EXPECT_EQ(figure_svg(figure),
              std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" ") +
                  c.size + " viewBox=\"0 0 200.00 100.50\" font-family=\"sans-serif\">\n" + kBody)
        << c.size;
  }
}

// With no marks, groups or title set, the title element and the white rectangle are still written.
TEST(FigureSvg, AnEmptyFigureIsAWhiteGround) {
  Figure figure;
  figure.width = 10;
  figure.height = 20;
  EXPECT_EQ(figure_svg(figure),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"10.00\" height=\"20.00\" "
            "viewBox=\"0 0 10.00 20.00\" font-family=\"sans-serif\">\n"
            "<title></title>\n"
            "<rect x=\"0\" y=\"0\" width=\"10.00\" height=\"20.00\" fill=\"#ffffff\"/>\n"
            "</svg>\n");
}

}  // namespace
}  // namespace formats
