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
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "compute/bounded_draw.h"
#include "compute/counter_generator.h"
#include "compute/parallel_iterations.h"
#include "core/dominance_indices.h"
#include "core/index_tables.h"
#include "core/index_tests.h"

namespace core {

namespace {

using compute::CounterGenerator;
using compute::CounterStreamId;

struct Pair {
  int32_t i = 0;
  int32_t j = 0;
  int64_t contests = 0;
  compute::BoundedDraw::Bound bound;
  const double* proportions = nullptr;  // k / n for k = 0..n (or their Dij), when tabled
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

}  // namespace

TailCounts triad_test(const WinCounts& wins, int64_t observed_transitive, const IndexSettings& settings,
                      const RunControl& control) {
  const TriadBoard observed = observed_triad_board(wins);
  return run_test<TriadBoard>(
      settings.iterations, wins.species(), control, [&observed] { return observed; },
      [&](int32_t iteration, TriadBoard& board, TailCounts& tally) {
        CounterGenerator generator(settings.seed, CounterStreamId::kTriadTest, static_cast<uint64_t>(iteration));
        board.set_random_directions([&generator] {
          const uint64_t low = generator.next_word();
          return (uint64_t{generator.next_word()} << 32) | low;
        });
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
      if (contests > 0) {
        known.push_back({i - 1, j - 1, contests, compute::BoundedDraw::bound_of(static_cast<uint64_t>(contests))});
      }
    }
  }
  // The proportions a pair of up to kTabled contests can take, k / n (or
  // (k + 1/2) / (n + 1)) for k = 0..n, made once by win_proportion itself:
  // a look-up in place of two divisions per pair and table.
  constexpr int64_t kTabled = 1024;
  std::vector<std::size_t> first_of(kTabled + 1, SIZE_MAX);
  std::vector<double> proportions;
  for (const Pair& pair : known) {
    if (pair.contests > kTabled || first_of[static_cast<std::size_t>(pair.contests)] != SIZE_MAX) continue;
    first_of[static_cast<std::size_t>(pair.contests)] = proportions.size();
    for (int64_t k = 0; k <= pair.contests; ++k) proportions.push_back(win_proportion(k, pair.contests, settings.method));
  }
  for (Pair& pair : known) {
    if (pair.contests <= kTabled) pair.proportions = &proportions[first_of[static_cast<std::size_t>(pair.contests)]];
  }
  struct Workspace {
    ScoreTable scores;
  };
  const ScoreTable start = observed_score_table(wins, settings.method);
  return run_test<Workspace>(
      settings.iterations, n, control, [&] { return Workspace{start}; },
      [&](int32_t iteration, Workspace& table, TailCounts& tally) {
        CounterGenerator generator(settings.seed, CounterStreamId::kSteepnessTest, static_cast<uint64_t>(iteration));
        compute::BoundedDraw draw(generator);
        draw.draw_each(
            std::span<const Pair>(known), [](const Pair& pair) -> const compute::BoundedDraw::Bound& { return pair.bound; },
            [&](std::size_t p, uint64_t drawn) {
          const Pair& pair = known[p];
          const auto a = static_cast<int64_t>(drawn);
          if (pair.proportions != nullptr) {
            table.scores.set_proportions(pair.i, pair.j, pair.proportions[a], pair.proportions[pair.contests - a]);
          } else {
            table.scores.set_pair(pair.i, pair.j, a, pair.contests, settings.method);
          }
        });
        table.scores.score();
        const double value = table.scores.steepness();
        tally.at_least += value >= observed ? 1 : 0;
        tally.at_most += value <= observed ? 1 : 0;
      });
}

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
