// Laying out the panel grids of kadris-batch and veltor-batch as figures.
#include "formats/svg_plot.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "formats/axis_ticks.h"
#include "formats/count_format.h"
#include "formats/csv_tables.h"
#include "formats/figure_svg.h"
#include "formats/observed_input.h"
#include "formats/text_escape.h"
#include "formats/usage_error.h"

namespace formats {

namespace {

// Sizes here are drawing units, turned into points only by figure_points_per_unit. At the default
// size the plot inside a panel is 340 - 58 - 14 = 268 wide and 240 - 50 - 46 = 144 high.
constexpr double kPanelWidth = 340;
constexpr double kPanelHeight = 240;
constexpr double kPlotLeft = 58;
constexpr double kPlotRight = 14;
constexpr double kPlotTop = 50;
constexpr double kPlotBottom = 46;
constexpr double kMargin = 16;
constexpr int kMostColumns = 3;
// The line a panel's note takes under its title when the two do not fit
// side by side.
constexpr double kNoteLine = 16;

constexpr int kTitleSize = 18;
constexpr int kLegendSize = 13;
constexpr int kPanelTitleSize = 14;
constexpr int kLabelSize = 12;
// The reference size for the whole figure: a requested font size in points is divided by this one
// to scale everything, so changing it resizes every part of the picture, not only the axis
// numbers.
constexpr int kTickSize = 11;

constexpr Colour kBarColour{0x4e, 0x79, 0xa7};
constexpr Colour kObservedColour{0xe1, 0x57, 0x59};
// The legend text of kadris_figure calls the mark "Red, dashed", so this colour and that wording
// have to change together.
constexpr Colour kMarkColour{0xb0, 0x2a, 0x2c};
constexpr Colour kAxisColour{0x33, 0x33, 0x33};
constexpr Colour kGridColour{0xdd, 0xdd, 0xdd};

// The size of a panel and where its plot begins.
struct PanelLayout {
  // Shared by all panels of a figure, so that plots in a row line up. plot_top and height must
  // grow by the same amount, or the plot itself shrinks.
  double width = kPanelWidth;
  double height = kPanelHeight;
  double plot_top = kPlotTop;
  bool note_below = false;  // the note on a line of its own under the title
};

// A probability step for the vertical axis.
double nice_step(double range, int most) {
  // The test is written as a negation so that NaN also ends here, before the logarithm. Otherwise
  // the step is the smallest of 1, 2, 5 or 10 times a power of ten that covers range in at most
  // `most` steps: range 0.37 with 4 steps gives rough 0.0925 and power 0.01, and the first
  // multiple to reach it is 10 * 0.01 = 0.1.
  if (!(range > 0) || most < 1) return 1;
  const double rough = range / most;
  const double power = std::pow(10.0, std::floor(std::log10(rough)));
  for (double m : {1.0, 2.0, 5.0, 10.0}) {
    if (m * power >= rough) return m * power;
  }
  return 10 * power;
}

// Decimals that show every multiple of `step` exactly.
int decimals_for(double step) { return std::max(0, static_cast<int>(-std::floor(std::log10(step) + 1e-9))); }

struct TextStyle {
  // The defaults suit the axis numbers; titles, notes and captions override size and weight in
  // place.
  TextAnchor anchor = TextAnchor::start;
  int size = kTickSize;
  bool bold = false;
};

void text(std::vector<FigureMark>& marks, double x, double y, TextStyle style, std::string_view content) {
  // Text from this helper is not rotated and has the axis colour; the upright "probability" label
  // needs rotation and is therefore built directly in panel_marks.
  marks.emplace_back(FigureText{x, y, style.anchor, style.size, style.bold, false, kAxisColour, std::string(content)});
}

void line(std::vector<FigureMark>& marks, double x1, double y1, double x2, double y2, Colour colour, double width) {
  // The two zeros make a solid line; the dashed mark of M passes 4 and 3 in their place.
  marks.emplace_back(FigureLine{x1, y1, x2, y2, colour, width, 0, 0});
}

// Characters of `size` that fit in `room`, by the estimate of text_width.
std::size_t fitting(double room, int size) {
  // The floor of 10 characters keeps a narrow or even negative room from giving a zero or
  // wrapped-around width; the text then overruns its room instead of being cut into single
  // letters.
  return static_cast<std::size_t>(std::max(10.0, std::floor(room / (size * kCharacterWidth))));
}

// The note beside the mark at `x`: to its right when it fits there, else to
// its left, else as far right as the panel allows.
void mark_note(std::vector<FigureMark>& marks, double panel_width, double x, double y, std::string_view note) {
  // The width is an estimate, so the limits keep 4 units clear of the panel's edges. The last
  // branch anchors the note's end at the right edge, where it may cross the mark.
  const double width = text_width(note, kTickSize);
  const double gap = 5;
  if (x + gap + width <= panel_width - 4) {
    text(marks, x + gap, y, {TextAnchor::start}, note);
  } else if (x - gap - width >= 4) {
    text(marks, x - gap, y, {TextAnchor::end}, note);
  } else {
    text(marks, panel_width - 4, y, {TextAnchor::end}, note);
  }
}

}  // namespace

CountAxis count_axis(const Panel& panel) {
  CountAxis axis;
  // Taking the first and last bar as the extremes relies on the bars being in increasing order of
  // count. Without bars the axis covers the single count 0.
  axis.lowest = panel.bars.empty() ? 0 : panel.bars.front().count;
  axis.highest = panel.bars.empty() ? 0 : panel.bars.back().count;
  if (!panel.observed) return axis;
  const int64_t m = *panel.observed;
  // Within the distribution's own span (at least 3 counts) the axis reaches
  // M, so that the distribution keeps half the axis or more; further off, M
  // would squeeze it into a sliver.
  const int64_t reach = std::max<int64_t>(3, axis.highest - axis.lowest + 1);
  // Bars from 0 to 9 give a reach of 10: M = 15 is 6 above and extends the axis to 15, while M =
  // 25 is 16 above, leaves the axis at 9 and sets beyond to 1. An M inside the bars' range changes
  // nothing.
  if (m > axis.highest) {
    if (m - axis.highest <= reach) axis.highest = m; else axis.beyond = 1;
  } else if (m < axis.lowest) {
    if (axis.lowest - m <= reach) axis.lowest = m; else axis.beyond = -1;
  }
  return axis;
}

namespace {

// Coordinates of the marks are relative to the panel's own corner; left and top only place the
// group. Marks are appended from back to front: grid lines, bars, axes, then the mark of M, so
// that a renderer drawing them in order keeps the axes and M on top.
FigureGroup panel_marks(const Panel& panel, const PanelLayout& layout, double left, double top) {
  FigureGroup group{left, top, {}};
  std::vector<FigureMark>& marks = group.marks;
  const double plot_top = layout.plot_top;
  const double plot_width = layout.width - kPlotLeft - kPlotRight;
  const double plot_height = layout.height - plot_top - kPlotBottom;
  const double bottom = plot_top + plot_height;
  text(marks, 8, 20, {TextAnchor::start, kPanelTitleSize, true}, panel.title);
  if (!panel.note.empty()) {
    text(marks, layout.width - 8, layout.note_below ? 20 + kNoteLine : 20, {TextAnchor::end, kLabelSize}, panel.note);
  }

  const CountAxis axis = count_axis(panel);
  const int64_t lowest = axis.lowest;
  const int64_t highest = axis.highest;
  // The same lowest and highest must serve the bins, the scale x_of and the ticks, or bars and
  // numbers would no longer agree.
  const std::vector<Bin> bins = bins_of(panel.bars, lowest, highest);
  double tallest = 0;
  for (const Bin& b : bins) tallest = std::max(tallest, b.probability);
  // The scale follows the tallest bin, not the tallest bar, because binning adds probabilities
  // together. With no probability at all the axis falls back to 0 to 1, which also avoids dividing
  // by zero in y_of.
  const double y_step = nice_step(tallest > 0 ? tallest : 1, 4);
  // Rounds up to a whole number of steps: 0.37 with a step of 0.1 gives 0.4. The 1e-9 stops
  // rounding error from adding an empty step when the tallest bin already lies on a multiple.
  const double y_top = tallest > 0 ? std::ceil(tallest / y_step - 1e-9) * y_step : 1;

  // Each count owns a slot one unit wide, centred on the count, hence the 1 added here and the 0.5
  // in x_of. For counts 0 to 9 on a plot 268 wide a slot is 26.8, and count 0 is centred at 58 +
  // 13.4 = 71.4.
  const double span = static_cast<double>(highest - lowest) + 1;
  const auto x_of = [&](double count) {
    return kPlotLeft + (count - (static_cast<double>(lowest) - 0.5)) / span * plot_width;
  };
  // Vertical coordinates grow downwards: p = 0 lies on the bottom line and p = y_top on plot_top.
  const auto y_of = [&](double p) { return bottom - p / y_top * plot_height; };

  // Horizontal grid lines and the probability axis.
  const int y_decimals = decimals_for(y_step);
  // Each value is i times the step rather than a running sum, so errors do not build up, and the
  // small tolerance keeps the top tick when its product lands just above y_top.
  for (int i = 0; i * y_step <= y_top * (1 + 1e-9); ++i) {
    const double p = i * y_step;
    const double y = y_of(p);
    // No grid line at 0, where the count axis is drawn later.
    if (i > 0) line(marks, kPlotLeft, y, kPlotLeft + plot_width, y, kGridColour, 1);
    line(marks, kPlotLeft - 4, y, kPlotLeft, y, kAxisColour, 1);
    text(marks, kPlotLeft - 7, y + 4, {TextAnchor::end}, fmt::format("{:.{}f}", p, y_decimals));
  }
  marks.emplace_back(FigureText{16, plot_top + plot_height / 2, TextAnchor::middle, kLabelSize, false, true,
                                kAxisColour, "probability"});

  // Every random matrix at 0: words, not a bar that fills the plot, on as
  // many lines as the plot's width needs.
  const bool none = !panel.none_note.empty() && std::all_of(panel.bars.begin(), panel.bars.end(), [](const Bar& b) {
    // A panel without bars passes this test too, so it shows the words as long as none_note is
    // set.
    return b.count == 0 || b.probability <= 0;
  });
  if (none) {
    std::size_t room = fitting(plot_width, kLabelSize);
    std::vector<std::string> lines = wrapped(panel.none_note, room);
    // Lines of even length: the narrowest measure that keeps their number.
    while (lines.size() > 1 && room > 1) {
      // Narrowing by one character at a time evens out the lines. From a room of 20, "no path in
      // any random matrix" breaks after "any" into two lines and still does at 14; at 13 it would
      // need three, so the loop stops and keeps the lines of 14.
      std::vector<std::string> narrower = wrapped(panel.none_note, room - 1);
      if (narrower.size() != lines.size()) break;
      lines = std::move(narrower);
      --room;
    }
    const double step = kLabelSize + 3;
    // Moves the first baseline up by half the distance between first and last, which centres the
    // block on the middle of the plot.
    double y = plot_top + plot_height / 2 - static_cast<double>(lines.size() - 1) * step / 2;
    for (const std::string& l : lines) {
      text(marks, kPlotLeft + plot_width / 2, y, {TextAnchor::middle, kLabelSize}, l);
      y += step;
    }
  }
  for (const Bin& b : bins) {
    // When the words are shown, the bar at 0 must be skipped or it would be drawn over them.
    if (none || b.probability <= 0) continue;
    double x0 = x_of(static_cast<double>(b.first) - 0.5);
    double x1 = x_of(static_cast<double>(b.last) + 0.5);
    // Wide bars give up half a unit on each side to leave a gap between neighbours; bars of 4
    // units or less keep their full width, as the gap would eat into them visibly.
    if (x1 - x0 > 4) x0 += 0.5, x1 -= 0.5;
    // With bins wider than one count, the whole bin that holds M takes the observed colour.
    const bool observed = panel.observed && *panel.observed >= b.first && *panel.observed <= b.last;
    const double y = y_of(b.probability);
    // The minimum of 0.6 keeps very narrow or very improbable bars visible.
    marks.emplace_back(FigureRect{x0, y, std::max(x1 - x0, 0.6), std::max(bottom - y, 0.6),
                                  observed ? kObservedColour : kBarColour});
  }

  // The count axis with whole-number ticks.
  line(marks, kPlotLeft, bottom, kPlotLeft + plot_width, bottom, kAxisColour, 1);
  line(marks, kPlotLeft, plot_top, kPlotLeft, bottom, kAxisColour, 1);
  // plot_width / span is the width of one count's slot.
  for (int64_t tick : count_ticks(lowest, highest, plot_width / span, kTickSize, 6)) {
    const double x = x_of(static_cast<double>(tick));
    line(marks, x, bottom, x, bottom + 4, kAxisColour, 1);
    text(marks, x, bottom + 17, {TextAnchor::middle}, std::to_string(tick));
  }
  text(marks, kPlotLeft + plot_width / 2, layout.height - 10, {TextAnchor::middle, kLabelSize}, panel.x_label);

  if (panel.observed && axis.beyond == 0) {
    const double x = x_of(static_cast<double>(*panel.observed));
    // Starts 14 units above the plot so that the mark shows even over a bar of full height, and
    // gives the note at plot_top - 6 something to stand beside.
    marks.emplace_back(FigureLine{x, plot_top - 14, x, bottom, kMarkColour, 1.5, 4, 3});
    if (!panel.observed_note.empty()) mark_note(marks, layout.width, x, plot_top - 6, panel.observed_note);
  } else if (panel.observed) {
    // M beyond the axis: an arrow along the top of the plot to the edge it
    // lies beyond, with its note on the same side.
    const double edge = axis.beyond > 0 ? kPlotLeft + plot_width : kPlotLeft;
    // beyond is 1 or -1, so multiplying by it mirrors the arrow: the shaft runs 34 units inwards
    // from either edge and the head's strokes 7 units back.
    const double tail = edge - axis.beyond * 34.0;
    const double y = plot_top + 6;
    line(marks, tail, y, edge, y, kMarkColour, 2);
    line(marks, edge, y, edge - axis.beyond * 7.0, y - 5, kMarkColour, 2);
    line(marks, edge, y, edge - axis.beyond * 7.0, y + 5, kMarkColour, 2);
    if (!panel.observed_note.empty()) {
      text(marks, axis.beyond > 0 ? layout.width - 4 : 4, plot_top - 6,
           {axis.beyond > 0 ? TextAnchor::end : TextAnchor::start}, panel.observed_note);
    }
  }
  return group;
}

}  // namespace

// Returns at most kMostBarsPerPanel bins that cover the range without gaps, including those with
// probability 0. An inverted range gives none.
std::vector<Bin> bins_of(const std::vector<Bar>& bars, int64_t lowest, int64_t highest) {
  std::vector<Bin> bins;
  if (highest < lowest) return bins;
  const int64_t span = highest - lowest + 1;
  // Both divisions round up. For counts 0 to 249 the span is 250, the width (250 + 119) / 120 = 3
  // and the number of bins (250 + 2) / 3 = 84; the last bin then holds 249 alone, which is why its
  // end is capped at highest.
  const int64_t width = (span + kMostBarsPerPanel - 1) / kMostBarsPerPanel;
  const int64_t count = (span + width - 1) / width;
  for (int64_t b = 0; b < count; ++b) {
    const int64_t first = lowest + b * width;
    bins.push_back({first, std::min(highest, first + width - 1), 0});
  }
  for (const Bar& bar : bars) {
    // A count outside the range would index outside the bins.
    if (bar.count < lowest || bar.count > highest) continue;
    bins[static_cast<std::size_t>((bar.count - lowest) / width)].probability += bar.probability;
  }
  return bins;
}

namespace {

// A word wider than a line in pieces that fit: each cut after the last '/'
// or '\\' that leaves a piece within the width (a long file path in a title
// breaks between its folders), else after `width` characters.
std::vector<std::string_view> word_pieces(std::string_view word, std::size_t width) {
  // Widths are counted in characters and cuts made in bytes, so this table translates between them
  // and no UTF-8 sequence is split. The word must not be empty, as the last piece reads
  // starts[first]; wrapped skips empty words before calling.
  std::vector<std::size_t> starts;  // the byte where each character starts
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (i == 0 || (static_cast<unsigned char>(word[i]) & 0xC0) != 0x80) starts.push_back(i);
  }
  std::vector<std::string_view> pieces;
  std::size_t first = 0;  // the piece's first character
  // A width of 0 leaves the word whole, since no cut could make progress.
  while (starts.size() - first > width && width > 0) {
    std::size_t cut = first + width;
    // Searches backwards for the longest piece that ends in a separator. The piece's own first
    // character is not considered, so a leading '/' is not left alone. At width 10,
    // "/data/fish/web.csv" becomes "/data/", "fish/" and "web.csv".
    for (std::size_t k = first + width - 1; k > first; --k) {
      const char c = word[starts[k]];
      if (c == '/' || c == '\\') {
        cut = k + 1;
        break;
      }
    }
    pieces.push_back(word.substr(starts[first], starts[cut] - starts[first]));
    first = cut;
  }
  pieces.push_back(word.substr(starts[first]));
  return pieces;
}

}  // namespace

