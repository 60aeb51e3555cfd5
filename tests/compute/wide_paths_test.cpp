// Tests of the walk over wide matrices of up to 32 species: the incremental
// test's masks (from the entries and from row masks), its counts against the
// walk over the full test and against closed forms, and the two listings.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <stdexcept>
#include <utility>
#include <vector>

#include "compute/incremental_paths.h"
#include "compute/path_counting.h"
#include "compute/set_walk.h"
#include "compute/transitive_paths.h"
#include "tests/compute/path_test_support.h"

namespace {

using compute::BasicCompetitionMatrix;
using compute::BasicCompetitionRows;
using compute::BasicIncrementalPathTest;
using compute::BasicSpeciesMask;
using compute::count_paths;
using compute::species_bit;
using compute::walk_species_sets;
using compute::WideCompetitionMatrix;
using compute::WideIncrementalPathTest;
using compute::WideLengthCounts;
using compute::WidePathTestVisitor;
using compute::WideSpeciesList;
using compute::WideSpeciesMask;

constexpr int kWide = compute::kMaxWideSpecies;

using compute_testing::Random;

// Entries that are neither 0 nor 1, some of them 0 or 1 in their low bits or
// at the edges of the 16- and 8-bit ranges.
const std::vector<int32_t> kOddEntries = {2,     3,     -1,    127,   128,       255,       256,
                                          257,   -255,  -256,  32767, 32768,     65536,     65537,
                                          -32769, 0x7FFFFFFF, INT32_MIN, INT32_MIN + 1};

int64_t choose(int32_t n, int32_t k) {
  if (k < 0 || k > n) return 0;
  int64_t result = 1;
  for (int32_t i = 1; i <= k; ++i) {
    result = result * (n - k + i) / i;
  }
  return result;
}

WideLengthCounts reference_counts(const WideCompetitionMatrix& a, int32_t n) {
  WideLengthCounts counts{};
  WidePathTestVisitor test{a};
  walk_species_sets(n, test, counts);
  return counts;
}

WideLengthCounts fast_counts(const WideCompetitionMatrix& a, int32_t n) {
  WideLengthCounts counts;
  counts.fill(-5);
  count_paths(a, n, counts);
  for (int32_t length = n; length <= kWide - 1; ++length) {
    EXPECT_EQ(counts[length - 1], -5) << "entry beyond n - 1 touched";
    counts[length - 1] = 0;
  }
  return counts;
}

// The longest length with a path, 0 for none.
int32_t longest_length(const WideLengthCounts& counts) {
  for (int32_t length = kWide - 1; length >= 1; --length) {
    if (counts[length - 1] > 0) return length;
  }
  return 0;
}

std::vector<int32_t> random_ranking(Random& random, int32_t n) {
  std::vector<int32_t> ranking;
  for (int32_t s = 1; s <= n; ++s) {
    ranking.push_back(s);
  }
  for (size_t i = ranking.size() - 1; i > 0; --i) {
    std::swap(ranking[i], ranking[static_cast<size_t>(random.below(static_cast<int32_t>(i) + 1))]);
  }
  return ranking;
}

// The matrix in which ranking[0] beats all later species, and so on.
WideCompetitionMatrix hierarchy_of(const std::vector<int32_t>& ranking) {
  WideCompetitionMatrix a;
  for (size_t i = 0; i < ranking.size(); ++i) {
    for (size_t j = i + 1; j < ranking.size(); ++j) {
      a(ranking[i], ranking[j]) = 1;
    }
  }
  return a;
}

template <int Capacity>
void expect_decided_pairs(const BasicCompetitionMatrix<Capacity>& a, int32_t n,
                          const BasicIncrementalPathTest<Capacity>& test, const char* what) {
  using Mask = BasicSpeciesMask<Capacity>;
  for (int32_t x = 1; x <= Capacity; ++x) {
    Mask wins = 0;
    Mask losses = 0;
    for (int32_t s = 1; s <= n && x <= n; ++s) {
      if (s == x) continue;
      if (a(x, s) == 1 && a(s, x) == 0) wins |= species_bit<Mask>(s);
      if (a(s, x) == 1 && a(x, s) == 0) losses |= species_bit<Mask>(s);
    }
    ASSERT_EQ(test.wins(x), wins) << what << ", n = " << n << ", species " << x;
    ASSERT_EQ(test.losses(x), losses) << what << ", n = " << n << ", species " << x;
  }
}

// Entries inside the leading block, odd ones among them, and junk outside it,
// which must never count.
TEST(WideIncrementalPathTest, MasksHoldTheDecidedPairsOnly) {
  Random random{7};
  for (int trial = 0; trial < 400; ++trial) {
    const int32_t n = 2 + random.below(kWide - 1);
    const int32_t odd_one_in = trial % 2 == 0 ? 4 : 40;
    WideCompetitionMatrix a;
    for (int32_t i = 1; i <= kWide; ++i) {
      for (int32_t j = 1; j <= kWide; ++j) {
        const bool odd = random.below(odd_one_in) == 0 || (i > n || j > n ? random.below(2) == 0 : false);
        a(i, j) = odd ? kOddEntries[static_cast<size_t>(random.below(static_cast<int32_t>(kOddEntries.size())))]
                      : random.below(2);
      }
    }
    expect_decided_pairs(a, n, WideIncrementalPathTest(a, n), "entries");
  }
}

// Row masks of a 0/1 matrix, with any bits of the diagonal and beyond n, give
// the masks and the counts of the matrix itself, for either capacity.
template <int Capacity>
void check_rows_against_entries(Random& random, int trials) {
  using Mask = BasicSpeciesMask<Capacity>;
  using Counts = compute::BasicLengthCounts<Capacity>;
  for (int trial = 0; trial < trials; ++trial) {
    const int32_t n = 2 + random.below(Capacity - 1);
    const int32_t tenths = random.below(11);
    BasicCompetitionMatrix<Capacity> a;
    BasicCompetitionRows<Capacity> rows{};
    for (int32_t i = 1; i <= Capacity; ++i) {
      for (int32_t j = 1; j <= Capacity; ++j) {
        const bool inside = i <= n && j <= n;
        const int32_t entry = i == j ? random.below(2) : random.one_in_tenths(tenths);
        if (inside) a(i, j) = entry;
        if (entry == 1) rows[i - 1] |= species_bit<Mask>(j);
      }
    }
    const BasicIncrementalPathTest<Capacity> from_rows(rows, n);
    expect_decided_pairs(a, n, from_rows, "row masks");
    Counts from_entries;
    from_entries.fill(-1);
    Counts from_masks = from_entries;
    count_paths(a, n, from_entries);
    count_paths(rows, n, from_masks);
    ASSERT_EQ(from_masks, from_entries) << "n = " << n << ", fill " << tenths << "/10";
  }
}

TEST(RowMasks, GiveTheMasksAndCountsOfTheEntries) {
  Random random{8};
  check_rows_against_entries<compute::kMaxSpecies>(random, 300);
  check_rows_against_entries<kWide>(random, 300);
}

// Random matrices of every size and fill (a third of them with ones on the
// diagonal and odd entries), and near hierarchies, whose pairs are broken
// often enough that the walk over the full test stays quick, but long paths
// still occur and fail in every way.
TEST(WideCountPaths, CountsEqualTheWalkOverTheFullTestLengthByLength) {
  Random random{2025};
  int32_t longest = 0;
  for (int32_t n = 2; n <= kWide; ++n) {
    for (int32_t tenths = 0; tenths <= 10; ++tenths) {
      for (int trial = 0; trial < (n <= 16 ? 12 : 4); ++trial) {
        WideCompetitionMatrix a;
        for (int32_t i = 1; i <= n; ++i) {
          for (int32_t j = 1; j <= n; ++j) {
            a(i, j) = i == j ? 0 : random.one_in_tenths(tenths);
          }
        }
        if (trial % 3 == 1) {
          for (int32_t s = 1; s <= n; ++s) a(s, s) = 1;
          for (int junk = random.below(6); junk > 0; --junk) {
            a(1 + random.below(n), 1 + random.below(n)) =
                kOddEntries[static_cast<size_t>(random.below(static_cast<int32_t>(kOddEntries.size())))];
          }
        }
        ASSERT_EQ(fast_counts(a, n), reference_counts(a, n))
            << "n = " << n << ", fill " << tenths << "/10, trial " << trial;
      }
    }
    // Each pair broken with this chance, in tenths: 0 up to 13 species.
    const int32_t broken = n <= 13 ? 1 + random.below(3) : (n <= 20 ? 3 : 4);
    for (int trial = 0; trial < (n <= 20 ? 20 : 6); ++trial) {
      const std::vector<int32_t> ranking = random_ranking(random, n);
      WideCompetitionMatrix a = hierarchy_of(ranking);
      for (int32_t i = 1; i <= n; ++i) {
        for (int32_t j = i + 1; j <= n; ++j) {
          if (random.below(10) >= broken) continue;
          switch (random.below(4)) {
            case 0: std::swap(a(i, j), a(j, i)); break;           // reversed
            case 1: a(i, j) = a(j, i) = 1; break;                 // both ways
            case 2: a(i, j) = a(j, i) = 0; break;                 // neither way
            default: a(i, j) = kOddEntries[static_cast<size_t>(random.below(5))]; break;
          }
        }
      }
      const WideLengthCounts expected = reference_counts(a, n);
      ASSERT_EQ(fast_counts(a, n), expected) << "n = " << n << ", near hierarchy " << trial;
      longest = std::max(longest, longest_length(expected));
    }
    // A hierarchy of 11 to 14 species scattered among random others, a few
    // of its pairs disturbed: long paths of species far apart.
    for (int trial = 0; trial < (n % 4 == 0 && n >= 16 ? 3 : 0); ++trial) {
      WideCompetitionMatrix a;
      for (int32_t i = 1; i <= n; ++i) {
        for (int32_t j = 1; j <= n; ++j) {
          a(i, j) = i == j ? 0 : random.one_in_tenths(5);
        }
      }
      std::vector<int32_t> members = random_ranking(random, n);
      members.resize(static_cast<size_t>(11 + random.below(4)));
      for (size_t i = 0; i < members.size(); ++i) {
        for (size_t j = i + 1; j < members.size(); ++j) {
          a(members[i], members[j]) = 1;
          a(members[j], members[i]) = 0;
        }
      }
      for (int disturbed = random.below(4); disturbed > 0; --disturbed) {
        const int32_t s = members[static_cast<size_t>(random.below(static_cast<int32_t>(members.size())))];
        a(s, 1 + random.below(n)) = random.below(2);
      }
      const WideLengthCounts expected = reference_counts(a, n);
      ASSERT_EQ(fast_counts(a, n), expected) << "n = " << n << ", scattered hierarchy " << trial;
      longest = std::max(longest, longest_length(expected));
    }
  }
  EXPECT_GE(longest, 13) << "no long path checked";
}

using VerdictCheck = compute_testing::VerdictCheck<kWide>;

TEST(WideIncrementalPathTest, ExtensionsAndVisitGiveTheVerdictOfTheFullTest) {
  Random random{99};
  int64_t sets = 0;
  for (int trial = 0; trial < 200; ++trial) {
    const int32_t n = 2 + random.below(kWide - 1);
    const int32_t tenths = random.below(11);
    WideCompetitionMatrix a;
    for (int32_t i = 1; i <= n; ++i) {
      for (int32_t j = 1; j <= n; ++j) {
        a(i, j) = random.below(8) == 0 ? random.below(10) : random.one_in_tenths(tenths);
      }
    }
    VerdictCheck check{a, WideIncrementalPathTest(a, n)};
    WideLengthCounts counts{};
    walk_species_sets(n, check, counts);
    ASSERT_EQ(check.disagreements, 0) << "trial " << trial;
    EXPECT_EQ(counts, reference_counts(a, n));
    sets += check.sets;
  }
  EXPECT_GT(sets, 50000);
}

// Counts per length of sets of `n - |B|` free species and some of B, where
// the only pairs that fail are pairs of B: the independent sets of B with
// free species added, for every way of choosing them.
WideLengthCounts free_species_with_independent_sets(int32_t n, const std::vector<int32_t>& b,
                                                    const std::vector<std::pair<int, int>>& broken) {
  WideLengthCounts counts{};
  const auto free = n - static_cast<int32_t>(b.size());
  for (uint32_t chosen = 0; chosen < (1u << b.size()); ++chosen) {
    bool independent = true;
    for (const auto& [x, y] : broken) {
      independent = independent && !((chosen >> x) & 1u && (chosen >> y) & 1u);
    }
    if (!independent) continue;
    const int32_t taken = std::popcount(chosen);
    for (int32_t length = 1; length <= n - 1; ++length) {
      counts[length - 1] += choose(free, length + 1 - taken);
    }
  }
  return counts;
}

// Deep walks whose counts are known in closed form: a complete hierarchy, one
// with a pair reversed (a set holding both fails exactly when it holds a
// species ranked between them), and one with undecided pairs among a few
// species; and a hierarchy of 27 among 32 species whose other 5 decide
// nothing.
TEST(WideCountPaths, CountsOfHierarchiesInClosedForm) {
  Random random{31};
  for (int32_t n : {20, 24}) {
    const std::vector<int32_t> ranking = random_ranking(random, n);
    WideLengthCounts all{};
    for (int32_t length = 1; length <= n - 1; ++length) all[length - 1] = choose(n, length + 1);
    EXPECT_EQ(fast_counts(hierarchy_of(ranking), n), all) << "complete hierarchy of " << n;

    for (int trial = 0; trial < 3; ++trial) {
      const int32_t high = random.below(n - 1);
      const int32_t low = high + 1 + random.below(n - 1 - high);
      WideCompetitionMatrix a = hierarchy_of(ranking);
      std::swap(a(ranking[high], ranking[low]), a(ranking[low], ranking[high]));
      const int32_t between = low - high - 1;
      WideLengthCounts expected{};
      for (int32_t length = 1; length <= n - 1; ++length) {
        const int32_t size = length + 1;
        expected[length - 1] = choose(n, size) - (choose(n - 2, size - 2) - choose(n - 2 - between, size - 2));
      }
      EXPECT_EQ(fast_counts(a, n), expected) << "n = " << n << ", ranks " << high << " and " << low << " reversed";
    }

    for (int trial = 0; trial < 3; ++trial) {
      std::vector<int32_t> b = random_ranking(random, n);
      b.resize(6);
      WideCompetitionMatrix a = hierarchy_of(ranking);
      std::vector<std::pair<int, int>> broken;
      for (int x = 0; x < 6; ++x) {
        for (int y = x + 1; y < 6; ++y) {
          if (random.below(2) == 0) continue;
          broken.emplace_back(x, y);
          const int32_t s = b[static_cast<size_t>(x)];
          const int32_t t = b[static_cast<size_t>(y)];
          switch (random.below(3)) {
            case 0: a(s, t) = a(t, s) = 1; break;
            case 1: a(s, t) = a(t, s) = 0; break;
            default: a(s, t) = a(t, s) = kOddEntries[static_cast<size_t>(random.below(18))]; break;
          }
        }
      }
      EXPECT_EQ(fast_counts(a, n), free_species_with_independent_sets(n, b, broken))
          << "n = " << n << ", undecided pairs among six species, trial " << trial;
    }
  }
  // A hierarchy of 27 among 32 species, the other 5 beating and beaten by
  // everyone: sets of up to 27 members, the unions' lanes up to 27.
  std::vector<int32_t> ranking = random_ranking(random, kWide);
  WideCompetitionMatrix a = hierarchy_of(ranking);
  for (int32_t i = 27; i < kWide; ++i) {
    for (int32_t s = 1; s <= kWide; ++s) {
      a(ranking[static_cast<size_t>(i)], s) = a(s, ranking[static_cast<size_t>(i)]) = 1;
    }
  }
  WideLengthCounts expected{};
  for (int32_t length = 1; length <= 26; ++length) expected[length - 1] = choose(27, length + 1);
  EXPECT_EQ(fast_counts(a, kWide), expected) << "hierarchy of 27 among 32";
}

TEST(WideCountPaths, FewerThanTwoSpeciesLeaveTheCountsAndEarlierCountsAreReplaced) {
  const WideCompetitionMatrix a = hierarchy_of({3, 1, 2});
  WideLengthCounts nines;
  nines.fill(9);
  for (int32_t n : {1, 0, -2}) {
    WideLengthCounts counts = nines;
    count_paths(a, n, counts);
    EXPECT_EQ(counts, nines) << "n = " << n;
  }
  Random random{5};
  WideLengthCounts counts;
  count_paths(hierarchy_of(random_ranking(random, 20)), 20, counts);
  count_paths(a, 3, counts);
  EXPECT_EQ(counts[0], 3);
  EXPECT_EQ(counts[1], 1);
  EXPECT_EQ(counts[2], choose(20, 4)) << "entries beyond n - 1 are the caller's";
}

// ---- Listings ----

using Listed = std::vector<std::vector<int32_t>>;

// Collects the paths it is handed; asks to stop after `cap` of them, and
// throws at a path handed over after that, which ends a walk that would not
// stop by itself.
template <int Capacity>
struct BasicCollector {
  Listed paths;
  size_t cap = SIZE_MAX;

