// Pictures of distributions as self-contained SVG: a grid of small panels,
// one per path or loop length, each a bar chart of the probability of every
// count with labelled axes, optionally a marked observed count with a note
// beside the mark. Only rect, line, text and g elements with presentation
// attributes and the generic sans-serif font are used (no fonts, images,
// styles or scripts from elsewhere), so that browsers and librsvg draw the
// same.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/figure.h"
#include "formats/matrix_reader.h"
#include "formats/plot_options.h"
#include "core/loop_analysis.h"
#include "core/path_analysis.h"

namespace formats {

struct Bar {
  int64_t count = 0;       // paths or loops in a matrix
  double probability = 0;  // share of the random matrices with that count
};

struct Panel {
  std::string title;                // "L = 2, T = 286", at the top left
  std::string note;                 // at the top right
  std::string x_label;              // "paths in a random matrix"
  std::vector<Bar> bars;            // increasing counts
  std::optional<int64_t> observed;  // marked by a dashed line and a bar of its own colour
  std::string observed_note;        // written beside the mark
  // Written across the plot in place of its one bar when every random
  // matrix held none ("no path in any random matrix"); empty: the bar.
  std::string none_note;
};

// Counts drawn side by side in one panel; a wider span is drawn in bins of
// equal width, each bar the sum of its counts.
inline constexpr int64_t kMostBarsPerPanel = 120;

struct Bin {
  int64_t first = 0;  // the counts first..last
  int64_t last = 0;
  double probability = 0;
};

// The bars of a panel over the counts from lowest to highest (which include
// the observed count), binned when the span exceeds kMostBarsPerPanel.
std::vector<Bin> bins_of(const std::vector<Bar>& bars, int64_t lowest, int64_t highest);

// The counts a panel's axis covers: the bars', and the observed count's when
// it lies within the bars' span (at least 3) of them; `beyond` is 1 (or -1)
// when M lies further above (or below) and is marked by an arrow at that
// edge instead.
struct CountAxis {
  int64_t lowest = 0;
  int64_t highest = 0;
  int beyond = 0;
};
CountAxis count_axis(const Panel& panel);

// `text` broken at blanks into lines of at most `width` characters; a
// longer word is cut after a '/' or '\\' where that lets its pieces fit (a
// file path between its folders), else after `width` characters.
std::vector<std::string> wrapped(std::string_view text, std::size_t width);

// The whole picture: a title, lines explaining the marks (a line end in
// `legend` starts a new line), and the panels in a grid of up to three
// columns.
std::string panel_grid_svg(std::string_view title, std::string_view legend, const std::vector<Panel>& panels);

// Text with &, <, > and quotes escaped for XML, after printable_text: the
// picture is well-formed whatever bytes a file or species name holds.
std::string xml_escaped(std::string_view text);

// "P = 0.0004" from the p-value (N_AT_LEAST_M + 1) / (ITERATIONS + 1), with
// 4 significant digits.
std::string p_value_label(double p_value);

// The size of the axes' numbers (11 drawing units) in points: by default,
// and with a width but no font size.
inline constexpr double kDefaultFontPoints = 8.25;
inline constexpr double kFontPointsWithWidth = 7;
// The narrowest panel a width is divided into, in drawing units: room for
// the axes' labels and a readable count axis.
inline constexpr double kNarrowestPanel = 240;

// Points per drawing unit of a figure laid out for `options`: the font size
// over that of the axes' numbers.
double figure_points_per_unit(const PlotOptions& options);
// The narrowest width a figure may have at options' font size (one panel of
// kNarrowestPanel with its margins), in points.
double narrowest_figure_points(const PlotOptions& options);
// Throws UsageError naming `option` when options' width is narrower than
// narrowest_figure_points, saying the narrowest.
void check_figure_width(const PlotOptions& options, std::string_view option = "--width");

// The same picture as a figure, laid out for options' width and font size
// and without the title or caption when they ask; panel_grid_svg,
// kadris_plot and veltor_plot are figure_svg of these. With a width, the
// panels fill it in as many columns (up to three) of at least
// kNarrowestPanel as fit, and a panel's note goes under its title when the
// two do not fit side by side; without one, up to three columns of 340
// units. Throws UsageError as check_figure_width does.
Figure panel_grid(std::string_view title, std::string_view legend, const std::vector<Panel>& panels,
                  const PlotOptions& options = {});
Figure kadris_figure(const core::PathAnalysis& analysis, std::string_view source, const PlotOptions& options,
                     InputForm form = InputForm::matrix);
Figure veltor_figure(const core::LoopDistribution& distribution, const PlotOptions& options);

// kadris-batch: one panel per path length up to options.max_length, the null
// distribution as bars, the observed M marked and its P written beside the
// mark. The panels where M = 0 and no random matrix had a path are left out
// (unless options.all_panels), and the legend says which. The title names
// the form read and the members by options.unit.
std::string kadris_plot(const core::PathAnalysis& analysis, std::string_view source, const PlotOptions& options,
                        InputForm form = InputForm::matrix);

// veltor-batch: one panel per loop length up to options.max_length with its
// distribution; the panels where no random matrix had a loop are left out
// (unless options.all_panels), and the legend says which.
std::string veltor_plot(const core::LoopDistribution& distribution, const PlotOptions& options);

}  // namespace formats
