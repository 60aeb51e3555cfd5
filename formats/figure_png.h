// A figure as a PNG image: its marks drawn with anti-aliased edges on white
// at `pixels_per_inch`, the text in the given faces. The same figure, faces
// and resolution give the same bytes on every platform.
#pragma once

#include <string>

#include "formats/figure.h"
#include "formats/figure_fonts.h"

namespace formats {

// Throws std::invalid_argument when a face is not a TrueType font or the
// image would exceed kMostPngPixels.
std::string figure_png(const Figure& figure, const FigureFonts& fonts, double pixels_per_inch);

// The largest image drawn: 100 million pixels (a 1052 x 900 unit figure at
// 2400 pixels an inch is about 30 million).
inline constexpr double kMostPngPixels = 1e8;

}  // namespace formats
