#include "core/dominance_indices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <random>
#include <stdexcept>
#include <vector>

#include "compute/parallel_iterations.h"
#include "tests/support/run_threads.h"

namespace core {
namespace {

WinCounts counts(const std::vector<std::vector<int64_t>>& rows) {
  WinCounts wins(static_cast<int32_t>(rows.size()));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    for (std::size_t j = 0; j < rows.size(); ++j) wins(static_cast<int32_t>(i + 1), static_cast<int32_t>(j + 1)) = rows[i][j];
  }
  return wins;
}

// ---------------------------------------------------------------------------
// A reference written apart from the library: matrices as nested vectors,
// sums in the other order, the regression through both means, the triads by
// their three corners, and h' as the mean of h over every fill of the pairs
// never seen.

using Grid = std::vector<std::vector<double>>;

struct Reference {
  std::optional<double> dci, ttri, h_prime, steepness;
  std::vector<double> ds, norm_ds;
};

double h_of(const std::vector<double>& v, int n) {
  double sum = 0;
  for (double x : v) sum += (x - (n - 1) / 2.0) * (x - (n - 1) / 2.0);
  return 12.0 / (double(n) * n * n - n) * sum;
}

Reference reference(const WinCounts& wins, ScoreMethod method) {
  const int n = wins.species();
  auto a = [&](int i, int j) { return double(wins(i + 1, j + 1)); };
  Reference r;
  double top = 0, bottom = 0;
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < i; ++j) {
      top += std::fabs(a(i, j) - a(j, i));
      bottom += a(i, j) + a(j, i);
    }
  }
  if (bottom > 0) r.dci = top / bottom;

  int transitive = 0, cyclic = 0;
  auto edge = [&](int i, int j) { return a(i, j) > a(j, i); };
  auto decided = [&](int i, int j) { return a(i, j) != a(j, i); };
  for (int i = 0; i < n; ++i) {
    for (int j = i + 1; j < n; ++j) {
      for (int k = j + 1; k < n; ++k) {
        if (!decided(i, j) || !decided(j, k) || !decided(i, k)) continue;
        const bool cycle = (edge(i, j) && edge(j, k) && edge(k, i)) || (edge(j, i) && edge(k, j) && edge(i, k));
        (cycle ? cyclic : transitive) += 1;
      }
    }
  }
  if (transitive + cyclic > 0) r.ttri = 4.0 * (double(transitive) / (transitive + cyclic) - 0.75);

  if (n >= 2) {
    // h' by every fill of the unknown pairs, each pair going either way.
    std::vector<std::pair<int, int>> unknown;
    std::vector<double> v(n, 0.0);
    for (int i = 0; i < n; ++i) {
      for (int j = i + 1; j < n; ++j) {
        if (a(i, j) + a(j, i) == 0) {
          unknown.push_back({i, j});
        } else if (a(i, j) == a(j, i)) {
          v[i] += 0.5;
          v[j] += 0.5;
        } else {
          v[edge(i, j) ? i : j] += 1;
        }
      }
    }
    if (unknown.size() <= 14) {
      double sum = 0;
      const long fills = 1L << unknown.size();
      for (long fill = 0; fill < fills; ++fill) {
        std::vector<double> filled = v;
        for (std::size_t u = 0; u < unknown.size(); ++u) {
          filled[(fill >> u) & 1 ? unknown[u].first : unknown[u].second] += 1;
        }
        sum += h_of(filled, n);
      }
      r.h_prime = sum / double(fills);
    }

    Grid p(n, std::vector<double>(n, 0.0));
    for (int i = 0; i < n; ++i) {
      for (int j = 0; j < n; ++j) {
        if (i == j) continue;
        const double contests = a(i, j) + a(j, i);
        p[i][j] = method == ScoreMethod::dij ? (a(i, j) + 0.5) / (contests + 1) : contests > 0 ? a(i, j) / contests : 0;
      }
    }
    std::vector<double> w(n, 0), l(n, 0), w2(n, 0), l2(n, 0);
    for (int i = n - 1; i >= 0; --i) {
      for (int j = n - 1; j >= 0; --j) {
        w[i] += p[i][j];
        l[i] += p[j][i];
      }
    }
    for (int i = 0; i < n; ++i) {
      for (int j = n - 1; j >= 0; --j) {
        w2[i] += p[i][j] * w[j];
        l2[i] += p[j][i] * l[j];
      }
      r.ds.push_back(w[i] - l[i] + w2[i] - l2[i]);
      r.norm_ds.push_back(r.ds.back() / n + (n - 1) / 2.0);
    }
    std::vector<double> y = r.norm_ds;
    std::sort(y.begin(), y.end());
    std::reverse(y.begin(), y.end());
    double mx = 0, my = 0;
    for (int k = 0; k < n; ++k) {
      mx += k + 1;
      my += y[k];
    }
    mx /= n;
    my /= n;
    double sxy = 0, sxx = 0;
    for (int k = 0; k < n; ++k) {
      sxy += (k + 1 - mx) * (y[k] - my);
      sxx += (k + 1 - mx) * (k + 1 - mx);
    }
    r.steepness = std::fabs(sxy / sxx);
  }
  return r;
}