std::vector<std::string> wrapped(std::string_view text, std::size_t width) {
  std::vector<std::string> lines;
  std::string current;
  std::size_t current_width = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t blank = text.find(' ', start);
    const std::size_t end = blank == std::string_view::npos ? text.size() : blank;
    const std::string_view whole = text.substr(start, end - start);
    // Steps over the blank; after the last word this passes the end of the text and ends the loop.
    start = end + 1;
    // Runs of blanks, and blanks at either end, leave no trace in the lines.
    if (whole.empty()) continue;
    // Pieces of one word go through the same joining step as separate words, yet no blank gets
    // between them: each piece is the longest that fits, so together with the next it exceeds the
    // width and starts a new line.
    for (const std::string_view word : word_pieces(whole, width)) {
      std::size_t word_width = 0;
      for (char c : word) word_width += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
      if (!current.empty() && current_width + 1 + word_width > width) {
        lines.push_back(std::move(current));
        // A moved-from string has an unspecified value, so it is cleared before being used again.
        current.clear();
        current_width = 0;
      }
      if (!current.empty()) current += ' ', ++current_width;
      current += word;
      current_width += word_width;
    }
  }
  if (!current.empty()) lines.push_back(std::move(current));
  return lines;
}

std::string xml_escaped(std::string_view text) {
  std::string escaped;
  // Each character is replaced in one pass, so the '&' of an inserted entity is not escaped again.
  // Apostrophes stay as they are, so attribute values holding this text need double quotes.
  for (char c : printable_text(text)) {
    switch (c) {
      case '&': escaped += "&amp;"; break;
      case '<': escaped += "&lt;"; break;
      case '>': escaped += "&gt;"; break;
      case '"': escaped += "&quot;"; break;
      default: escaped += c;
    }
  }
  return escaped;
}

