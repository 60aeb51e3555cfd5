// Tests of the count of wide random matrices by dominance order, against the
// plain walk, for every width of the masks.
#include "compute/wide_path_count.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/compute/wide_reference.h"

namespace {

using compute_testing::Random;
using compute_testing::Table;

// Each table is counted twice, by the plain walk over its entries and by count_wide_paths over its
// decided wins packed into Words mask words, and the two results are compared length by length.
// Random fills, sparse groups and near-hierarchies all draw on one seeded generator, so adding or
// reordering a call shifts the tables after it.
template <int Words>
void expect_walk_count(const Table& t, const std::string& what) {
  SCOPED_TRACE(what + ", " + std::to_string(t.n) + " species");
  std::vector<int64_t> walked;
  compute_testing::plain_walk(t, walked, [](const std::vector<int32_t>&) {});
  compute::HugeLengthCounts counts;
  // No count is negative, so a -5 left in the range compared below means a length was not written;
  // one without paths must come back as 0.
  counts.fill(-5);
  compute::count_wide_paths<Words>(t.wins<Words>(), t.n, counts);
  for (int32_t length = 1; length <= t.n - 1; ++length) {
    ASSERT_EQ(counts[static_cast<std::size_t>(length - 1)], walked[static_cast<std::size_t>(length - 1)])
        << "length " << length;
  }
  // Lengths beyond the community are left alone.
  for (std::size_t l = static_cast<std::size_t>(t.n - 1); l < counts.size(); ++l) ASSERT_EQ(counts[l], -5);
}

TEST(WidePathCount, AgreesWithThePlainWalk) {
  Random random{2111};
  for (const double fill : {0.0, 0.08, 0.3, 0.5, 0.92, 1.0}) {
    expect_walk_count<1>(compute_testing::random_fill(random, 33, fill), "fill");
    expect_walk_count<1>(compute_testing::random_fill(random, 64, fill), "fill");
    // A pair is decided with chance 2 x 0.5 x 0.5 = 0.5 at fill 0.5, but only about 0.15 at 0.08
    // or 0.92, which keeps the plain walk short on these larger tables.
    if (fill < 0.1 || fill > 0.9) {
      expect_walk_count<2>(compute_testing::random_fill(random, 100, fill), "fill");
      expect_walk_count<3>(compute_testing::random_fill(random, 151, fill), "fill");
      expect_walk_count<4>(compute_testing::random_fill(random, 256, fill), "fill");
    }
  }
  expect_walk_count<2>(compute_testing::observed_group(random, 128, 0.1), "group");
  expect_walk_count<4>(compute_testing::observed_group(random, 200, 0.08), "group");
  expect_walk_count<1>(compute_testing::near_complete(random, 18, 4), "near-complete");
  // A narrow community counted in wide masks.
  expect_walk_count<4>(compute_testing::near_complete(random, 12, 2), "near-complete");
}

}  // namespace