void expect_near(const std::optional<double>& got, const std::optional<double>& want, const char* what) {
  ASSERT_EQ(got.has_value(), want.has_value()) << what;
  if (got) {
    EXPECT_NEAR(*got, *want, 1e-12) << what;
  }
}

void expect_like_reference(const WinCounts& wins, ScoreMethod method) {
  const Reference want = reference(wins, method);
  expect_near(directional_consistency(wins), want.dci, "DCI");
  expect_near(triangle_transitivity(count_triads(wins)), want.ttri, "ttri");
  expect_near(steepness(wins, method), want.steepness, "steepness");
  if (want.h_prime || wins.species() < 2) expect_near(modified_linearity(wins), want.h_prime, "h'");
  if (wins.species() < 2) return;
  const DominanceScores scores = dominance_scores(wins, method);
  ASSERT_EQ(scores.ds.size(), want.ds.size());
  for (std::size_t i = 0; i < want.ds.size(); ++i) {
    EXPECT_NEAR(scores.ds[i], want.ds[i], 1e-12);
    EXPECT_NEAR(scores.norm_ds[i], want.norm_ds[i], 1e-12);
  }
}

// ---------------------------------------------------------------------------

struct HandCase {
  const char* name;
  std::vector<std::vector<int64_t>> rows;
  std::optional<double> dci, ttri, h_prime, steepness;
  std::vector<double> ds;
  std::vector<int32_t> rank;
};

// Worked by hand (every value a short binary fraction, so exact):
// - a pair, 3 wins to 1: P = 3/4 and 1/4, DS = +-1/2, NormDS 3/4 and 1/4;
// - three: 1 beat 2 twice, 2 beat 3 once, 1 and 3 tied 1-1: v = 3/2, 1, 1/2,
//   h' = 12/24 x 1/2; DS = 3/2, 0, -3/2; no complete triad;
// - four, a cycle 1 > 2 > 3 > 1 and a fourth never seen: every v + u/2 is
//   3/2, so h' = 6 x 3 / 60; every DS is 0; the one complete triad cyclic;
// - a linear three with one contest a pair: ttri 1, h' 1, DS 3, 0, -3.
const std::vector<HandCase> kHandCases = {
    {"pair", {{0, 3}, {1, 0}}, 0.5, std::nullopt, 1.0, 0.5, {0.5, -0.5}, {1, 2}},
    {"tie and no triad", {{0, 2, 1}, {0, 0, 1}, {1, 0, 0}}, 0.6, std::nullopt, 0.25, 0.5, {1.5, 0, -1.5}, {1, 2, 3}},
    {"cycle and an empty row",
     {{0, 1, 0, 0}, {0, 0, 1, 0}, {1, 0, 0, 0}, {0, 0, 0, 0}},
     1.0,
     -3.0,
     0.3,
     0.0,
     {0, 0, 0, 0},
     {1, 2, 3, 4}},
    {"linear three", {{0, 0, 0}, {1, 0, 1}, {1, 0, 0}}, 1.0, 1.0, 1.0, 1.0, {-3, 3, 0}, {3, 1, 2}},
    {"one alone", {{0}}, std::nullopt, std::nullopt, std::nullopt, std::nullopt, {0}, {1}},
    {"none", {}, std::nullopt, std::nullopt, std::nullopt, std::nullopt, {}, {}},
};