double figure_points_per_unit(const PlotOptions& options) {
  // An explicit font size wins over the width's default. Without either, 8.25 / 11 gives 0.75
  // points per unit, which is one CSS pixel; with a width only, the scale is 7 / 11.
  const double font = options.font_points ? *options.font_points
                      : options.width_points ? kFontPointsWithWidth
                                             : kDefaultFontPoints;
  return font / kTickSize;
}

double narrowest_figure_points(const PlotOptions& options) {
  // One panel and its margins take 32 + 240 = 272 units: 204 pt at the default scale, about 173.1
  // pt (61.06 mm) at the 7 pt used with a width.
  return (2 * kMargin + kNarrowestPanel) * figure_points_per_unit(options);
}

namespace {

std::string_view unit_suffix(LengthUnit unit) {
  switch (unit) {
    case LengthUnit::pixel: return "px";
    case LengthUnit::millimetre: return "mm";
    case LengthUnit::centimetre: return "cm";
    case LengthUnit::inch: return "in";
    case LengthUnit::point: return "pt";
  }
  // Reached only by a value outside the enumerators.
  return "pt";
}

// `points` in `unit` with at most `decimals` decimals, trailing zeros
// dropped: "61.1mm", "85mm".
std::string length_text(double points, LengthUnit unit, int decimals, bool round_up) {
  const double scale = std::pow(10.0, decimals);
  double value = points / points_per(unit) * scale;
  // Rounding up is for minimum widths: 61.06 mm to one decimal becomes 61.1, where rounding to
  // nearest could name a width that is itself too narrow. The 1e-6 keeps a value that is already
  // exact from being pushed up by rounding error.
  value = round_up ? std::ceil(value - 1e-6) : std::round(value);
  std::string digits = fmt::format("{:.{}f}", value / scale, decimals);
  // Zeros are dropped only after a decimal point; without this test "100" would turn into "1".
  if (digits.find('.') != std::string::npos) {
    while (digits.back() == '0') digits.pop_back();
    if (digits.back() == '.') digits.pop_back();
  }
  return digits + std::string(unit_suffix(unit));
}

}  // namespace

