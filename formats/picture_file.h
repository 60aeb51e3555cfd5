// The file forms of a picture (SVG, PNG, PDF) and the writing of a figure
// in one of them, for every front end.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "formats/figure.h"
#include "formats/figure_fonts.h"

namespace formats {

enum class PictureFormat { svg, png, pdf };

// "svg", "png", "pdf".
std::string_view picture_format_name(PictureFormat format);
// The format of that name (lower case), if any.
std::optional<PictureFormat> picture_format_named(std::string_view name);
// The format a file name's extension (".svg", ".png", ".pdf", any case)
// says, if any.
std::optional<PictureFormat> picture_format_of_path(std::string_view path);

inline constexpr double kDefaultPixelsPerInch = 300;

// The figure in that form; `fonts` serve PNG and PDF only.
std::string picture_file(const Figure& figure, PictureFormat format, const FigureFonts& fonts,
                         double pixels_per_inch = kDefaultPixelsPerInch);

}  // namespace formats
