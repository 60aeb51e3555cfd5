// Writing a batch command's picture in its form.
#include "batch/picture_output.h"

#include <fmt/format.h>

#include <cmath>

#include "batch/embedded_fonts.h"
#include "batch/failures.h"
#include "formats/figure_png.h"
#include "formats/picture_file.h"

namespace batch {

namespace {

// The pixels along a length of `units` at `ppi`, rounded up.
double pixels_along(const formats::Figure& figure, double units, double ppi) {
  return std::ceil(units * figure.points_per_unit / 72 * ppi);
}

}  // namespace

std::string picture_bytes(const formats::Figure& figure, const PictureForm& form, const std::string& path) {
  if (form.format == formats::PictureFormat::png) {
    const double ppi = form.pixels_per_inch;
    const double width = pixels_along(figure, figure.width, ppi);
    const double height = pixels_along(figure, figure.height, ppi);
    if (width * height > formats::kMostPngPixels) {
      // The resolution at which it would fit, in whole pixels an inch.
      const double fitting = std::floor(ppi * std::sqrt(formats::kMostPngPixels / (width * height)));
      throw RunFailure(fmt::format("--plot {}: at {:g} pixels an inch the picture would be {:.0f} x {:.0f} pixels, "
                                   "more than the {:.0f} a PNG may have; expected --resolution {:.0f} or lower, or a "
                                   "smaller --width",
                                   path, ppi, width, height, formats::kMostPngPixels, fitting));
    }
  }
  return formats::picture_file(figure, form.format, embedded_fonts(), form.pixels_per_inch);
}

}  // namespace batch