void check_figure_width(const PlotOptions& options, std::string_view option) {
  if (!options.width_points) return;
  const double least = narrowest_figure_points(options);
  // The relative tolerance accepts a width equal to the minimum that lost a last digit in unit
  // conversion.
  if (*options.width_points >= least * (1 - 1e-12)) return;
  const LengthUnit unit = options.width_unit;
  const int decimals = unit == LengthUnit::millimetre || unit == LengthUnit::point ? 1 : 2;
  throw UsageError(fmt::format(
      "{}: {} is too narrow for one panel at a font size of {:g} pt; expected at least {} (or a smaller font size)",
      option, length_text(*options.width_points, unit, 2, false), figure_points_per_unit(options) * kTickSize,
      length_text(least, unit, decimals, true)));
}

Figure panel_grid(std::string_view title, std::string_view legend, const std::vector<Panel>& panels,
                  const PlotOptions& options) {
  // Runs before any layout, so the code below can count on room for at least one panel of
  // kNarrowestPanel.
  check_figure_width(options);
  // An empty list of panels still counts as one column, which keeps the divisions by columns
  // valid.
  const int most_columns = std::clamp(static_cast<int>(panels.size()), 1, kMostColumns);
  Figure figure;
  figure.points_per_unit = figure_points_per_unit(options);
  figure.size_unit = options.width_points ? options.width_unit
                     : options.font_points ? LengthUnit::point
                                           : LengthUnit::pixel;
  figure.title = title;
  PanelLayout layout;
  int columns = most_columns;
  if (options.width_points) {
    // As many columns of at least the narrowest panel as the width holds,
    // stretched to fill it.
    figure.width = *options.width_points / figure.points_per_unit;
    const double room = figure.width - 2 * kMargin;
    // A width of 180 mm is about 801.8 units at the 7 pt default; less the margins, 769.8 / 240
    // gives 3 columns of 256.6. The 1e-9 saves a column that fits exactly.
    columns = std::clamp(static_cast<int>(std::floor(room / kNarrowestPanel + 1e-9)), 1, most_columns);
    layout.width = room / columns;
    for (const Panel& panel : panels) {
      if (panel.note.empty()) continue;
      // The 16 is the 8 units that panel_marks leaves on either side; less than 12 units between
      // title and note counts as too tight. One such panel moves the notes of all, as they share
      // the layout.
      const double free = layout.width - 16 - text_width(panel.title, kPanelTitleSize) -
                          text_width(panel.note, kLabelSize);
      if (free < 12) layout.note_below = true;
    }
    if (layout.note_below) {
      layout.plot_top += kNoteLine;
      layout.height += kNoteLine;
    }
  } else {
    figure.width = 2 * kMargin + columns * kPanelWidth;
  }
  // Rounds up, so a last row that is not full still gets its height.
  const int rows = std::max(1, static_cast<int>((panels.size() + columns - 1) / columns));
  const double room = figure.width - 2 * kMargin;
  const std::vector<std::string> title_lines =
      options.no_title ? std::vector<std::string>() : wrapped(title, fitting(room, kTitleSize));
  // A line end in the legend starts a paragraph of its own.
  std::vector<std::string> legend_lines;
  // The bound is inclusive, so an empty legend makes one pass that adds no lines. A missing line
  // end is npos and is cut to the legend's size, which makes the last paragraph end the loop.
  for (std::size_t start = 0; !options.no_caption && start <= legend.size();) {
    const std::size_t end = std::min(legend.find('\n', start), legend.size());
    for (std::string& l : wrapped(legend.substr(start, end - start), fitting(room, kLegendSize))) {
      legend_lines.push_back(std::move(l));
    }
    start = end + 1;
  }
  const bool heading = !title_lines.empty() || !legend_lines.empty();
  // Must add up to exactly what the two text loops below advance y by: 18 + 6 per title line and
  // 13 + 5 per legend line. One title line and two legend lines give 16 + 24 + 36 + 8 = 84, and
  // the first row of panels starts there.
  const double header = kMargin + static_cast<double>(title_lines.size()) * (kTitleSize + 6) +
                        static_cast<double>(legend_lines.size()) * (kLegendSize + 5) + (heading ? 8 : 0);
  figure.height = header + rows * layout.height + kMargin;

  double y = kMargin;
  for (const std::string& l : title_lines) {
    // Text is placed by its baseline, so y moves down by the font size before drawing and by the
    // line gap after it.
    y += kTitleSize;
    text(figure.marks, kMargin, y, {TextAnchor::start, kTitleSize, true}, l);
    y += 6;
  }
  for (const std::string& l : legend_lines) {
    y += kLegendSize;
    text(figure.marks, kMargin, y, {TextAnchor::start, kLegendSize}, l);
    y += 5;
  }
  for (std::size_t i = 0; i < panels.size(); ++i) {
    // Panels fill the grid row by row, from left to right.
    const double left = kMargin + static_cast<double>(i % columns) * layout.width;
    const double top = header + static_cast<double>(i / columns) * layout.height;
    figure.groups.push_back(panel_marks(panels[i], layout, left, top));
  }
  return figure;
}