TEST(DominanceIndices, HandWorkedGroups) {
  for (const HandCase& c : kHandCases) {
    SCOPED_TRACE(c.name);
    const WinCounts wins = counts(c.rows);
    EXPECT_EQ(directional_consistency(wins), c.dci);
    EXPECT_EQ(triangle_transitivity(count_triads(wins)), c.ttri);
    EXPECT_EQ(modified_linearity(wins), c.h_prime);
    EXPECT_EQ(steepness(wins, ScoreMethod::pij), c.steepness);
    const DominanceScores scores = dominance_scores(wins, ScoreMethod::pij);
    EXPECT_EQ(scores.ds, c.ds);
    EXPECT_EQ(scores.rank, c.rank);
    expect_like_reference(wins, ScoreMethod::pij);
    expect_like_reference(wins, ScoreMethod::dij);
  }
}

TEST(DominanceIndices, UnknownPairsCountAHalfEachWayWithTheDijProportions) {
  // One pair 1-0, the two others never seen. Dij: D_12 = 3/4, D_21 = 1/4,
  // 1/2 both ways otherwise, so w = 5/4, 3/4, 1, w2_1 = 3/4 x 3/4 + 1/2 x 1,
  // l2_1 = 1/4 x 5/4 + 1/2 x 1: DS_1 = 5/4 + 17/16 - 3/4 - 13/16 = 3/4.
  // Pij: the unknown pairs count 0, DS = 1, -1, 0.
  const WinCounts wins = counts({{0, 1, 0}, {0, 0, 0}, {0, 0, 0}});
  EXPECT_EQ(dominance_scores(wins, ScoreMethod::dij).ds, (std::vector<double>{0.75, -0.75, 0}));
  EXPECT_EQ(dominance_scores(wins, ScoreMethod::pij).ds, (std::vector<double>{1, -1, 0}));
  expect_like_reference(wins, ScoreMethod::dij);
}

TEST(DominanceIndices, RandomisedGroupsAgreeWithTheReference) {
  std::mt19937_64 bits(25);
  for (int group = 0; group < 60; ++group) {
    const int n = static_cast<int>(bits() % 10);  // 0 to 9 individuals
    WinCounts wins(n);
    const uint64_t sparse = bits() % 4;  // pairs never seen: none to many
    for (int i = 1; i <= n; ++i) {
      for (int j = i + 1; j <= n; ++j) {
        if (bits() % 4 < sparse) continue;
        wins(i, j) = static_cast<int64_t>(bits() % 5);
        wins(j, i) = static_cast<int64_t>(bits() % 5);
        if (bits() % 6 == 0) wins(j, i) = wins(i, j);  // a tie now and then
      }
    }
    SCOPED_TRACE(group);
    expect_like_reference(wins, ScoreMethod::pij);
    expect_like_reference(wins, ScoreMethod::dij);
  }
}

TEST(DominanceIndices, NegativeCountsAndOverflowAreRefused) {
  WinCounts negative(3);
  negative(1, 2) = -1;
  EXPECT_THROW(dominance_scores(negative, ScoreMethod::pij), std::invalid_argument);
  EXPECT_THROW(analyse_indices(negative, {}, threads(1)), std::invalid_argument);
  WinCounts huge(2);
  huge(1, 2) = INT64_MAX;
  huge(2, 1) = 1;
  EXPECT_THROW(analyse_indices(huge, {}, threads(1)), std::overflow_error);
  EXPECT_THROW(analyse_indices(counts({{0, 1}, {0, 0}}), {0}, threads(1)), std::invalid_argument);
}

TEST(DominanceIndices, DirectionalConsistencyCountsBeyond2To63ContestsExactly) {
  // Two pairs of 2^63 - 1 contests each: 1 over 2 every time, 1 over 3 by
  // 3 x 2^61 to 2^61 - 1. Consistent 2^63 - 1 + 2^62 + 1 = 3 x 2^62 of
  // 2^64 - 2 contests: 0.75 as the nearest doubles of both divide.
  WinCounts wins(3);
  wins(1, 2) = INT64_MAX;
  wins(1, 3) = int64_t{3} << 61;
  wins(3, 1) = (int64_t{1} << 61) - 1;
  EXPECT_EQ(pair_census(wins).contests, (ExactCount(1) << 64) - 2);
  EXPECT_EQ(directional_consistency(wins), 0.75);
}

// ---------------------------------------------------------------------------
// The tests.

IndexSettings settings(int32_t iterations, uint64_t seed, ScoreMethod method = ScoreMethod::pij) {
  IndexSettings s;
  s.iterations = iterations;
  s.seed = seed;
  s.method = method;
  return s;
}

