// Tests of the count by families of completions: against the plain walk on a
// broad table of matrices (2 to 256 species, every fill, near-complete
// hierarchies, observed-like sparse groups, both-way pairs, odd entries), and
// against closed forms where the walk could never finish.
#include "compute/completion_count.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "compute/exact_count.h"
#include "compute/wide_mask.h"
#include "compute/wide_path_count.h"
#include "tests/compute/wide_reference.h"

namespace {

using compute::ExactCount;
using compute::exact_binomial;
using compute_testing::Random;
using compute_testing::Table;

std::vector<ExactCount> count_of(const Table& t, const std::function<void()>& look = {}) {
  switch (compute::words_for_species(t.n)) {
    case 1: return compute::paths_by_size<1>(t.wins<1>(), t.n, look);
    case 2: return compute::paths_by_size<2>(t.wins<2>(), t.n, look);
    case 3: return compute::paths_by_size<3>(t.wins<3>(), t.n, look);
    default: return compute::paths_by_size<4>(t.wins<4>(), t.n, look);
  }
}

void expect_walk_count(const Table& t, const std::string& what) {
  SCOPED_TRACE(what + ", " + std::to_string(t.n) + " species");
  std::vector<int64_t> walked;
  compute_testing::plain_walk(t, walked, [](const std::vector<int32_t>&) {});
  const std::vector<ExactCount> sizes = count_of(t);
  ASSERT_EQ(sizes.size(), static_cast<std::size_t>(t.n) + 1);
  EXPECT_EQ(sizes[0], 1);
  EXPECT_EQ(sizes[1], t.n);
  for (int32_t length = 1; length <= t.n - 1; ++length) {
    ASSERT_EQ(sizes[static_cast<std::size_t>(length + 1)], walked[static_cast<std::size_t>(length - 1)])
        << "length " << length;
  }
}

TEST(CompletionCount, AgreesWithThePlainWalkOnRandomFills) {
  Random random{2101};
  for (const int32_t n : {2, 3, 5, 13, 14, 31, 32, 33, 47, 64, 65, 100, 128, 129, 192, 193, 256}) {
    for (const double fill : {0.0, 0.02, 0.1, 0.5, 0.9, 0.98, 1.0}) {
      // Dense fills make millions of paths at a hundred species and more,
      // too many for the reference walk.
      if (fill > 0.1 && fill < 0.9 && n > 40) continue;
      expect_walk_count(compute_testing::random_fill(random, n, fill), "fill " + std::to_string(fill));
    }
  }
}

TEST(CompletionCount, AgreesWithThePlainWalkOnNearCompleteHierarchies) {
  Random random{2102};
  for (const int32_t n : {2, 4, 9, 13, 16, 18}) {
    for (const int32_t reversals : {0, 1, 3, 10, 40}) {
      expect_walk_count(compute_testing::near_complete(random, n, reversals),
                        std::to_string(reversals) + " reversals");
    }
  }
  // A near-complete hierarchy of 16 species inside a sparse group of many.
  for (const int32_t n : {40, 130, 256}) {
    Table t = compute_testing::observed_group(random, n, 0.02);
    const std::vector<int32_t> core = compute_testing::shuffled(random, compute_testing::first_species(n));
    compute_testing::set_hierarchy(t, std::vector<int32_t>(core.begin(), core.begin() + 16));
    for (int r = 0; r < 3; ++r) std::swap(t(core[r], core[r + 7]), t(core[r + 7], core[r]));
    expect_walk_count(t, "hierarchy inside a sparse group");
  }
}

TEST(CompletionCount, AgreesWithThePlainWalkOnObservedGroups) {
  Random random{2103};
  for (const int32_t n : {6, 12, 20, 35, 45, 61, 132, 151, 256}) {
    for (const double met : {0.003, 0.05, 0.2, 0.36, 0.7}) {
      if (met * n > 30) continue;  // rich groups make too many paths for the walk
      expect_walk_count(compute_testing::observed_group(random, n, met), "met " + std::to_string(met));
    }
  }
}

TEST(CompletionCount, OddEntriesDecideNoPair) {
  Random random{2104};
  for (const int32_t n : {5, 20, 70}) {
    Table t = compute_testing::near_complete(random, std::min(n, 15), 2);
    Table wide(n);
    for (int32_t i = 1; i <= t.n; ++i) {
      for (int32_t j = 1; j <= t.n; ++j) wide(i, j) = t(i, j);
    }
    for (int e = 0; e < 6; ++e) {
      const int32_t i = random.below(std::min(n, 15)) + 1;
      const int32_t j = random.below(std::min(n, 15)) + 1;
      wide(i, j) = (e % 3 == 0) ? 2 : (e % 3 == 1) ? -1 : 7;
    }
    expect_walk_count(wide, "odd entries");
  }
}

// A complete hierarchy 1 > 2 > ... > n with the pair (i, j) turned round: a
// set is a path unless it holds i, j and a species between them.
ExactCount with_one_reversal(int32_t n, int32_t between, int32_t size) {
  ExactCount failing = 0;
  for (int32_t inner = 1; inner <= between; ++inner) {
    failing += exact_binomial(between, inner) * exact_binomial(n - 2 - between, size - 2 - inner);
  }
  return exact_binomial(n, size) - failing;
}

TEST(CompletionCount, ClosedFormsBeyondAnyWalk) {
  for (const int32_t n : {33, 64, 100, 200, 256}) {
    SCOPED_TRACE(n);
    Table complete(n);
    compute_testing::set_hierarchy(complete, compute_testing::first_species(n));
    const std::vector<ExactCount> all = count_of(complete);
    ExactCount total = 0;
    for (int32_t size = 0; size <= n; ++size) {
      ASSERT_EQ(all[static_cast<std::size_t>(size)], exact_binomial(n, size)) << size;
      total += all[static_cast<std::size_t>(size)];
    }
    // 2^n sets in all (for 256 species the sum wraps to 0 in 256 bits).
    EXPECT_EQ(total, n == 256 ? ExactCount{0} : ExactCount{1} << n);

    for (const int32_t between : {1, 5, n - 2}) {
      Table reversed = complete;
      const int32_t i = 1;
      const int32_t j = i + between + 1;
      std::swap(reversed(i, j), reversed(j, i));
      const std::vector<ExactCount> sizes = count_of(reversed);
      for (int32_t size = 0; size <= n; ++size) {
        ASSERT_EQ(sizes[static_cast<std::size_t>(size)], with_one_reversal(n, between, size))
            << between << " between, size " << size;
      }
    }
  }
  // Separate hierarchies with nothing decided between them: the counts add.
  Table blocks(256);
  const std::vector<int32_t> sizes = {100, 90, 66};
  int32_t start = 1;
  for (const int32_t size : sizes) {
    std::vector<int32_t> block(static_cast<std::size_t>(size));
    std::iota(block.begin(), block.end(), start);
    compute_testing::set_hierarchy(blocks, block);
    start += size;
  }
  const std::vector<ExactCount> counted = count_of(blocks);
  for (int32_t size = 2; size <= 256; ++size) {
    ExactCount expected = 0;
    for (const int32_t s : sizes) expected += exact_binomial(s, size);
    ASSERT_EQ(counted[static_cast<std::size_t>(size)], expected) << size;
  }
}

// Layers of random matrices stacked, every species of a layer beating every
// species of the layers below, in shuffled numbering: a path is a union of
// one path (or none) from each layer, so the counts are the product of the
// layers' walked counts as polynomials in the size.
TEST(CompletionCount, StackedLayersMultiply) {
  Random random{2106};
  for (const std::vector<int32_t>& sizes :
       {std::vector<int32_t>{9, 1, 14, 1, 1, 20}, std::vector<int32_t>{30, 30, 30, 30, 30, 30, 30, 30, 16}}) {
    int32_t n = 0;
    for (const int32_t size : sizes) n += size;
    const std::vector<int32_t> numbering = compute_testing::shuffled(random, compute_testing::first_species(n));
    Table stacked(n);
    std::vector<ExactCount> expected = {1};
    int32_t start = 0;
    for (const int32_t size : sizes) {
      const Table layer = compute_testing::random_fill(random, size, 0.4);
      const auto species = [&](int32_t s) { return numbering[static_cast<std::size_t>(start + s - 1)]; };
      for (int32_t i = 1; i <= size; ++i) {
        for (int32_t j = 1; j <= size; ++j) stacked(species(i), species(j)) = layer(i, j);
        for (int32_t below = start + size; below < n; ++below) stacked(species(i), numbering[static_cast<std::size_t>(below)]) = 1;
      }
      std::vector<int64_t> walked;
      compute_testing::plain_walk(layer, walked, [](const std::vector<int32_t>&) {});
      std::vector<ExactCount> own = {1, static_cast<uint64_t>(size)};
      for (const int64_t count : walked) own.push_back(static_cast<uint64_t>(count));
      std::vector<ExactCount> product(expected.size() + own.size() - 1);
      for (std::size_t a = 0; a < expected.size(); ++a) {
        for (std::size_t b = 0; b < own.size(); ++b) product[a + b] += expected[a] * own[b];
      }
      expected = product;
      start += size;
    }
    const std::vector<ExactCount> counted = count_of(stacked);
    ASSERT_EQ(counted.size(), static_cast<std::size_t>(n) + 1);
    for (std::size_t t = 0; t <= static_cast<std::size_t>(n); ++t) {
      ASSERT_EQ(counted[t], t < expected.size() ? expected[t] : ExactCount{0}) << "size " << t << " of " << n;
    }
  }
}

TEST(CompletionCount, TheLookCanAbandonALongCount) {
  Random random{2105};
  const Table rich = compute_testing::random_fill(random, 200, 0.5);
  int looks = 0;
  EXPECT_THROW(count_of(rich,
                        [&looks] {
                          if (++looks == 3) throw std::runtime_error("stop");
                        }),
               std::runtime_error);
  EXPECT_EQ(looks, 3);
}

// The count cut short at `most` members, with its progress reports.
struct Limited {
  std::vector<ExactCount> sizes;
  std::vector<std::pair<int64_t, int64_t>> reports;
};

Limited limited_count(const Table& t, int32_t most) {
  Limited result;
  compute::CompletionWatch watch;
  watch.most_members = most;
  watch.progress = [&result](int64_t done, int64_t total) { result.reports.emplace_back(done, total); };
  switch (compute::words_for_species(t.n)) {
    case 1: result.sizes = compute::paths_by_size<1>(t.wins<1>(), t.n, watch); break;
    case 2: result.sizes = compute::paths_by_size<2>(t.wins<2>(), t.n, watch); break;
    case 3: result.sizes = compute::paths_by_size<3>(t.wins<3>(), t.n, watch); break;
    default: result.sizes = compute::paths_by_size<4>(t.wins<4>(), t.n, watch); break;
  }
  return result;
}

// The counts cut short at 2..7 members are the first sizes of `whole`.
void expect_prefixes(const Table& t, const std::vector<ExactCount>& whole, const std::string& what) {
  for (const int32_t most : {2, 3, 4, 5, 7}) {
    SCOPED_TRACE(what + ", " + std::to_string(t.n) + " species, at most " + std::to_string(most));
    const std::vector<ExactCount> sizes = limited_count(t, most).sizes;
    ASSERT_EQ(sizes.size(), static_cast<std::size_t>(std::min(most, t.n)) + 1);
    for (std::size_t size = 0; size < sizes.size(); ++size) ASSERT_EQ(sizes[size], whole[size]) << "size " << size;
  }
}

TEST(CompletionCount, CutShortAgreesWithTheWholeCount) {
  Random random{2106};
  // Random fills (both-way pairs among them), tournaments, observed groups,
  // near-complete hierarchies, and a hierarchy inside a sparse group, where
  // the layers, the binomials and the remembered sets are all met.
  std::vector<std::pair<Table, std::string>> cases;
  for (const int32_t n : {3, 14, 33, 40}) cases.emplace_back(compute_testing::random_fill(random, n, 0.5), "half fill");
  for (const int32_t n : {5, 20, 36}) cases.emplace_back(compute_testing::random_tournament(random, n), "tournament");
  for (const int32_t n : {61, 132, 256}) cases.emplace_back(compute_testing::observed_group(random, n, 0.1), "group");
  for (const int32_t n : {16, 18}) cases.emplace_back(compute_testing::near_complete(random, n, 3), "near complete");
  Table blocks = compute_testing::observed_group(random, 200, 0.02);
  compute_testing::set_hierarchy(blocks, compute_testing::first_species(70));
  std::swap(blocks(3, 40), blocks(40, 3));
  cases.emplace_back(blocks, "hierarchy inside a sparse group");
  for (const auto& [t, what] : cases) {
    std::vector<int64_t> walked;
    if (t.n <= 40) {
      compute_testing::plain_walk(t, walked, [](const std::vector<int32_t>&) {});
      const std::vector<ExactCount> whole = count_of(t);
      for (std::size_t l = 0; l < walked.size(); ++l) ASSERT_EQ(whole[l + 2], walked[l]) << what;
    }
    expect_prefixes(t, count_of(t), what);
  }
}

TEST(CompletionCount, CutShortAgreesWithTheLimitedWalksOfTournaments) {
  // Where the whole count takes minutes: against the plain walk stopped at
  // the same depth, and against the random matrices' count by dominance
  // order (wide_path_count.h), stopped there too.
  Random random{2107};
  for (const int32_t n : {48, 64}) {
    const Table t = compute_testing::random_tournament(random, n);
    std::vector<int64_t> walked;
    compute_testing::plain_walk(t, walked, [](const std::vector<int32_t>&) {}, 5);
    const std::vector<ExactCount> sizes = limited_count(t, 5).sizes;
    for (int32_t length = 1; length <= 4; ++length) ASSERT_EQ(sizes[length + 1], walked[length - 1]) << n << " " << length;
    EXPECT_EQ(walked[4], 0);
  }
  for (const int32_t n : {96, 160, 256}) {
    SCOPED_TRACE(n);
    const Table t = compute_testing::random_tournament(random, n);
    const std::vector<ExactCount> sizes = limited_count(t, 5).sizes;
    compute::HugeLengthCounts counts;
    switch (compute::words_for_species(n)) {
      case 2: compute::count_wide_paths<2>(t.wins<2>(), n, counts, 4); break;
      case 3: compute::count_wide_paths<3>(t.wins<3>(), n, counts, 4); break;
      default: compute::count_wide_paths<4>(t.wins<4>(), n, counts, 4); break;
    }
    for (int32_t length = 1; length <= 4; ++length) ASSERT_EQ(sizes[length + 1], counts[length - 1]) << length;
    // In a tournament a triple is a path unless it is a cycle: the paths of
    // three are the pairs of species beaten by a common one.
    ExactCount triples = 0;
    for (int32_t v = 1; v <= n; ++v) {
      int32_t wins = 0;
      for (int32_t j = 1; j <= n; ++j) wins += t(v, j);
      triples += exact_binomial(wins, 2);
    }
    EXPECT_EQ(sizes[3], triples);
  }
}

TEST(CompletionCount, CutShortKeepsTheClosedForms) {
  // A complete hierarchy of 256: C(256, t) for the sizes kept, through the
  // binomials; with a reversal, through the layers and their product.
  Table complete(256);
  compute_testing::set_hierarchy(complete, compute_testing::first_species(256));
  std::swap(complete(10, 17), complete(17, 10));
  for (const int32_t most : {1, 2, 3, 6, 40}) {
    const std::vector<ExactCount> sizes = limited_count(complete, most).sizes;
    ASSERT_EQ(sizes.size(), static_cast<std::size_t>(most) + 1);
    for (int32_t size = 0; size <= most; ++size) ASSERT_EQ(sizes[size], with_one_reversal(256, 6, size)) << size;
  }
  EXPECT_EQ(limited_count(complete, 0).sizes, std::vector<ExactCount>{1});
}

TEST(CompletionCount, ReportsItsBranchesInOrder) {
  Random random{2108};
  for (const int32_t most : {4, compute::kEveryLength}) {
    const Table t = compute_testing::random_tournament(random, 40);
    const Limited counted = limited_count(t, most);
    ASSERT_GE(counted.reports.size(), 2u);
    // The branches are the decided pairs, every one of them a top species
    // and one it beats.
    const int64_t pairs = 40 * 39 / 2;
    EXPECT_EQ(counted.reports.front(), std::make_pair(int64_t{0}, pairs));
    EXPECT_EQ(counted.reports.back(), std::make_pair(pairs, pairs));
    for (std::size_t r = 1; r < counted.reports.size(); ++r) {
      ASSERT_GE(counted.reports[r].first, counted.reports[r - 1].first);
      ASSERT_EQ(counted.reports[r].second, pairs);
    }
    // Finer than one report per top species.
    EXPECT_GT(counted.reports.size(), 100u);
  }
}

TEST(CompletionCount, TheProgressCanAbandonALongCount) {
  Random random{2109};
  const Table t = compute_testing::random_tournament(random, 160);
  compute::CompletionWatch watch;
  int reports = 0;
  watch.progress = [&reports](int64_t, int64_t) {
    if (++reports == 20) throw std::runtime_error("stop");
  };
  EXPECT_THROW(compute::paths_by_size<3>(t.wins<3>(), 160, watch), std::runtime_error);
  EXPECT_EQ(reports, 20);
}

TEST(ExactCount, BinomialsAndTheirDigits) {
  EXPECT_EQ(compute::to_decimal(exact_binomial(256, 128)),
            "5768658823449206338089748357862286887740211701975162032608436567264518750790");
  EXPECT_EQ(exact_binomial(60, 30), 118264581564861424ull);
  EXPECT_EQ(exact_binomial(5, 6), 0);
  EXPECT_EQ(exact_binomial(5, -1), 0);
  const compute::BinomialTable table(256);
  for (const int32_t m : {0, 1, 64, 255, 256}) {
    for (const int32_t k : {-1, 0, 1, m / 2, m - 1, m, m + 1}) EXPECT_EQ(table(m, k), exact_binomial(m, k)) << m << " " << k;
  }
  EXPECT_EQ(compute::to_double(exact_binomial(64, 32)), 1832624140942590534.0);
}

}  // namespace
