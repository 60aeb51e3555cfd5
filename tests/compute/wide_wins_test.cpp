// Tests of the wide bit matrices: the transposition against the entries one
// by one, and the decided wins of row masks and of entry tables.
#include "compute/wide_wins.h"

#include <gtest/gtest.h>

#include "compute/wide_mask.h"
#include "tests/compute/path_test_support.h"

namespace {

// Random bit matrices are put through the transposition and the extraction of decided wins, and
// each result bit is checked against the input entries it depends on. The wins are built from row
// masks and from an entry function, which must agree with each other and with the rule written out
// in the test. Set operations on a single mask are checked last, with species chosen around
// multiples of 64. Row indexes start at 0 while species numbers start at 1, hence the r - 1 and c
// - 1.
template <int Words>
void expect_transposed(uint64_t seed) {
  compute_testing::Random random{seed};
  compute::WideMaskRows<Words> rows;
  for (auto& row : rows) {
    for (auto& w : row.words) w = random.next();
  }
  const compute::WideMaskRows<Words> columns = compute::transposed(rows);
  // The full square of 64 x Words is compared, so bits that cross from one word to another are
  // covered as well as those inside a word.
  for (int r = 1; r <= 64 * Words; ++r) {
    for (int c = 1; c <= 64 * Words; ++c) ASSERT_EQ(columns[c - 1].has(r), rows[r - 1].has(c)) << r << " " << c;
  }
}

TEST(WideWins, Transposition) {
  expect_transposed<1>(1);
  expect_transposed<2>(2);
  expect_transposed<3>(3);
  expect_transposed<4>(4);
}

TEST(WideWins, WinsOfOnesAndOfEntries) {
  compute_testing::Random random{7};
  // The masks stay four words wide while n varies, so sizes below, at and just past a word
  // boundary all leave unused species except 256.
  for (const int32_t n : {33, 64, 65, 150, 256}) {
    compute::WideMaskRows<4> ones;
    // Bits are random on the diagonal and beyond n too; neither may appear in the wins.
    for (auto& row : ones) {
      for (auto& w : row.words) w = random.next();
    }
    const compute::WideMaskRows<4> wins = compute::wins_of_ones(ones, n);
    const auto entry = [&ones](int32_t i, int32_t j) { return ones[i - 1].has(j) ? 1 : 0; };
    EXPECT_EQ(wins, compute::wins_of_entries<4>(n, entry));
    for (int32_t i = 1; i <= 256; ++i) {
      for (int32_t j = 1; j <= 256; ++j) {
        const bool expected = i <= n && j <= n && i != j && entry(i, j) == 1 && entry(j, i) == 0;
        ASSERT_EQ(wins[i - 1].has(j), expected) << i << " " << j;
      }
    }
  }
  // Only entries exactly 1 against exactly 0 decide a pair.
  const auto odd = [](int32_t i, int32_t j) { return i == 1 && j == 2 ? 2 : i == 2 && j == 3 ? 1 : 0; };
  const compute::WideMaskRows<1> wins = compute::wins_of_entries<1>(3, odd);
  // Species 1 has 2 against 0 over species 2, which decides nothing, while species 2 has 1 against
  // 0 over species 3, the single win counted below.
  EXPECT_FALSE(wins[0].has(2));
  EXPECT_TRUE(wins[1].has(3));
  EXPECT_EQ(wins[0].count() + wins[1].count() + wins[2].count(), 1);
}

TEST(WideMask, SetsOfSpecies) {
  using Mask = compute::WideMask<4>;
  // 130 is two full words of 64 plus 2 bits, so the limit falls inside the third word.
  const Mask up = Mask::up_to(130);
  EXPECT_EQ(up.count(), 130);
  EXPECT_TRUE(up.has(130));
  EXPECT_FALSE(up.has(131));
  EXPECT_EQ(Mask::up_to(0).count(), 0);
  EXPECT_EQ(Mask::up_to(256).count(), 256);
  EXPECT_EQ(compute::species_after<4>(200).first(), 201);
  // Species 201 to 256 remain, 256 - 200 = 56 of them.
  EXPECT_EQ(compute::species_after<4>(200).count(), 56);
  Mask some;
  // Added out of order on purpose for the check below: for_each must visit species in increasing
  // order.
  for (const int s : {256, 1, 64, 65, 128}) some.add(s);
  std::vector<int> seen;
  some.for_each([&seen](int s) { seen.push_back(s); });
  EXPECT_EQ(seen, (std::vector<int>{1, 64, 65, 128, 256}));
  // 1, 64, 65 and 128 are within 130; 256 is not.
  EXPECT_EQ(some.count_common(up), 4);
  some.remove(1);
  EXPECT_EQ(some.first(), 64);
  EXPECT_TRUE(some.without(some).empty());
  EXPECT_EQ(compute::words_for_species(33), 1);
  EXPECT_EQ(compute::words_for_species(65), 2);
  EXPECT_EQ(compute::words_for_species(256), 4);
}

}  // namespace