  bool operator()(const compute::BasicSpeciesList<Capacity>& order, int32_t k) {
    if (paths.size() >= cap) throw std::logic_error("a path handed over after the listener asked to stop");
    paths.emplace_back(order.begin(), order.begin() + k);
    return paths.size() < cap;
  }
};

using Collector = BasicCollector<kWide>;

template <int Capacity>
Listed reference_listing(const BasicCompetitionMatrix<Capacity>& a, int32_t n) {
  BasicCollector<Capacity> collector;
  compute::BasicPathListingVisitor<Capacity, BasicCollector<Capacity>> listing(a, collector);
  compute::BasicLengthCounts<Capacity> counts{};
  walk_species_sets(n, listing, counts);
  return collector.paths;
}

template <int Capacity>
Listed fast_listing(const BasicCompetitionMatrix<Capacity>& a, int32_t n, size_t cap = SIZE_MAX,
                    bool* complete = nullptr) {
  BasicCollector<Capacity> collector{{}, cap};
  const bool all = compute::list_paths(a, n, collector);
  if (complete != nullptr) *complete = all;
  return collector.paths;
}

// Species 29 > 3 > 32 > 17 and 30 > 1 among 32 species that decide nothing
// else: every set in the order of the walk, each path from its top species.
TEST(WideListing, OrderOfTheSetsAndOfEachPath) {
  WideCompetitionMatrix a = hierarchy_of({29, 3, 32, 17});
  a(30, 1) = 1;
  const Listed expected = {{30, 1},     {3, 17},    {29, 3, 17}, {29, 3, 32, 17}, {3, 32, 17}, {29, 3},
                           {29, 3, 32}, {3, 32},    {29, 17},    {29, 32, 17},    {32, 17},    {29, 32}};
  EXPECT_EQ(reference_listing(a, kWide), expected);
  EXPECT_EQ(fast_listing(a, kWide), expected);
  Collector collector;
  compute::WideFastPathListingVisitor<Collector> listing(a, kWide, collector);
  WideLengthCounts counts{};
  walk_species_sets(kWide, listing, counts);
  EXPECT_EQ(collector.paths, expected);
  EXPECT_EQ(counts[0], 7);
  EXPECT_EQ(counts[1], 4);
  EXPECT_EQ(counts[2], 1);
  EXPECT_EQ(counts[3], 0);
}

// Random matrices and disturbed hierarchies, for either capacity.
template <int Capacity>
size_t check_fast_listing(Random& random, int trials) {
  size_t paths = 0;
  for (int trial = 0; trial < trials; ++trial) {
    const int32_t n = 2 + random.below(Capacity - 1);
    BasicCompetitionMatrix<Capacity> a;
    std::vector<int32_t> ranking = random_ranking(random, n);
    for (int32_t i = 1; i <= n; ++i) {
      for (int32_t j = 1; j <= n; ++j) {
        const int32_t above = static_cast<int32_t>(std::find(ranking.begin(), ranking.end(), i) -
                                                   std::find(ranking.begin(), ranking.end(), j));
        if (trial % 2 == 0) {
          a(i, j) = random.below(10) == 0 ? random.below(3) : random.one_in_tenths(trial % 11);
        } else {
          a(i, j) = random.below(10) < (n <= 16 ? 2 : 4) ? random.below(2) : (above < 0 ? 1 : 0);
        }
      }
    }
    const Listed expected = reference_listing(a, n);
    EXPECT_EQ(fast_listing(a, n), expected) << "capacity " << Capacity << ", trial " << trial << ", n = " << n;
    paths += expected.size();
  }
  return paths;
}

TEST(Listing, FastListingEqualsTheListingByTheFullTest) {
  Random random{123};
  EXPECT_GT(check_fast_listing<compute::kMaxSpecies>(random, 150), 5000u);
  EXPECT_GT(check_fast_listing<kWide>(random, 150), 20000u);
}

// All sets of 1..n in the walk's order (lexicographic order of increasing
// lists), from an independent recursion, up to `limit` of them.
void sets_in_order(int32_t n, std::vector<int32_t>& set, size_t limit, Listed& out) {
  for (int32_t s = set.back() + 1; s <= n && out.size() < limit; ++s) {
    set.push_back(s);
    out.push_back(set);
    sets_in_order(n, set, limit, out);
    set.pop_back();
  }
}

// A complete hierarchy of 32 species has 2^32 - 33 paths: the listener stops
// both listings after a few, which are the first sets, each in rank order.
TEST(WideListing, ListenerStopsTheListingOfACompleteHierarchy) {
  Random random{64};
  const std::vector<int32_t> ranking = random_ranking(random, kWide);
  const WideCompetitionMatrix a = hierarchy_of(ranking);
  std::vector<int32_t> rank_of(kWide + 1);
  for (int32_t r = 0; r < kWide; ++r) rank_of[static_cast<size_t>(ranking[static_cast<size_t>(r)])] = r;
  for (size_t cap : {1u, 31u, 32u, 5000u}) {
    Listed expected;
    for (int32_t first = 1; first <= kWide && expected.size() < cap; ++first) {
      std::vector<int32_t> set = {first};
      sets_in_order(kWide, set, cap, expected);
    }
    for (auto& path : expected) {
      std::sort(path.begin(), path.end(), [&rank_of](int32_t x, int32_t y) {
        return rank_of[static_cast<size_t>(x)] < rank_of[static_cast<size_t>(y)];
      });
    }
    bool complete = true;
    EXPECT_EQ(fast_listing(a, kWide, cap, &complete), expected) << "cap " << cap;
    EXPECT_FALSE(complete);

    Collector collector{{}, cap};
    compute::WidePathListingVisitor<Collector> listing(a, collector);
    WideLengthCounts counts{};
    walk_species_sets(kWide, listing, counts);
    EXPECT_TRUE(listing.finished());
    EXPECT_EQ(collector.paths, expected) << "cap " << cap;
    int64_t listed = 0;
    for (int64_t c : counts) listed += c;
    EXPECT_EQ(listed, static_cast<int64_t>(cap)) << "the counts of the listed sets";
  }
  // A cap above the number of paths lists them all.
  const WideCompetitionMatrix small = hierarchy_of({4, 2, 9, 1});
  bool complete = false;
  EXPECT_EQ(fast_listing(small, kWide, 12, &complete).size(), 11u);
  EXPECT_TRUE(complete);
}

}  // namespace