std::string panel_grid_svg(std::string_view title, std::string_view legend, const std::vector<Panel>& panels) {
  return figure_svg(panel_grid(title, legend, panels));
}

std::string p_value_label(double p_value) { return fmt::format("P = {:.4g}", p_value); }

namespace {

// "3", "3 and 5", "3 to 7, 9 and 12": the lengths left out of a picture.
std::string length_list(const std::vector<int32_t>& lengths) {
  // Expects increasing lengths. Runs of three or more become a range, while a run of two is one
  // part joined by a comma: 3, 5, 6, 9, 10, 11 reads "3, 5, 6 and 9 to 11".
  std::vector<std::string> parts;
  for (std::size_t i = 0; i < lengths.size();) {
    std::size_t j = i;
    while (j + 1 < lengths.size() && lengths[j + 1] == lengths[j] + 1) ++j;
    parts.push_back(j > i + 1 ? fmt::format("{} to {}", lengths[i], lengths[j])
                    : j == i  ? std::to_string(lengths[i])
                              : fmt::format("{}, {}", lengths[i], lengths[j]));
    i = j + 1;
  }
  std::string list;
  for (std::size_t k = 0; k < parts.size(); ++k) {
    if (k > 0) list += k + 1 == parts.size() ? " and " : ", ";
    list += parts[k];
  }
  return list;
}

bool drawn_length(int32_t length, const PlotOptions& options) {
  return !options.max_length || length <= *options.max_length;
}

std::string unit_of(const PlotOptions& options, InputForm form) {
  if (options.unit) return *options.unit;
  return form == InputForm::matrix ? "species" : "individuals";
}

}  // namespace

