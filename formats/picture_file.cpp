// The picture's file forms and the writer of each.
#include "formats/picture_file.h"

#include <algorithm>
#include <array>
#include <string>

#include "formats/figure_pdf.h"
#include "formats/figure_png.h"
#include "formats/figure_svg.h"

namespace formats {

namespace {

constexpr std::array kFormats{PictureFormat::svg, PictureFormat::png, PictureFormat::pdf};

}  // namespace

std::string_view picture_format_name(PictureFormat format) {
  switch (format) {
    case PictureFormat::svg: return "svg";
    case PictureFormat::png: return "png";
    case PictureFormat::pdf: return "pdf";
  }
  return "svg";
}

std::optional<PictureFormat> picture_format_named(std::string_view name) {
  for (PictureFormat format : kFormats) {
    if (name == picture_format_name(format)) return format;
  }
  return std::nullopt;
}

std::optional<PictureFormat> picture_format_of_path(std::string_view path) {
  // The extension is what follows the last dot of the last name in the
  // path (either slash ends a folder's name on Windows).
  const std::size_t name = path.find_last_of("/\\");
  const std::string_view base = name == std::string_view::npos ? path : path.substr(name + 1);
  const std::size_t dot = base.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  std::string extension(base.substr(dot + 1));
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  return picture_format_named(extension);
}

std::string picture_file(const Figure& figure, PictureFormat format, const FigureFonts& fonts,
                         double pixels_per_inch) {
  switch (format) {
    case PictureFormat::png: return figure_png(figure, fonts, pixels_per_inch);
    case PictureFormat::pdf: return figure_pdf(figure, fonts);
    case PictureFormat::svg: break;
  }
  return figure_svg(figure);
}

}  // namespace formats
