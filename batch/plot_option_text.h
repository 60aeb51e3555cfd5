// The picture options of the batch commands' command lines: --title,
// --max-length, --all-panels, --unit, --plot-format, --width, --font-size,
// --no-title, --no-caption and --resolution, read as text and then checked.
#pragma once

#include <string>

#include "formats/picture_file.h"
#include "formats/plot_options.h"

namespace CLI {
class App;
class Option;
}  // namespace CLI

namespace batch {

// The picture options as typed, checked by resolve_plot_options and
// resolve_picture_form.
struct PlotOptionText {
  std::string title;
  std::string max_length;
  bool all_panels = false;
  std::string unit;
  std::string plot_format;
  std::string width;
  std::string font_size;
  bool no_title = false;
  bool no_caption = false;
  std::string resolution;
  const CLI::Option* title_option = nullptr;
  const CLI::Option* unit_option = nullptr;
  const CLI::Option* plot_format_option = nullptr;
  const CLI::Option* width_option = nullptr;
  const CLI::Option* font_size_option = nullptr;
  const CLI::Option* resolution_option = nullptr;
};

// Adds the picture options.
void add_plot_options(CLI::App& app, PlotOptionText& text);

// Throws UsageError naming the option (a --width too narrow for the font
// size included).
formats::PlotOptions resolve_plot_options(const PlotOptionText& text);

// The file form of the pictures and the resolution of a PNG.
struct PictureForm {
  formats::PictureFormat format = formats::PictureFormat::svg;
  double pixels_per_inch = formats::kDefaultPixelsPerInch;
};

// --plot-format, else what the extension of `file` says (.svg, .png or
// .pdf in any case; empty `file`: a folder of pictures), else SVG; and
// --resolution, for PNG only. Throws UsageError for a value that does not
// read and, when a picture is `drawn`, when --plot-format and the extension
// say different forms or --resolution is given for another form than PNG.
PictureForm resolve_picture_form(const PlotOptionText& text, const std::string& file, bool drawn);

}  // namespace batch
