// Reading the picture options of the batch commands.
#include "batch/plot_option_text.h"

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include "batch/failures.h"
#include "core/competition_table.h"
#include "formats/number_options.h"
#include "formats/svg_plot.h"

namespace batch {

namespace {

// Declares the picture options on a CLI11 app and turns what was typed into checked settings.
// add_plot_options binds the options to the fields of a PlotOptionText, the parser fills them, and
// the two resolve functions read them after the parse. The stored option pointers tell an option
// typed with an empty value from one left out, and a null pointer counts as left out. Combinations
// that contradict each other are refused with a UsageError before a picture is made.
bool given(const CLI::Option* option) { return option != nullptr && option->count() > 0; }

// Shifts by the distance between the two cases, which holds for the letters a to z only: 'p' (112)
// becomes 'P' (80), but a digit or a capital would turn into some other character.
std::string upper_case(std::string_view name) {
  std::string upper(name);
  for (char& c : upper) c = static_cast<char>(c - 'a' + 'A');
  return upper;
}

}  // namespace

// The app keeps references to the fields of `text`, and `text` keeps pointers to options that the
// app owns. So `text` must stay in place until the parse is over, and the app must live until the
// resolve functions have run.
void add_plot_options(CLI::App& app, PlotOptionText& text) {
  text.title_option = app.add_option("--title", text.title, "the title of the picture (default: the run)")
                          ->type_name("TEXT");
  app.add_option("--max-length", text.max_length,
                 "count, tabulate and draw the lengths 1 to L only (observed and random)")
      ->type_name("L");
  app.add_flag("--all-panels", text.all_panels, "also draw the lengths that no matrix, observed or random, has");
  text.unit_option = app.add_option("--unit", text.unit,
                 "what the picture calls the members of a group: individuals or species (default: individuals for "
                 "counts and contests, species for 0/1 matrices and random matrices)")
      ->type_name("UNIT");
  text.plot_format_option =
      app.add_option("--plot-format", text.plot_format,
                     "the picture's form: svg, png or pdf (default: by the --plot file's extension, else svg)")
          ->type_name("FORM");
  text.width_option =
      app.add_option("--width", text.width,
                     "the picture's width with its unit, as 85mm, 8.5cm, 3.5in or 240pt: the panels fill it in up to "
                     "three columns (default: up to three columns of 340 pixels)")
          ->type_name("LENGTH");
  // The limits shown in the help are the constants that resolve_plot_options checks against, so a
  // changed limit shows up in both.
  text.font_size_option =
      app.add_option("--font-size", text.font_size,
                     fmt::format("the size of the axes' numbers in points, {:g} to {:g}, the other text in proportion "
                                 "(default {:g}, or {:g} with --width)",
                                 formats::kSmallestFontPoints, formats::kLargestFontPoints, formats::kDefaultFontPoints,
                                 formats::kFontPointsWithWidth))
          ->type_name("PT");
  app.add_flag("--no-title", text.no_title, "leave out the picture's title");
  app.add_flag("--no-caption", text.no_caption, "leave out the lines under the title that explain the marks");
  text.resolution_option =
      app.add_option("--resolution", text.resolution,
                     fmt::format("the pixels an inch of a PNG picture, {} to {} (default {:g})", formats::kLowestResolution,
                                 formats::kHighestResolution, formats::kDefaultPixelsPerInch))
          ->type_name("PPI");
}

formats::PlotOptions resolve_plot_options(const PlotOptionText& text) {
  formats::PlotOptions options;
  // Asks the count, not the text: --title "" sets an empty title, while leaving the option out
  // keeps the title unset.
  if (text.title_option != nullptr && text.title_option->count() > 0) options.title = text.title;
  if (!text.max_length.empty()) {
    options.max_length =
        static_cast<int32_t>(formats::read_whole_number(text.max_length, 1, core::kMostSpecies - 1, "--max-length"));
  }
  options.all_panels = text.all_panels;
  // An empty text is skipped only when the option was not typed, so --unit "" is refused like any
  // other wrong word.
  if (!text.unit.empty() || (text.unit_option != nullptr && text.unit_option->count() > 0)) {
    if (text.unit != "individuals" && text.unit != "species") {
      throw UsageError("--unit: expected individuals or species, found \"" + text.unit + "\"");
    }
    options.unit = text.unit;
  }
  // Tests the resolved title, so it has to come after the title is set; an empty --title ""
  // clashes with --no-title as well.
  if (text.no_title && options.title) {
    throw UsageError("--no-title: expected either --title or --no-title, not both");
  }
  options.no_title = text.no_title;
  options.no_caption = text.no_caption;
  if (given(text.font_size_option)) {
    options.font_points =
        formats::read_points(text.font_size, formats::kSmallestFontPoints, formats::kLargestFontPoints, "--font-size");
  }
  if (given(text.width_option)) {
    const formats::Length width = formats::read_length(text.width, formats::kWidestPicturePoints, "--width");
    options.width_points = width.points;
    options.width_unit = width.unit;
    // The width is judged against the font size too, so font_points must already be set when this
    // runs.
    formats::check_figure_width(options, "--width");
  }
  return options;
}

PictureForm resolve_picture_form(const PlotOptionText& text, const std::string& file, bool drawn) {
  PictureForm form;
  const auto named = file.empty() ? std::nullopt : formats::picture_format_of_path(file);
  if (given(text.plot_format_option)) {
    const auto format = formats::picture_format_named(text.plot_format);
    if (!format) {
      throw UsageError(fmt::format("--plot-format: expected svg, png or pdf, found \"{}\"", text.plot_format));
    }
    // Only a drawn picture can clash with its file name: fig.pdf with --plot-format png is
    // refused, while fig.out, which names no form, is written as PNG.
    if (drawn && named && *named != *format) {
      throw UsageError(fmt::format("--plot-format {}: --plot {} ends in .{}; expected a name ending in .{} (or in "
                                   "none of .svg, .png and .pdf)",
                                   text.plot_format, file, formats::picture_format_name(*named),
                                   formats::picture_format_name(*format)));
    }
    form.format = *format;
  } else if (named) {
    form.format = *named;
  }
  // Has to follow the choice of the form, which the PNG test below needs. The number is read even
  // when nothing is drawn, so a malformed one is refused either way.
  if (given(text.resolution_option)) {
    form.pixels_per_inch = static_cast<double>(
        formats::read_whole_number(text.resolution, formats::kLowestResolution, formats::kHighestResolution, "--resolution"));
    if (drawn && form.format != formats::PictureFormat::png) {
      throw UsageError(fmt::format("--resolution: applies to a PNG picture (--plot FILE.png or --plot-format png); "
                                   "this one is {}",
                                   upper_case(formats::picture_format_name(form.format))));
    }
  }
  return form;
}

}  // namespace batch
