// The choices of the kadris picture: P as the clean p-value, the axis that
// gives way to an arrow when M lies far off, the panels chosen by the
// picture options, and words where no random matrix held a path; and the
// layout for a paper: a width in columns, a font size, no title or caption.
#include "formats/svg_plot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "formats/usage_error.h"

namespace formats {
namespace {

TEST(PValueLabel, ThePValueWithFourDigits) {
  const struct {
    double p;
    const char* label;
  } cases[] = {{5.0 / 10001, "P = 0.0005"}, {1, "P = 1"}, {2.0 / 4, "P = 0.5"}, {1.0 / 10001, "P = 9.999e-05"},
               {1.0 / 2001, "P = 0.0004998"}};
  for (const auto& c : cases) EXPECT_EQ(p_value_label(c.p), c.label) << c.p;
}

Panel panel_of(std::vector<int64_t> counts, int64_t observed) {
  Panel panel;
  for (int64_t c : counts) panel.bars.push_back({c, 1.0 / static_cast<double>(counts.size())});
  panel.observed = observed;
  return panel;
}

TEST(CountAxis, ReachesANearMAndGivesWayToAnArrowForAFarOne) {
  const struct {
    std::vector<int64_t> counts;
    int64_t observed;
    int64_t lowest, highest;
    int beyond;
  } cases[] = {
      {{0, 1, 2, 3}, 2, 0, 3, 0},                // within
      {{0, 1, 2, 3}, 7, 0, 7, 0},                // the span of 4 beyond: the axis reaches it
      {{0, 1, 2, 3}, 8, 0, 3, 1},                // further: an arrow to the right
      {{0}, 3, 0, 3, 0},                         // a single bar: at least 3 counts of reach
      {{0}, 4, 0, 0, 1},
      {{200, 201, 250, 300}, 401, 200, 401, 0},  // the span of 101
      {{200, 201, 250, 300}, 402, 200, 300, 1},
      {{200, 300}, 99, 99, 300, 0},
      {{200, 300}, 98, 200, 300, -1},            // far below: an arrow to the left
      {{20, 30}, 0, 20, 30, -1},
  };
  for (const auto& c : cases) {
    const CountAxis axis = count_axis(panel_of(c.counts, c.observed));
    EXPECT_EQ(axis.lowest, c.lowest) << c.observed;
    EXPECT_EQ(axis.highest, c.highest) << c.observed;
    EXPECT_EQ(axis.beyond, c.beyond) << c.observed;
  }
}

// Five species in a strict hierarchy: every length has paths, and a random
// matrix holds none of the longest. L = 4 is made empty by hand.
core::PathAnalysis analysis_of_five() {
  core::PathAnalysis analysis;
  analysis.species = 5;
  analysis.iterations = 100;
  for (int32_t l = 1; l <= 4; ++l) {
    core::PathLength& row = analysis.lengths.emplace_back();
    row.length = l;
    row.total = 5;
    row.observed = l < 4 ? 2 : 0;
    row.reaching_observed = l == 1 ? 30 : l == 4 ? 100 : 0;
    row.p_value = static_cast<double>(row.reaching_observed + 1) / 101;
    row.null = l == 1 ? core::Distribution{{0, 40}, {1, 30}, {2, 30}} : core::Distribution{{0, 100}};
  }
  return analysis;
}

std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

TEST(KadrisPlot, TheOptionsChooseTheTitleAndThePanels) {
  const core::PathAnalysis analysis = analysis_of_five();
  const std::string standard = kadris_plot(analysis, "m.csv", {});
  EXPECT_NE(standard.find("<title>kadris-batch: m.csv (matrix), 5 species"), std::string::npos);
  EXPECT_EQ(occurrences(standard, "<g "), 3u);
  EXPECT_NE(standard.find(">Left out: L = 4 (M = 0, and no random matrix had such a path).<"), std::string::npos);
  EXPECT_NE(standard.find(">M = 2, P = 0.3069<"), std::string::npos);
  EXPECT_NE(standard.find(">M = 2, P = 0.009901<"), std::string::npos) << "no random matrix reached M";
  EXPECT_EQ(standard.find("P &lt;"), std::string::npos);

  PlotOptions options;
  options.title = "Meadow <2024>";
  options.all_panels = true;
  const std::string all = kadris_plot(analysis, "m.csv", options);
  EXPECT_NE(all.find("<title>Meadow &lt;2024&gt;</title>"), std::string::npos);
  EXPECT_EQ(occurrences(all, "<g "), 4u);
  EXPECT_EQ(all.find("Left out"), std::string::npos);

  // L = 2 and 3: no random matrix held a path, so words stand in the plot,
  // not a bar that fills it; L = 1 has its bars.
  EXPECT_EQ(occurrences(all, ">no path in any random matrix<"), 3u);
  EXPECT_EQ(occurrences(standard, ">no path in any random matrix<"), 2u);
  EXPECT_EQ(occurrences(standard, "fill=\"#4e79a7\""), 2u);

  options.max_length = 2;
  options.all_panels = false;
  const std::string short_one = kadris_plot(analysis, "m.csv", options);
  EXPECT_EQ(occurrences(short_one, "<g "), 2u);
  EXPECT_EQ(short_one.find("L = 3,"), std::string::npos);
  EXPECT_EQ(short_one.find("Left out"), std::string::npos);
}

Panel plain_panel(std::string title, std::string note) {
  Panel panel;
  panel.title = std::move(title);
  panel.note = std::move(note);
  panel.x_label = "paths in a random matrix";
  panel.bars = {{0, 0.5}, {1, 0.25}, {2, 0.25}};
  return panel;
}

std::vector<Panel> panels_of(std::size_t count) {
  std::vector<Panel> panels;
  for (std::size_t i = 0; i < count; ++i) panels.push_back(plain_panel("L = 1, T = 6", "MEAN = 1.5"));
  return panels;
}

constexpr double kMillimetre = 72 / 25.4;

std::vector<const FigureText*> texts_of(const std::vector<FigureMark>& marks) {
  std::vector<const FigureText*> texts;
  for (const FigureMark& mark : marks) {
    if (const auto* t = std::get_if<FigureText>(&mark)) texts.push_back(t);
  }
  return texts;
}

const FigureText* text_reading(const FigureGroup& group, const std::string& content) {
  for (const FigureText* t : texts_of(group.marks)) {
    if (t->content == content) return t;
  }
  return nullptr;
}

TEST(PanelGrid, WithoutOptionsThreeColumnsOfCssPixels) {
  const struct {
    std::size_t panels;
    double width;
    std::size_t columns;
  } cases[] = {{1, 372, 1}, {2, 712, 2}, {3, 1052, 3}, {7, 1052, 3}};
  for (const auto& c : cases) {
    const Figure figure = panel_grid("T", "legend", panels_of(c.panels));
    EXPECT_EQ(figure.points_per_unit, 0.75);
    EXPECT_EQ(figure.size_unit, LengthUnit::pixel);
    EXPECT_EQ(figure.width, c.width) << c.panels;
    ASSERT_EQ(figure.groups.size(), c.panels);
    EXPECT_EQ(figure.groups.back().left, 16 + static_cast<double>((c.panels - 1) % c.columns) * 340) << c.panels;
    const std::size_t rows = (c.panels + c.columns - 1) / c.columns;
    EXPECT_EQ(figure.height, figure.groups.front().top + static_cast<double>(rows) * 240 + 16) << c.panels;
  }
}

TEST(PanelGrid, AWidthIsFilledByAsManyColumnsAsFit) {
  const struct {
    double millimetres;
    std::optional<double> font;
    std::size_t panels;
    int columns;
  } cases[] = {
      {85, {}, 4, 1},    // a journal's column at 7 pt: one panel a row
      {174, {}, 4, 3},   // across the page
      {174, 8, 4, 2},    // a larger font leaves room for two
      {174, {}, 2, 2},   // never more columns than panels
      {600, {}, 7, 3},   // nor more than three
      {85, 5, 4, 2},     // a small font makes room for two in a column
      {61.1, {}, 3, 1},  // the narrowest at 7 pt
  };
  for (const auto& c : cases) {
    PlotOptions options;
    options.width_points = c.millimetres * kMillimetre;
    options.width_unit = LengthUnit::millimetre;
    options.font_points = c.font;
    const Figure figure = panel_grid("T", "legend", panels_of(c.panels), options);
    const double font = c.font.value_or(7);
    EXPECT_DOUBLE_EQ(figure.points_per_unit, font / 11) << c.millimetres;
    EXPECT_EQ(figure.size_unit, LengthUnit::millimetre);
    EXPECT_NEAR(figure.width * figure.points_per_unit, c.millimetres * kMillimetre, 1e-9) << c.millimetres;
    // The columns: the panels' left edges, evenly spaced, the last ending at
    // the right margin.
    const double panel_width = (figure.width - 32) / c.columns;
    EXPECT_GE(panel_width, kNarrowestPanel - 1e-9) << c.millimetres;
    ASSERT_EQ(figure.groups.size(), c.panels);
    for (std::size_t i = 0; i < c.panels; ++i) {
      EXPECT_NEAR(figure.groups[i].left, 16 + static_cast<double>(i % c.columns) * panel_width, 1e-9)
          << c.millimetres << " panel " << i;
    }
    // The panel's contents are laid out for its width: the note at its right edge.
    const FigureText* note = text_reading(figure.groups.front(), "MEAN = 1.5");
    ASSERT_NE(note, nullptr);
    EXPECT_NEAR(note->x, panel_width - 8, 1e-9) << c.millimetres;
  }
}

TEST(PanelGrid, AFontSizeScalesTheUnitsAndStatesTheSizeInPoints) {
  PlotOptions options;
  options.font_points = 10;
  const Figure figure = panel_grid("T", "legend", panels_of(4), options);
  EXPECT_DOUBLE_EQ(figure.points_per_unit, 10.0 / 11);
  EXPECT_EQ(figure.size_unit, LengthUnit::point);
  // The same layout in drawing units as without options.
  const Figure standard = panel_grid("T", "legend", panels_of(4));
  EXPECT_EQ(figure.width, standard.width);
  EXPECT_EQ(figure.height, standard.height);
}

TEST(PanelGrid, NoTitleAndNoCaptionLeaveOutTheirLines) {
  const std::string legend = "First line of the caption.\nSecond.";
  const struct {
    bool no_title, no_caption;
    std::size_t bold, regular;
  } cases[] = {{false, false, 1, 2}, {true, false, 0, 2}, {false, true, 1, 0}, {true, true, 0, 0}};
  for (const auto& c : cases) {
    PlotOptions options;
    options.no_title = c.no_title;
    options.no_caption = c.no_caption;
    const Figure figure = panel_grid("The title", legend, panels_of(2), options);
    std::size_t bold = 0;
    std::size_t regular = 0;
    for (const FigureText* t : texts_of(figure.marks)) ++(t->bold ? bold : regular);
    EXPECT_EQ(bold, c.bold) << c.no_title << c.no_caption;
    EXPECT_EQ(regular, c.regular) << c.no_title << c.no_caption;
    // The file keeps its title for its readers.
    EXPECT_EQ(figure.title, "The title");
    const double header = 16 + static_cast<double>(c.bold) * 24 + static_cast<double>(c.regular) * 18 +
                          (c.bold + c.regular > 0 ? 8 : 0);
    EXPECT_EQ(figure.groups.front().top, header) << c.no_title << c.no_caption;
    EXPECT_EQ(figure.height, header + 240 + 16);
  }
}

TEST(Wrapped, BreaksAtBlanksAndCutsAWordWiderThanALine) {
  const struct {
    const char* text;
    std::size_t width;
    std::vector<std::string> lines;
  } cases[] = {
      {"one two three", 7, {"one two", "three"}},
      {"  one   two ", 20, {"one two"}},
      {"", 5, {}},
      // A path between its folders, at the last separator that fits.
      {"in /home/someone/data/site.csv now", 12, {"in /home/", "someone/", "data/", "site.csv now"}},
      {"C:\\data\\groups\\a.csv", 10, {"C:\\data\\", "groups\\", "a.csv"}},
      // No separator: cut after the width, counting characters, not bytes.
      {"abcdefghij", 4, {"abcd", "efgh", "ij"}},
      {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 2, {"\xC3\xA9\xC3\xA9", "\xC3\xA9\xC3\xA9", "\xC3\xA9"}},
      // Bytes that start no character are counted with the one before.
      {"\x80\x80\x80", 2, {"\x80\x80\x80"}},
  };
  for (const auto& c : cases) EXPECT_EQ(wrapped(c.text, c.width), c.lines) << c.text;
}

TEST(PanelGrid, TheTitleWrapsToTheWidth) {
  const std::string title(60, 'x');
  const std::string long_title = title + " " + title + " " + title;
  PlotOptions options;
  options.width_points = 85 * kMillimetre;
  options.width_unit = LengthUnit::millimetre;
  const Figure narrow = panel_grid(long_title, "", panels_of(1), options);
  const Figure standard = panel_grid(long_title, "", panels_of(1));
  // 346 units of room at 85 mm, 340 in one standard column: 31 and 30
  // characters of 18 a line, so each word of 60 is cut into two lines.
  EXPECT_EQ(texts_of(narrow.marks).size(), 6u);
  EXPECT_EQ(texts_of(standard.marks).size(), 6u);
  options.width_points = 600 * kMillimetre;
  EXPECT_EQ(texts_of(panel_grid(long_title, "", panels_of(3), options).marks).size(), 1u);
}

TEST(PanelGrid, ANoteThatDoesNotFitBesideItsTitleGoesUnderIt) {
  PlotOptions options;
  options.width_points = 174 * kMillimetre;
  options.width_unit = LengthUnit::millimetre;
  std::vector<Panel> panels = panels_of(3);
  const Figure fitting = panel_grid("T", "", panels, options);
  EXPECT_EQ(text_reading(fitting.groups.front(), "MEAN = 1.5")->y, 20);
  panels[1].title = "L = 11, T = 158627003878285306";
  const Figure under = panel_grid("T", "", panels, options);
  for (const FigureGroup& group : under.groups) EXPECT_EQ(text_reading(group, "MEAN = 1.5")->y, 36);
  // The plots move down by the line, the panels grow by it.
  EXPECT_EQ(under.height, fitting.height + 16);
  EXPECT_EQ(text_reading(under.groups.front(), "probability")->y,
            text_reading(fitting.groups.front(), "probability")->y + 16);
  // Without a width the layout is as it always was.
  EXPECT_EQ(text_reading(panel_grid("T", "", panels).groups[1], "MEAN = 1.5")->y, 20);
}

TEST(PanelGrid, WordsForNoPathWrapEvenlyInANarrowPlot) {
  Panel panel = plain_panel("L = 4, T = 5", "");
  panel.bars = {{0, 1.0}};
  panel.none_note = "no path in any random matrix";
  const auto lines = [&](const PlotOptions& options) {
    std::vector<std::string> found;
    const Figure figure = panel_grid("T", "", {panel, panel, panel}, options);
    for (const FigureText* t : texts_of(figure.groups[0].marks)) {
      if (t->size == 12 && t->anchor == TextAnchor::middle && t->content != "paths in a random matrix" &&
          !t->upright) {
        found.push_back(t->content);
      }
    }
    return found;
  };
  EXPECT_EQ(lines({}), std::vector<std::string>{"no path in any random matrix"});
  PlotOptions options;
  options.width_points = 174 * kMillimetre;
  EXPECT_EQ(lines(options), (std::vector<std::string>{"no path in any", "random matrix"}));
}

TEST(PanelGrid, AWidthTooNarrowForOnePanelIsRefusedWithTheNarrowest) {
  const struct {
    double points;
    LengthUnit unit;
    std::optional<double> font;
    const char* message;  // empty: taken
  } cases[] = {
      {50 * kMillimetre, LengthUnit::millimetre, {},
       "--width: 50mm is too narrow for one panel at a font size of 7 pt; expected at least 61.1mm (or a smaller "
       "font size)"},
      {61.1 * kMillimetre, LengthUnit::millimetre, {}, ""},
      {2 * 72, LengthUnit::inch, 12, "--width: 2in is too narrow for one panel at a font size of 12 pt; expected at "
                                     "least 4.13in (or a smaller font size)"},
      {50 * kMillimetre, LengthUnit::millimetre, 4, ""},
      {170, LengthUnit::point, {}, "--width: 170pt is too narrow for one panel at a font size of 7 pt; expected at "
                                   "least 173.1pt (or a smaller font size)"},
  };
  for (const auto& c : cases) {
    PlotOptions options;
    options.width_points = c.points;
    options.width_unit = c.unit;
    options.font_points = c.font;
    EXPECT_NEAR(narrowest_figure_points(options), 272 * c.font.value_or(7) / 11, 1e-9);
    if (*c.message == 0) {
      EXPECT_NO_THROW(check_figure_width(options));
      EXPECT_NO_THROW(panel_grid("T", "", panels_of(2), options));
      continue;
    }
    try {
      check_figure_width(options);
      ADD_FAILURE() << c.message;
    } catch (const UsageError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
    EXPECT_THROW(panel_grid("T", "", panels_of(2), options), UsageError);
  }
}

}  // namespace
}  // namespace formats
