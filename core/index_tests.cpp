// The randomisation tests of the dominance indices, and the whole analysis.
//
// Each test runs its iterations on the parallel engine; iteration i draws
// from CounterGenerator(seed, stream of the test, i) alone, so its table does
// not depend on which thread draws it or in which order. A chunk of
// iterations gets a workspace of its own (the engine's "stream", which here
// ignores the engine's positioning), so nothing is allocated per iteration.
// The statistics of the random tables are compared with the observed one as
// the integers they are made of where there are such (transitive triads, the
// linearity numerator), else as doubles computed by the same code.
#include <algorithm>
#include <stdexcept>
#include <vector>

#include "compute/bounded_draw.h"
#include "compute/counter_generator.h"
#include "compute/parallel_iterations.h"
#include "core/dominance_indices.h"
#include "core/index_tables.h"

namespace core {

namespace {

using compute::CounterGenerator;
using compute::CounterStreamId;

struct Pair {
  int32_t i = 0;
  int32_t j = 0;
  int64_t contests = 0;
};

// Iterations per chunk: a few megabytes of work each, and enough chunks for
// every thread.
int32_t chunk_size(int32_t individuals) {
  const int64_t cells = int64_t{individuals} * individuals + 64;
  return static_cast<int32_t>(std::clamp<int64_t>((int64_t{1} << 22) / cells, 50, 1000));
}

template <class Workspace, class MakeWorkspace, class Iterate>
TailCounts run_test(int32_t iterations, int32_t individuals, const RunControl& control, MakeWorkspace&& make,
                    Iterate&& iterate) {
  TailCounts total;
  compute::run_iterations_in_chunks_with(
      iterations, 1, control, chunk_size(individuals), [&make](int64_t) -> Workspace { return make(); }, total,
      iterate);
  return total;
}

TailCounts triad_test(const WinCounts& wins, int64_t observed_transitive, const IndexSettings& settings,
                      const RunControl& control) {
  const int32_t n = wins.species();
  std::vector<Pair> decided;
  for (int32_t i = 1; i <= n; ++i) {
    for (int32_t j = i + 1; j <= n; ++j) {
      if (wins(i, j) != wins(j, i)) decided.push_back({i - 1, j - 1, 0});
    }
  }
  const TriadBoard observed = observed_triad_board(wins);
  return run_test<TriadBoard>(
      settings.iterations, n, control, [&observed] { return observed; },
      [&](int32_t iteration, TriadBoard& board, TailCounts& tally) {
        CounterGenerator generator(settings.seed, CounterStreamId::kTriadTest, static_cast<uint64_t>(iteration));
        board.clear_directions();
        for (const Pair& pair : decided) {
          if (generator.next_coin()) {
            board.set_direction(pair.i, pair.j);
          } else {
            board.set_direction(pair.j, pair.i);
          }
        }
        const int64_t transitive = board.transitive_triads();
        tally.at_least += transitive >= observed_transitive ? 1 : 0;
        tally.at_most += transitive <= observed_transitive ? 1 : 0;
      });
}

TailCounts linearity_test(int32_t n, int64_t observed_total, const IndexSettings& settings,
                          const RunControl& control) {
  return run_test<std::vector<int32_t>>(
      settings.iterations, n, control, [n] { return std::vector<int32_t>(static_cast<std::size_t>(n)); },
      [&](int32_t iteration, std::vector<int32_t>& twice, TailCounts& tally) {
        CounterGenerator generator(settings.seed, CounterStreamId::kLinearityTest, static_cast<uint64_t>(iteration));
        std::fill(twice.begin(), twice.end(), 0);
        for (int32_t i = 0; i < n; ++i) {
          for (int32_t j = i + 1; j < n; ++j) twice[static_cast<std::size_t>(generator.next_coin() ? i : j)] += 2;
        }
        // Every pair is decided: no pair is unknown in a random table.
        const int64_t total = linearity_numerator(twice, n);
        tally.at_least += total >= observed_total ? 1 : 0;
        tally.at_most += total <= observed_total ? 1 : 0;
      });
}

TailCounts steepness_test(const WinCounts& wins, double observed, const IndexSettings& settings,
                          const RunControl& control) {
  const int32_t n = wins.species();
  std::vector<Pair> known;
  for (int32_t i = 1; i <= n; ++i) {
    for (int32_t j = i + 1; j <= n; ++j) {
      const int64_t contests = pair_contests(wins, i, j);
      if (contests > 0) known.push_back({i - 1, j - 1, contests});
    }
  }
  // The pairs never seen keep their proportions in every table.
  const ScoreTable start = observed_score_table(wins, settings.method);
  return run_test<ScoreTable>(
      settings.iterations, n, control, [&start] { return start; },
      [&](int32_t iteration, ScoreTable& table, TailCounts& tally) {
        CounterGenerator generator(settings.seed, CounterStreamId::kSteepnessTest, static_cast<uint64_t>(iteration));
        compute::BoundedDraw draw(generator);
        for (const Pair& pair : known) {
          const auto a = static_cast<int64_t>(draw.up_to(static_cast<uint64_t>(pair.contests)));
          table.set_pair(pair.i, pair.j, a, pair.contests, settings.method);
        }
        table.score();
        const double value = table.steepness();
        tally.at_least += value >= observed ? 1 : 0;
        tally.at_most += value <= observed ? 1 : 0;
      });
}

}  // namespace

IndexAnalysis analyse_indices(const WinCounts& wins, const IndexSettings& settings, const RunControl& control) {
  if (settings.iterations < 1) throw std::invalid_argument("iterations must be 1 or more");
  IndexAnalysis a;
  a.census = pair_census(wins);
  a.iterations = settings.iterations;
  a.seed = settings.seed;
  a.method = settings.method;
  const int32_t n = wins.species();

  a.dci = directional_consistency(wins);
  a.triads = count_triads(wins);
  a.ttri = triangle_transitivity(a.triads);
  a.scores = dominance_scores(wins, settings.method);

  if (a.ttri) {
    a.triad_tail = triad_test(wins, a.triads.transitive, settings, control);
    a.ttri_p = tail_probability(a.triad_tail.at_least, settings.iterations);
  }
  if (n >= 2) {
    const LinearityNumerator observed = observed_linearity(wins);
    a.h_prime = static_cast<double>(observed.total) / linearity_denominator(n);
    a.linearity_tail = linearity_test(n, observed.total, settings, control);
    a.h_prime_p = tail_probability(a.linearity_tail.at_least, settings.iterations);

    a.steepness = steepness(wins, settings.method);
    a.steepness_tail = steepness_test(wins, *a.steepness, settings, control);
    a.steepness_p_right = tail_probability(a.steepness_tail.at_least, settings.iterations);
    a.steepness_p_left = tail_probability(a.steepness_tail.at_most, settings.iterations);
  }
  return a;
}

}  // namespace core
