// A figure as a one-page vector PDF of its physical size: the marks as
// paths, the text in the given faces, embedded (only the glyphs used) so
// that the file prints and passes a publisher's checks as it is. Nothing in
// the file depends on the time or the machine.
#pragma once

#include <string>

#include "formats/figure.h"
#include "formats/figure_fonts.h"

namespace formats {

// Throws std::invalid_argument when a face is not a TrueType font.
std::string figure_pdf(const Figure& figure, const FigureFonts& fonts);

}  // namespace formats
