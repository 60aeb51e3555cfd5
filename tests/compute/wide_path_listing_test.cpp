// Tests of the listing of wide communities: the same paths in the same order
// and dominance orders as the plain walk, and the stop on the listener's word.
#include "compute/wide_path_listing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/compute/wide_reference.h"

namespace {

using compute_testing::Random;
using compute_testing::Table;

// The plain walk and list_wide_paths each collect their paths for the same table, and the two
// lists must match path by path, so both the sequence of sets and the ranking inside each set are
// checked. A second test ends a listing early through the listener's return value. Listeners copy
// what they are given into vectors of their own before comparing.
template <int Words>
void expect_walk_listing(const Table& t, const std::string& what) {
  SCOPED_TRACE(what + ", " + std::to_string(t.n) + " species");
  std::vector<int64_t> walked;
  std::vector<std::vector<int32_t>> expected;
  compute_testing::plain_walk(t, walked, [&expected](const std::vector<int32_t>& order) { expected.push_back(order); });
  std::vector<std::vector<int32_t>> listed;
  // This listener returns nothing, so the listing has to run to its end and report true. Only the
  // first k entries of order belong to the path.
  const bool complete = compute::list_wide_paths<Words>(t.wins<Words>(), t.n, [&](const auto& order, int32_t k) {
    listed.emplace_back(order.begin(), order.begin() + k);
  });
  EXPECT_TRUE(complete);
  // The sizes must agree before the loop indexes both lists with the same p.
  ASSERT_EQ(listed.size(), expected.size());
  for (std::size_t p = 0; p < listed.size(); ++p) ASSERT_EQ(listed[p], expected[p]) << "path " << p + 1;
}

TEST(WidePathListing, TheWalksPathsInItsOrder) {
  Random random{2121};
  expect_walk_listing<1>(compute_testing::random_fill(random, 40, 0.5), "fill 0.5");
  expect_walk_listing<1>(compute_testing::near_complete(random, 14, 3), "near-complete");
  expect_walk_listing<2>(compute_testing::observed_group(random, 100, 0.15), "group");
  expect_walk_listing<3>(compute_testing::random_fill(random, 151, 0.08), "fill 0.08");
  Table t = compute_testing::observed_group(random, 256, 0.03);
  // Ranks run against species numbers here, and 64, 65 and 129 lie next to multiples of 64, so a
  // path's members come from different mask words. Both directions of each pair are overwritten,
  // so these 8 species alone give 2^8 - 9 = 247 paths.
  compute_testing::set_hierarchy(t, {256, 3, 250, 7, 129, 64, 65, 1});
  expect_walk_listing<4>(t, "hierarchy across the words");
}

TEST(WidePathListing, StopsWhenTheListenerSaysSo) {
  // A full hierarchy of 70 species has 2^70 - 71 paths, so this test can end only if the stop
  // works.
  Table t(70);
  compute_testing::set_hierarchy(t, compute_testing::first_species(70));
  std::vector<std::vector<int32_t>> listed;
  const bool complete = compute::list_wide_paths<2>(t.wins<2>(), t.n, [&](const auto& order, int32_t k) {
    listed.emplace_back(order.begin(), order.begin() + k);
    // The fifth path is stored first, then 5 < 5 yields false; a sixth call would make the final
    // comparison fail.
    return listed.size() < 5;
  });
  EXPECT_FALSE(complete);
  const std::vector<std::vector<int32_t>> first = {{1, 2}, {1, 2, 3}, {1, 2, 3, 4}, {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5, 6}};
  EXPECT_EQ(listed, first);
}

}  // namespace
