// The count ticks of the pictures: never two labels closer than their width
// and a gap, whatever the span, from a handful of counts to the 4294967263
// paths of a complete hierarchy of 32 species.
#include "formats/axis_ticks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace formats {
namespace {

TEST(AxisTicks, LabelsNeverMeetAndStayWithinTheAxis) {
  constexpr double kAxis = 268;  // the plot width of a panel
  constexpr int kSize = 11;
  const struct {
    int64_t low;
    int64_t high;
  } spans[] = {{0, 0},        {0, 1},          {0, 6},          {3, 14},         {97, 130},
               {0, 119},      {1000, 1499},    {0, 35960},      {123456, 987654}, {0, 601080390},
               {0, 4294967263}, {4294967000, 4294967263}};
  for (const auto& s : spans) {
    SCOPED_TRACE(std::to_string(s.low) + ".." + std::to_string(s.high));
    const double per_count = kAxis / (static_cast<double>(s.high - s.low) + 1);
    const std::vector<int64_t> ticks = count_ticks(s.low, s.high, per_count, kSize, 6);
    ASSERT_FALSE(ticks.empty());
    EXPECT_LE(ticks.size(), 6u);
    for (std::size_t i = 0; i < ticks.size(); ++i) {
      EXPECT_GE(ticks[i], s.low);
      EXPECT_LE(ticks[i], s.high);
      if (i == 0) continue;
      const double apart = static_cast<double>(ticks[i] - ticks[i - 1]) * per_count;
      const double room = (text_width(std::to_string(ticks[i]), kSize) + text_width(std::to_string(ticks[i - 1]), kSize)) / 2;
      EXPECT_GT(apart, room) << ticks[i - 1] << " and " << ticks[i];
    }
  }
}

TEST(AxisTicks, StepsAreOneTwoOrFiveTimesAPowerOfTen) {
  EXPECT_EQ(count_ticks(0, 6, 268.0 / 7, 11, 6), (std::vector<int64_t>{0, 2, 4, 6}));
  EXPECT_EQ(count_ticks(0, 3, 268.0 / 4, 11, 6), (std::vector<int64_t>{0, 1, 2, 3}));
  EXPECT_EQ(count_ticks(3, 14, 268.0 / 12, 11, 6), (std::vector<int64_t>{4, 6, 8, 10, 12, 14}));
  EXPECT_EQ(count_ticks(3, 14, 100.0 / 12, 11, 6), (std::vector<int64_t>{5, 10}));
  EXPECT_EQ(count_ticks(-7, -1, 268.0 / 7, 11, 6), (std::vector<int64_t>{-6, -4, -2}));
  EXPECT_TRUE(count_ticks(5, 4, 1, 11, 6).empty());
}

TEST(AxisTicks, EstimatesWidthsByCharacters) {
  EXPECT_DOUBLE_EQ(text_width("1000", 10), 4 * 10 * kCharacterWidth);
  EXPECT_DOUBLE_EQ(text_width("Tr\xC3\xA8" "fle", 10), 6 * 10 * kCharacterWidth);
}

}  // namespace
}  // namespace formats