TEST(IndexTests, SmallGroupsHaveTheirExactTailsWithinSamplingError) {
  // A linear three, one contest a pair: 6 of the 8 direction sets are
  // transitive, so both the ttri and the h' tails are 3/4. A pair with 3
  // contests at 3-0: a_12 uniform on 0..3 gives steepness 1 half the time.
  const int32_t k = 20000;
  const double sd = std::sqrt(0.75 * 0.25 / k);
  const IndexAnalysis linear = analyse_indices(counts({{0, 1, 1}, {0, 0, 1}, {0, 0, 0}}), settings(k, 11), threads(2));
  EXPECT_NEAR(double(linear.triad_tail.at_least) / k, 0.75, 5 * sd);
  EXPECT_NEAR(double(linear.linearity_tail.at_least) / k, 0.75, 5 * sd);
  EXPECT_EQ(linear.ttri_p, tail_probability(linear.triad_tail.at_least, k));

  const IndexAnalysis pair = analyse_indices(counts({{0, 3}, {0, 0}}), settings(k, 12), threads(2));
  EXPECT_EQ(pair.steepness, 1.0);
  EXPECT_NEAR(double(pair.steepness_tail.at_least) / k, 0.5, 5 * std::sqrt(0.25 / k));
  EXPECT_EQ(pair.steepness_tail.at_most, k);
  EXPECT_EQ(pair.steepness_p_left, 1.0);
  EXPECT_FALSE(pair.ttri_p.has_value());

  const IndexAnalysis close = analyse_indices(counts({{0, 2}, {1, 0}}), settings(k, 13), threads(2));
  EXPECT_EQ(close.steepness_tail.at_least, k);
  EXPECT_NEAR(double(close.steepness_tail.at_most) / k, 0.5, 5 * std::sqrt(0.25 / k));
}

TEST(IndexTests, UnknownPairsRaiseHPrimeAboveEveryRandomH) {
  // Pairs never seen add 6u / (N^3 - N) to h' but count as decided in every
  // random table: a group with nothing seen has h' = 6 C(N,2) / (N^3 - N) =
  // 3 / (N + 1), below the largest h = 1, and its tail is not empty.
  const IndexAnalysis empty = analyse_indices(WinCounts(5), settings(2000, 3), threads(1));
  EXPECT_DOUBLE_EQ(*empty.h_prime, 0.5);
  EXPECT_GT(empty.linearity_tail.at_least, 0);
  EXPECT_FALSE(empty.dci.has_value());
  EXPECT_EQ(empty.steepness, 0.0);
  EXPECT_EQ(empty.steepness_tail.at_least, 2000);  // every table is the observed one
  EXPECT_EQ(empty.steepness_tail.at_most, 2000);
  EXPECT_EQ(undefined_reason(empty, IndexName::dci), "no contest was seen");
  EXPECT_EQ(undefined_reason(empty, IndexName::ttri), "no triad whose three pairs are all decided");
  EXPECT_EQ(undefined_reason(empty, IndexName::h_prime), "");
  const IndexAnalysis two = analyse_indices(WinCounts(2), settings(10, 3), threads(1));
  EXPECT_EQ(undefined_reason(two, IndexName::ttri), "fewer than three individuals");
  const IndexAnalysis one = analyse_indices(WinCounts(1), settings(10, 3), threads(1));
  EXPECT_EQ(undefined_reason(one, IndexName::steepness), "fewer than two individuals");
  EXPECT_FALSE(one.h_prime_p.has_value());
}

