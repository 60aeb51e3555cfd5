// A drawn figure as a list of marks (rectangles, lines and text) in drawing
// units, with the physical size it is meant to have. The pictures build one
// Figure; each file form (SVG, PNG, PDF) is a writer of it, so that every
// form draws the same marks at the same places.
//
// Coordinates: x to the right, y downwards, from the figure's top left
// corner; a group's marks are relative to the group's top left corner.
// Sizes (font sizes, line widths) are in drawing units too. A figure is
// `points_per_unit` points (1/72 inch) per drawing unit: 0.75 by default,
// so that one unit is one CSS pixel (1/96 inch).
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace formats {

struct Colour {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  friend bool operator==(const Colour&, const Colour&) = default;
};

// A filled rectangle.
struct FigureRect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  Colour fill;
};

// A straight line of `width` with butt ends; dashed when `dash_on` > 0:
// dashes of dash_on units with gaps of dash_off units, from (x1, y1).
struct FigureLine {
  double x1 = 0;
  double y1 = 0;
  double x2 = 0;
  double y2 = 0;
  Colour stroke;
  double width = 1;
  double dash_on = 0;
  double dash_off = 0;
};

enum class TextAnchor { start, middle, end };

// One line of text in the sans-serif face (bold or regular), its baseline
// through (x, y), `anchor` saying whether (x, y) is where the text starts,
// its middle or where it ends. `upright` text reads from bottom to top: it
// is turned a quarter turn anticlockwise about (x, y). The content is UTF-8
// as the picture was given it; writers make it printable and escape it for
// their form.
struct FigureText {
  double x = 0;
  double y = 0;
  TextAnchor anchor = TextAnchor::start;
  int size = 12;
  bool bold = false;
  bool upright = false;
  Colour fill;
  std::string content;
};

using FigureMark = std::variant<FigureRect, FigureLine, FigureText>;

// Marks placed together at (left, top): one panel of a picture.
struct FigureGroup {
  double left = 0;
  double top = 0;
  std::vector<FigureMark> marks;
};

// How the figure states its size in an SVG file: as pixels (the drawing
// units) or as a length in millimetres, centimetres, inches or points.
enum class LengthUnit { pixel, millimetre, centimetre, inch, point };

struct Figure {
  double width = 0;   // drawing units
  double height = 0;  // drawing units
  double points_per_unit = 0.75;
  LengthUnit size_unit = LengthUnit::pixel;
  std::string title;  // the figure's name for readers of the file (SVG title, PDF title)
  std::vector<FigureMark> marks;    // drawn first, in order
  std::vector<FigureGroup> groups;  // then each group's marks, in order
};

// Points in one of a LengthUnit.
constexpr double points_per(LengthUnit unit) {
  switch (unit) {
    case LengthUnit::pixel: return 0.75;
    case LengthUnit::millimetre: return 72 / 25.4;
    case LengthUnit::centimetre: return 720 / 25.4;
    case LengthUnit::inch: return 72;
    case LengthUnit::point: return 1;
  }
  return 1;
}

}  // namespace formats
