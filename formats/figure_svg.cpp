// Writing a figure as SVG text.
#include "formats/figure_svg.h"

#include <fmt/format.h>

#include <string_view>

#include "formats/svg_plot.h"

namespace formats {

namespace {

// Builds the whole SVG document in one string, in paint order: the white ground, the figure's own
// marks, then each group's marks inside a translated g, so later elements cover earlier ones.
// figure_svg drives this; write_marks visits each variant, and overload resolution picks the
// write_mark for its type. Coordinates keep exactly two decimals through number, while
// short_number trims sizes in a length unit and the x of upright text.
std::string number(double v) { return fmt::format("{:.2f}", v); }

// With two decimals at most, trailing zeros dropped: "16", "85", "63.5".
std::string short_number(double v) {
  // There is a point before the two decimals, so stripping zeros stops there and never eats into
  // the whole part: 100 goes "100.00", "100.", "100".
  std::string digits = number(v);
  while (digits.back() == '0') digits.pop_back();
  if (digits.back() == '.') digits.pop_back();
  // A small negative value such as -0.001 prints as "-0.00" and would otherwise end as "-0".
  return digits == "-0" ? "0" : digits;
}

std::string colour(Colour c) { return fmt::format("#{:02x}{:02x}{:02x}", c.red, c.green, c.blue); }

std::string_view anchor_name(TextAnchor anchor) {
  switch (anchor) {
    case TextAnchor::start: return "start";
    case TextAnchor::middle: return "middle";
    case TextAnchor::end: return "end";
  }
  return "start";
}

std::string_view unit_suffix(LengthUnit unit) {
  switch (unit) {
    case LengthUnit::pixel: return "";
    case LengthUnit::millimetre: return "mm";
    case LengthUnit::centimetre: return "cm";
    case LengthUnit::inch: return "in";
    case LengthUnit::point: return "pt";
  }
  return "";
}

void write_mark(std::string& svg, const FigureRect& r) {
  svg += fmt::format("<rect x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\" fill=\"{}\"/>\n", number(r.x), number(r.y),
                     number(r.width), number(r.height), colour(r.fill));
}

void write_mark(std::string& svg, const FigureLine& l) {
  // The stroke width is written unrounded, unlike the coordinates, so a width of 0.004 does not
  // turn into 0.00.
  svg += fmt::format("<line x1=\"{}\" y1=\"{}\" x2=\"{}\" y2=\"{}\" stroke=\"{}\" stroke-width=\"{}\"", number(l.x1),
                     number(l.y1), number(l.x2), number(l.y2), colour(l.stroke), l.width);
  // A dash_on of zero or less means a solid line, and the attribute is left out.
  if (l.dash_on > 0) svg += fmt::format(" stroke-dasharray=\"{} {}\"", l.dash_on, l.dash_off);
  svg += "/>\n";
}

void write_mark(std::string& svg, const FigureText& t) {
  // Upright text is turned about its own point, so that its anchor keeps
  // its meaning along the turned baseline.
  if (t.upright) {
    // The translation comes first, so the turn is about the text's own point; with y growing
    // downwards, -90 makes the text read from bottom to top.
    svg += fmt::format("<text transform=\"translate({},{}) rotate(-90)\"", short_number(t.x), number(t.y));
  } else {
    svg += fmt::format("<text x=\"{}\" y=\"{}\"", number(t.x), number(t.y));
  }
  svg += fmt::format(" text-anchor=\"{}\" font-size=\"{}\" fill=\"{}\"{}>{}</text>\n", anchor_name(t.anchor), t.size,
                     colour(t.fill), t.bold ? " font-weight=\"bold\"" : "", xml_escaped(t.content));
}

void write_marks(std::string& svg, const std::vector<FigureMark>& marks) {
  for (const FigureMark& mark : marks) {
    // Each type FigureMark can hold needs a write_mark that accepts it, or this call does not
    // compile.
    std::visit([&svg](const auto& m) { write_mark(svg, m); }, mark);
  }
}

}  // namespace

std::string figure_svg(const Figure& figure) {
  // In pixels the size is the drawing units' (scaled when a unit is not a
  // pixel); in a length unit it is stated in that unit, the view box still
  // in drawing units.
  std::string width;
  std::string height;
  if (figure.size_unit == LengthUnit::pixel) {
    const double scale = figure.points_per_unit / points_per(LengthUnit::pixel);
    width = number(figure.width * scale);
    height = number(figure.height * scale);
  } else {
    // From drawing units to points, then to the stated unit: 850 units of 0.72 points are 612
    // points, which at 72 points to the inch gives "8.5in".
    const double scale = figure.points_per_unit / points_per(figure.size_unit);
    width = short_number(figure.width * scale) + std::string(unit_suffix(figure.size_unit));
    height = short_number(figure.height * scale) + std::string(unit_suffix(figure.size_unit));
  }
  std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  svg += fmt::format(
      "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"{}\" height=\"{}\" "
      "viewBox=\"0 0 {} {}\" font-family=\"sans-serif\">\n",
      width, height, number(figure.width), number(figure.height));
  svg += fmt::format("<title>{}</title>\n", xml_escaped(figure.title));
  svg += fmt::format("<rect x=\"0\" y=\"0\" width=\"{}\" height=\"{}\" fill=\"#ffffff\"/>\n", number(figure.width),
                     number(figure.height));
  write_marks(svg, figure.marks);
  for (const FigureGroup& group : figure.groups) {
    // Marks in a group are placed relative to its left and top, so only this translation moves
    // them.
    svg += fmt::format("<g transform=\"translate({},{})\">\n", number(group.left), number(group.top));
    write_marks(svg, group.marks);
    svg += "</g>\n";
  }
  svg += "</svg>\n";
  return svg;
}

}  // namespace formats
