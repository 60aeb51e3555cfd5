// The Monte Carlo null distribution of kadris (see monte_carlo_probabilities.h).
#include "kadris/monte_carlo_probabilities.h"

#include <memory>

#include "compute/factorial.h"
#include "compute/parallel_iterations.h"
#include "compute/path_counting.h"
#include "kadris/steps.h"
#include "recordio/fp_faults.h"
#include "recordio/program_end.h"
#include "recordio/records.h"

namespace kadris {
namespace {
using ld = long double;

recordio::Place place(uint16_t step, int32_t length, int32_t k) {
  return recordio::Place{kMonteCarloRoutine, step, 0, static_cast<uint16_t>(length), static_cast<uint16_t>(k)};
}
}  // namespace

void draw_null_matrix(compute::CompetitionMatrix& matrix, compute::UniformDeviateGenerator& generator,
                      int32_t& seed, int32_t n, double probability) {
  for (int32_t i = 1; i <= n; ++i) {
    for (int32_t j = 1; j <= n; ++j) {
      const float u = generator.next(seed);
      matrix(i, j) = static_cast<double>(u) <= probability ? 1 : 0;
    }
  }
  for (int32_t i = 1; i <= n; ++i) matrix(i, i) = 0;
}

void probabilities_from_tally(int32_t n, int32_t iterations, const compute::LengthCounts& m,
                              const PathTally& tally, PerLength& at_least_m, PerLength& mean) {
  recordio::clear_fp_faults();
  const ld count = iterations;
  for (int32_t length = 1; length <= n - 1; ++length) {
    const auto& row = tally.counts[length - 1];
    const ld total = static_cast<ld>(compute::factorial(n)) /
                     (static_cast<ld>(compute::factorial(length + 1)) * compute::factorial(n - length - 1));
    const auto possible = static_cast<int32_t>(static_cast<float>(static_cast<double>(total)));

    int32_t with_paths = 0;
    for (int32_t k = 1; k <= possible; ++k) with_paths += row[k - 1];
    double& p = at_least_m[length - 1];
    p = static_cast<double>(static_cast<ld>(iterations - with_paths) / count);
    recordio::check_fp_faults(place(0x72, length, 0), {p});

    double& average = mean[length - 1];
    average = 0;
    for (int32_t k = 1; k <= possible; ++k) {
      average = static_cast<double>(static_cast<ld>(average) + (static_cast<ld>(row[k - 1]) / count) * k);
    }
    recordio::check_fp_faults(place(0x73, length, possible), {average});

    const int32_t observed = m[length - 1];
    if (observed == 0) {
      p = 0;
    } else {
      for (int32_t k = 1; k <= observed - 1; ++k) {
        p = static_cast<double>(static_cast<ld>(p) + static_cast<ld>(row[k - 1]) / count);
      }
    }
    recordio::check_fp_faults(place(0x74, length, observed), {p});
  }
  for (int32_t length = 1; length <= n - 1; ++length) {
    double& p = at_least_m[length - 1];
    p = static_cast<double>(1 - static_cast<ld>(p));
  }
}

void monte_carlo_probabilities(int32_t n, const compute::LengthCounts& m, PerLength& at_least_m, double p,
                               PerLength& mean) {
  using recordio::kConsoleUnit;
  recordio::set_program_step(kMonteCarloRoutine, 1);
  recordio::write(kConsoleUnit,
                  "(1X,'... CALCULATING THE MONTE CARLO PROBABILITIES ...'//   ' YOU MUST SPECIFY THE NUMBER OF "
                  "ITERATIONS THAT YOU WANT.'/      ' A SMALL NUMBER (1000) WILL TAKE LESS TIME BUT WILL GIVE'/  "
                  "     ' LESS PRECISE ESTIMATES OF THE PROBABILITIES.  A LARGE'/         ' NUMBER (50000) MAY TAKE "
                  "A LONG TIME TO COMPUTE.'//)");
  recordio::set_program_step(kMonteCarloRoutine, 2);
  recordio::write(kConsoleUnit, "(1X,'NUMBER OF ITERATIONS?')");
  int32_t iterations = 0;
  recordio::set_program_step(kMonteCarloRoutine, 3);
  recordio::read(kConsoleUnit, "(I6)", iterations);

  // The tallies are large; they live for the call, allocated once.
  const auto tally = std::make_unique<PathTally>();
  recordio::set_program_step(kMonteCarloRoutine, 6);
  compute::run_iterations(
      iterations, n * n, compute::configured_thread_count(), *tally,
      [n, p](int32_t, compute::UniformDeviateGenerator& generator, int32_t& seed, PathTally& own) {
        compute::CompetitionMatrix matrix;
        draw_null_matrix(matrix, generator, seed, n, p);
        compute::LengthCounts counts;
        compute::count_paths(matrix, n, counts);
        for (int32_t length = 1; length <= n - 1; ++length) {
          const int32_t found = counts[length - 1];
          if (found >= 1) ++own.counts[length - 1][found - 1];
        }
      },
      [](int32_t iteration) {
        recordio::set_program_step(kMonteCarloRoutine, 6);
        recordio::write(kConsoleUnit, "(1X,'ITERATION ',I6)", iteration);
      });

  recordio::set_program_step(kMonteCarloRoutine, 7);
  probabilities_from_tally(n, iterations, m, *tally, at_least_m, mean);
}

}  // namespace kadris