// Groups drawn from each test's own null give P close to uniform: the share
// of groups with P <= alpha is near alpha (P is a little conservative from
// the ties of a discrete statistic, never liberal beyond sampling error).
TEST(IndexTests, GroupsFromTheNullGiveUniformP) {
  std::mt19937_64 bits(2025);
  const int groups = 300;
  std::vector<double> p_ttri, p_h, p_right, p_left;
  for (int g = 0; g < groups; ++g) {
    const int n = 8;
    // a_ij uniform on 0..n_ij: the null of the steepness; the same with
    // ties made pairs never seen: directions by fair coins, the null of ttri.
    WinCounts uniform(n);
    for (int i = 1; i <= n; ++i) {
      for (int j = i + 1; j <= n; ++j) {
        const int64_t contests = 1 + static_cast<int64_t>(bits() % 4);
        const int64_t a = static_cast<int64_t>(bits() % static_cast<uint64_t>(contests + 1));
        uniform(i, j) = a;
        uniform(j, i) = contests - a;
      }
    }
    WinCounts untied = uniform;
    for (int i = 1; i <= n; ++i) {
      for (int j = i + 1; j <= n; ++j) {
        if (untied(i, j) == untied(j, i)) untied(i, j) = untied(j, i) = 0;
      }
    }
    const auto seed = 100 + static_cast<uint64_t>(g);
    const IndexAnalysis a = analyse_indices(uniform, settings(199, seed), threads(1));
    p_right.push_back(*a.steepness_p_right);
    p_left.push_back(*a.steepness_p_left);
    if (const auto p = analyse_indices(untied, settings(199, seed), threads(1)).ttri_p) p_ttri.push_back(*p);
    // One contest a pair, directions by a fair coin: the null of h'.
    WinCounts coins(n);
    for (int i = 1; i <= n; ++i) {
      for (int j = i + 1; j <= n; ++j) (bits() & 1 ? coins(i, j) : coins(j, i)) = 1;
    }
    p_h.push_back(*analyse_indices(coins, settings(199, 500 + static_cast<uint64_t>(g)), threads(1)).h_prime_p);
  }
  const auto share_at_most = [](const std::vector<double>& p, double alpha) {
    return double(std::count_if(p.begin(), p.end(), [alpha](double x) { return x <= alpha; })) / p.size();
  };
  for (const auto* p : {&p_ttri, &p_h, &p_right, &p_left}) {
    SCOPED_TRACE(p == &p_ttri ? "ttri" : p == &p_h ? "h'" : p == &p_right ? "steepness, right" : "steepness, left");
    ASSERT_GT(p->size(), 250U);
    for (double alpha : {0.1, 0.25, 0.5, 0.75}) {
      const double sd = std::sqrt(alpha * (1 - alpha) / p->size());
      const double share = share_at_most(*p, alpha);
      EXPECT_LT(share, alpha + 3.5 * sd) << alpha;
      EXPECT_GT(share, alpha - 0.12) << alpha;
    }
  }
}

TEST(IndexTests, TheSameForAnyThreadCount) {
  std::mt19937_64 bits(77);
  WinCounts wins(40);
  for (int i = 1; i <= 40; ++i) {
    for (int j = 1; j <= 40; ++j) {
      if (i != j && bits() % 3 == 0) wins(i, j) = static_cast<int64_t>(bits() % 70000);  // halves and words
    }
  }
  for (ScoreMethod method : {ScoreMethod::pij, ScoreMethod::dij}) {
    const IndexAnalysis one = analyse_indices(wins, settings(3001, 42, method), threads(1));
    for (int count : {3, compute::configured_thread_count()}) {
      const IndexAnalysis many = analyse_indices(wins, settings(3001, 42, method), threads(count));
      EXPECT_EQ(many.triad_tail.at_least, one.triad_tail.at_least);
      EXPECT_EQ(many.linearity_tail.at_least, one.linearity_tail.at_least);
      EXPECT_EQ(many.steepness_tail.at_least, one.steepness_tail.at_least);
      EXPECT_EQ(many.steepness_tail.at_most, one.steepness_tail.at_most);
      EXPECT_EQ(many.steepness_p_right, one.steepness_p_right);
      EXPECT_EQ(many.scores.ds, one.scores.ds);
    }
  }
  // Another seed gives other tables.
  const IndexAnalysis other = analyse_indices(wins, settings(3001, 43), threads(1));
  const IndexAnalysis first = analyse_indices(wins, settings(3001, 42), threads(1));
  EXPECT_NE(other.steepness_tail.at_least + other.triad_tail.at_least * 7 + other.linearity_tail.at_least * 13,
            first.steepness_tail.at_least + first.triad_tail.at_least * 7 + first.linearity_tail.at_least * 13);
}

TEST(IndexTests, CancellationStopsTheRun) {
  std::atomic<bool> cancel{true};
  RunControl control;
  control.cancel = &cancel;
  EXPECT_THROW(analyse_indices(counts({{0, 1, 1}, {0, 0, 1}, {0, 0, 0}}), settings(100, 1), control), Cancelled);
}

}  // namespace
}  // namespace core