Figure kadris_figure(const core::PathAnalysis& analysis, std::string_view source, const PlotOptions& options,
                     InputForm form) {
  std::vector<Panel> panels;
  std::vector<int32_t> left_out;
  bool arrow = false;
  for (const core::PathLength& l : analysis.lengths) {
    // Lengths above the limit are dropped without being listed as left out; that list is for
    // panels with nothing to show.
    if (!drawn_length(l.length, options)) continue;
    // Nothing to see: no path observed and none in any random matrix.
    const bool empty = l.observed == 0 && l.null.size() == 1 && l.null.front().count == 0;
    if (empty && !options.all_panels) {
      left_out.push_back(l.length);
      continue;
    }
    Panel panel;
    panel.title = fmt::format("L = {}, T = {}", l.length, l.possible);
    panel.note = fmt::format("MEAN = {:.4g}", l.mean);
    panel.x_label = "paths in a random matrix";
    panel.none_note = "no path in any random matrix";
    for (const core::Occurrence& o : l.null) {
      panel.bars.push_back({o.count, core::share_of_iterations(o.matrices, analysis.iterations)});
    }
    // An M beyond 64 bits is marked at the end of the axis's range.
    panel.observed = l.observed > INT64_MAX ? INT64_MAX : static_cast<int64_t>(l.observed);
    panel.observed_note =
        fmt::format("M = {}, {}", l.observed, p_value_label(l.p_value));
    // Asks the same function that panel_marks uses, so the legend explains the arrow exactly when
    // a panel draws one.
    arrow = arrow || count_axis(panel).beyond != 0;
    panels.push_back(std::move(panel));
  }
  const std::string title = options.title ? *options.title
                                          : fmt::format("kadris-batch: {} ({}), {} {}, fill {:.4g}, {} iterations",
                                                        source, form_name(form), analysis.species,
                                                        unit_of(options, form), analysis.fill, analysis.iterations);
  const core::Sampling& sampling = analysis.sampling;
  std::string legend = fmt::format(
      "Bars: the probability of each number of strongly transitive paths of length L in a random matrix {}. "
      "Red, dashed: the observed number M, with P = (random matrices with at least M + 1) / (iterations + 1). "
      "Random matrices: generator {}, null model {}, seed {}; over all lengths, P_GLOBAL = {:.4g}.",
      sampling.null == core::NullModel::dyads ? "with the same pairs decided, each direction a fair coin"
                                              : "of the same fill",
      core::generator_name(sampling.generator), core::null_model_name(sampling.null), sampling.seed_text(),
      analysis.p_global);
  if (arrow) legend += " An arrow at the edge of an axis points to an M beyond it.";
  if (!left_out.empty()) {
    // The line end makes panel_grid set this sentence as a paragraph of its own.
    legend += fmt::format("\nLeft out: L = {} (M = 0, and no random matrix had such a path).", length_list(left_out));
  }
  return panel_grid(title, legend, panels, options);
}

