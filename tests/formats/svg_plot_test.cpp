// The choices of the kadris picture: P as the clean p-value, the axis that
// gives way to an arrow when M lies far off, the panels chosen by the
// picture options, and words where no random matrix held a path.
#include "formats/svg_plot.h"

#include <gtest/gtest.h>

#include <string>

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

}  // namespace
}  // namespace formats
