// Statistical tests of the null models with the counter-based generator,
// fixed seeds and honest tolerances: the cells follow the binomial law they
// state, and under dyads the p-values of coin-flip tournaments are close to
// uniform, both per length and over all lengths, and the simulated mean is
// the exact expectation.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <vector>

#include "compute/counter_generator.h"
#include "compute/parallel_iterations.h"
#include "core/null_model.h"
#include "core/path_analysis.h"
#include "core/random_tallies.h"

namespace core {
namespace {

RunControl all_threads() {
  RunControl control;
  control.threads = compute::configured_thread_count();
  return control;
}

// The upper tail Q(a, x) of the regularised incomplete gamma function: the
// series below a + 1, the continued fraction above it.
double upper_gamma_tail(double a, double x) {
  if (x <= 0) return 1;
  const double log_front = a * std::log(x) - x - std::lgamma(a);
  if (x < a + 1) {
    double term = 1 / a;
    double sum = term;
    for (int k = 1; k < 1000 && term > sum * 1e-16; ++k) {
      term *= x / (a + k);
      sum += term;
    }
    return 1 - sum * std::exp(log_front);
  }
  // Modified Lentz evaluation of the continued fraction.
  const double tiny = 1e-300;
  double b = x + 1 - a;
  double c = 1 / tiny;
  double d = 1 / b;
  double h = d;
  for (int i = 1; i < 1000; ++i) {
    const double an = -i * (i - a);
    b += 2;
    d = an * d + b;
    if (std::fabs(d) < tiny) d = tiny;
    c = b + an / c;
    if (std::fabs(c) < tiny) c = tiny;
    d = 1 / d;
    const double step = d * c;
    h *= step;
    if (std::fabs(step - 1) < 1e-16) break;
  }
  return std::exp(log_front) * h;
}

TEST(ChiSquareTail, KnownQuantiles) {
  // The 0.999 quantiles of 1, 10 and 50 degrees of freedom.
  EXPECT_NEAR(upper_gamma_tail(0.5, 10.828 / 2), 0.001, 2e-6);
  EXPECT_NEAR(upper_gamma_tail(5, 29.588 / 2), 0.001, 2e-6);
  EXPECT_NEAR(upper_gamma_tail(25, 86.661 / 2), 0.001, 2e-6);
  EXPECT_NEAR(upper_gamma_tail(5, 9.342 / 2), 0.5, 2e-4);
}

double binomial_probability(int64_t t, double p, int64_t k) {
  return std::exp(std::lgamma(t + 1.0) - std::lgamma(k + 1.0) - std::lgamma(t - k + 1.0) + k * std::log(p) +
                  (t - k) * std::log1p(-p));
}

// The count of pairs (L = 1) of the philox cells is Binomial(T, THETA), T the
// pairs and THETA = 2q(1-q), q the cell probability the threshold gives.
TEST(CellStatistics, PairsFollowTheBinomialLaw) {
  constexpr int32_t kMatrices = 10000;
  const struct {
    int32_t n;
    double fill;
  } sizes[] = {{13, 0.4}, {64, 0.05}, {151, 0.05}};
  for (const auto& size : sizes) {
    const NullPolicy policy = NullPolicy::cells(size.n, size.fill);
    const double q = static_cast<double>(policy.counter_threshold) / 4294967296.0;
    const double theta = 2 * q * (1 - q);
    const int64_t t = int64_t{size.n} * (size.n - 1) / 2;
    for (const uint64_t seed : {uint64_t{1}, uint64_t{20270102}, uint64_t{0xFFFFFFFFFFFFFFFFULL}}) {
      SCOPED_TRACE(testing::Message() << size.n << " species, seed " << seed);
      const Sampling sampling{Generator::philox, NullModel::cells, kProgramSeed, seed};
      const std::vector<Distribution> tally =
          tally_null_matrices(policy, sampling, kMatrices, all_threads()).distributions(size.n);
      std::map<int64_t, int64_t> observed;
      int64_t with_pairs = 0;
      for (const Occurrence& o : tally[0]) {
        observed[o.count] = o.matrices;
        with_pairs += o.matrices;
      }
      observed[0] += kMatrices - with_pairs;

      double mean = 0;
      for (const auto& [k, m] : observed) mean += static_cast<double>(k * m);
      mean /= kMatrices;
      double variance = 0;
      for (const auto& [k, m] : observed) variance += static_cast<double>(m) * (k - mean) * (k - mean);
      variance /= kMatrices - 1;
      const double expected_variance = static_cast<double>(t) * theta * (1 - theta);
      EXPECT_NEAR(variance / expected_variance, 1.0, 0.10) << "variance " << variance;

      // Bins of at least 5 expected matrices; the tails merged into the
      // bins at either end.
      std::vector<double> expected_bins;
      std::vector<int64_t> observed_bins;
      double pending = 0;
      int64_t pending_observed = 0;
      for (int64_t k = 0; k <= t; ++k) {
        pending += kMatrices * binomial_probability(t, theta, k);
        pending_observed += observed.count(k) != 0 ? observed[k] : 0;
        if (pending >= 5) {
          expected_bins.push_back(pending);
          observed_bins.push_back(pending_observed);
          pending = 0;
          pending_observed = 0;
        }
      }
      expected_bins.back() += pending;
      observed_bins.back() += pending_observed;
      double chi_square = 0;
      for (std::size_t b = 0; b < expected_bins.size(); ++b) {
        const double gap = static_cast<double>(observed_bins[b]) - expected_bins[b];
        chi_square += gap * gap / expected_bins[b];
      }
      const double degrees = static_cast<double>(expected_bins.size() - 1);
      const double p = upper_gamma_tail(degrees / 2, chi_square / 2);
      EXPECT_GT(p, 0.001) << "chi-square " << chi_square << " on " << degrees << " degrees of freedom";
    }
  }
}

// A complete tournament whose every pair's winner is a coin, from a
// generator of its own (not the one of the null).
CompetitionTable coin_flip_tournament(int32_t n, uint64_t group) {
  compute::CounterGenerator coins(0xC0FFEE, compute::CounterStreamId::kTriadTest, group);
  CompetitionTable t(n);
  for (int32_t i = 1; i <= n; ++i) {
    for (int32_t j = i + 1; j <= n; ++j) (coins.next_coin() ? t(i, j) : t(j, i)) = 1;
  }
  return t;
}

// Of 200 coin-flip groups of 10 to 30, about 5 % get P_VALUE <= 0.05 at
// L = 2, and as many P_GLOBAL <= 0.05: the dyad null holds for them.
TEST(DyadStatistics, CoinFlipTournamentsGiveUniformPValues) {
  constexpr int kGroups = 200;
  constexpr int32_t kIterations = 199;
  int at_two = 0;
  int global = 0;
  for (int g = 0; g < kGroups; ++g) {
    const int32_t n = 10 + g % 21;
    const Sampling sampling{Generator::philox, NullModel::dyads, kProgramSeed, static_cast<uint64_t>(g) + 1};
    const PathAnalysis a =
        analyse_paths(coin_flip_tournament(n, static_cast<uint64_t>(g)), kIterations, sampling, all_threads(), 0);
    at_two += a.lengths[1].p_value <= 0.05 ? 1 : 0;
    global += a.p_global <= 0.05 ? 1 : 0;
  }
  const double share_at_two = static_cast<double>(at_two) / kGroups;
  const double share_global = static_cast<double>(global) / kGroups;
  EXPECT_GE(share_at_two, 0.02);
  EXPECT_LE(share_at_two, 0.09);
  EXPECT_GE(share_global, 0.02);
  EXPECT_LE(share_global, 0.09);
  RecordProperty("share_at_two", std::to_string(share_at_two));
  RecordProperty("share_global", std::to_string(share_global));
}

// MEAN is the exact expectation within 4 standard errors at every length
// whose count varies.
TEST(DyadStatistics, MeanIsTheExactExpectation) {
  CompetitionTable mixed(20);
  uint64_t state = 99;
  for (int32_t i = 1; i <= 20; ++i) {
    for (int32_t j = i + 1; j <= 20; ++j) {
      state = state * 6364136223846793005ULL + 1442695040888963407ULL;
      const auto roll = (state >> 33) % 10;
      if (roll < 7) {
        (((state >> 20) & 1U) != 0 ? mixed(i, j) : mixed(j, i)) = 1;
      } else if (roll == 7) {
        mixed(i, j) = mixed(j, i) = 1;
      }
    }
  }
  constexpr int32_t kIterations = 4000;
  for (const CompetitionTable& group : {mixed, coin_flip_tournament(16, 1000)}) {
    const Sampling sampling{Generator::philox, NullModel::dyads, kProgramSeed, 7};
    const PathAnalysis a = analyse_paths(group, kIterations, sampling, all_threads(), 0);
    int varied = 0;
    for (const PathLength& l : a.lengths) {
      double mean = 0;
      double square = 0;
      for (const Occurrence& o : l.null) {
        mean += static_cast<double>(o.count) * static_cast<double>(o.matrices);
        square += static_cast<double>(o.count) * static_cast<double>(o.count) * static_cast<double>(o.matrices);
      }
      mean /= kIterations;
      const double variance = (square / kIterations - mean * mean) * kIterations / (kIterations - 1);
      if (variance <= 0) continue;
      ++varied;
      const double standard_error = std::sqrt(variance / kIterations);
      EXPECT_NEAR(l.mean, l.exact_mean, 4 * standard_error) << "L = " << l.length;
    }
    EXPECT_GE(varied, 4);
  }
}

}  // namespace
}  // namespace core