Figure veltor_figure(const core::LoopDistribution& distribution, const PlotOptions& options) {
  std::vector<Panel> panels;
  for (const core::LoopLength& l : distribution.lengths) {
    Panel panel;
    panel.title = fmt::format("L = {}, COUNT = {}", l.length, l.possible);
    panel.x_label = "loops in a random matrix";
    panel.none_note = "no loop in any random matrix";
    panels.push_back(std::move(panel));
  }
  // Only the numbers of loops that occurred: the rows of the ones that never
  // did would stretch the axis to the count possible.
  for_each_loop_row(distribution, [&panels](const LoopRow& row) {
    if (row.matrices == 0) return;
    // The row's length picks the panel, which holds only if distribution.lengths runs 1, 2, 3 and
    // so on; at() throws if a row has no panel.
    panels.at(static_cast<std::size_t>(row.length - 1)).bars.push_back({row.loops, row.probability});
  });
  // Has to follow the loop over the rows: rows of lengths above the limit still arrive there and
  // need their panels.
  if (options.max_length) panels.resize(std::min(panels.size(), static_cast<std::size_t>(*options.max_length)));
  // Nothing to see: no random matrix had a loop of that length.
  std::vector<Panel> drawn;
  std::vector<int32_t> left_out;
  for (std::size_t i = 0; i < panels.size(); ++i) {
    const std::vector<Bar>& bars = panels[i].bars;
    const bool empty = bars.size() == 1 && bars.front().count == 0;
    if (empty && !options.all_panels) {
      // Panels still stand at index length - 1 here, so i + 1 is the length; in drawn that
      // relation is lost.
      left_out.push_back(static_cast<int32_t>(i + 1));
    } else {
      drawn.push_back(std::move(panels[i]));
    }
  }
  const std::string title = options.title ? *options.title
                                          : fmt::format("veltor-batch: {} {}, THETA {}, {} iterations",
                                                        distribution.species, unit_of(options, InputForm::matrix),
                                                        distribution.theta, distribution.iterations);
  std::string legend = "Bars: the probability of each number of loops of length L in a random matrix.";
  if (!left_out.empty()) {
    legend += fmt::format("\nLeft out: L = {} (no random matrix had such a loop).", length_list(left_out));
  }
  return panel_grid(title, legend, drawn, options);
}

std::string kadris_plot(const core::PathAnalysis& analysis, std::string_view source, const PlotOptions& options,
                        InputForm form) {
  return figure_svg(kadris_figure(analysis, source, options, form));
}

std::string veltor_plot(const core::LoopDistribution& distribution, const PlotOptions& options) {
  return figure_svg(veltor_figure(distribution, options));
}

}  // namespace formats
