// A figure as a self-contained SVG file: on a white ground, its marks as
// rect, line and text elements with presentation attributes in the generic
// sans-serif family, each group a translated g, and its size in pixels or
// in the length unit it was given in (the view box in drawing units).
#pragma once

#include <string>

#include "formats/figure.h"

namespace formats {

std::string figure_svg(const Figure& figure);

}  // namespace formats
