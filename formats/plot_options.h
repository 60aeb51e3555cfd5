// What the user chooses of a picture: its title and caption, the lengths
// drawn, whether panels that show nothing are kept, what the members are
// called, and the figure's physical size and font size.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "formats/figure.h"

namespace formats {

struct PlotOptions {
  std::optional<std::string> title;   // --title; none: the command, file and run
  // --max-length: the lengths 1 to L only, counted (observed and random),
  // tabulated and drawn.
  std::optional<int32_t> max_length;
  // --all-panels: keep the panels where M = 0 and no random matrix held a
  // path (kadris-batch leaves them out by default and says which).
  bool all_panels = false;
  // --unit: what the N members of a group are called in the picture; none:
  // "individuals" for win counts and contest lists, "species" otherwise.
  std::optional<std::string> unit;
  // --no-title, --no-caption: leave out the heading, or the lines under it
  // that explain the marks (the figure's caption goes in the paper).
  bool no_title = false;
  bool no_caption = false;
  // --width: the figure's width in points, and the unit it was given in
  // (an SVG file states its size in that unit); the panels are laid out in
  // as many columns (up to three) as fit. None: three columns of the
  // default panel width.
  std::optional<double> width_points;
  LengthUnit width_unit = LengthUnit::millimetre;
  // --font-size: the size of the axes' numbers in points, the other text in
  // proportion. None: 8.25 pt (11 CSS pixels), or 7 pt with a width.
  std::optional<double> font_points;
};

// The bounds of a figure's size that every front end takes: at most 1 m
// wide, fonts of 4 to 24 points, a PNG at 36 to 2400 pixels an inch.
inline constexpr double kWidestPicturePoints = 1000 * points_per(LengthUnit::millimetre);
inline constexpr double kSmallestFontPoints = 4;
inline constexpr double kLargestFontPoints = 24;
inline constexpr int kLowestResolution = 36;
inline constexpr int kHighestResolution = 2400;

}  // namespace formats
