// The random matrices of a null model, one after another or on several
// threads, each counted by length and handed on: the one Monte Carlo engine
// of the path test, the loop simulation and the replay behind the
// family-wise p-value.
//
// Classic: every matrix takes its deviates from the one stream that starts
// from the seed, after the matrix before it (cells: N x N deviates row by
// row, the diagonal's included; dyads: one deviate per decided pair, the
// lower-numbered species winning when it is at most 1/2).
// Philox: the matrix of iteration i is drawn from the counter generator of
// (seed, path stream, i) alone (cells: one word per off-diagonal cell, row by
// row; dyads: one coin per decided pair, heads for the lower-numbered
// species), so no thread needs to know where another stands.
#pragma once

#include <cstdint>

#include "compute/counter_generator.h"
#include "compute/parallel_iterations.h"
#include "compute/path_counting.h"
#include "compute/threshold_draw.h"
#include "compute/wide_path_count.h"
#include "compute/wide_wins.h"
#include "core/matrix_width.h"
#include "core/null_model.h"
#include "core/random_matrices.h"
#include "core/run_control.h"

namespace core {

// Draws `iterations` random matrices of the policy (none when below 1) and
// calls visit(counts, n, tally) for each, counts[L-1] holding its paths of
// length L (1..n-1), tally a thread's own (value type, zero when
// value-initialised, with +=); the threads' tallies are added into `total`.
// Throws Cancelled, or what the control's poll throws.
template <class Tally, class Visit>
void for_each_null_matrix(const NullPolicy& policy, const Sampling& sampling, int32_t iterations,
                          const RunControl& control, Tally& total, Visit&& visit);

// The same with the classic generator's streams given (the seed theirs).
template <class Tally, class Visit>
void for_each_classic_matrix(const NullPolicy& policy, const compute::ThresholdStreams& streams, int32_t iterations,
                             const RunControl& control, Tally& total, Visit&& visit);

// ---------------------------------------------------------------------------

namespace null_detail {

// A narrow or wide matrix of the random draw: cells of 0 and 1.
template <class Matrix, class Source>
void draw_cells(Matrix& matrix, int32_t n, uint64_t threshold, Source& words) {
  for (int32_t i = 1; i <= n; ++i) {
    for (int32_t j = 1; j <= n; ++j) {
      if (i != j) matrix(i, j) = uint64_t{words.next_word()} < threshold ? 1 : 0;
    }
  }
}

template <int Words, class Source>
void draw_cell_masks(compute::WideMaskRows<Words>& ones, int32_t n, uint64_t threshold, Source& words) {
  for (int32_t i = 1; i <= n; ++i) {
    for (int32_t j = 1; j <= n; ++j) {
      if (i != j && uint64_t{words.next_word()} < threshold) ones[static_cast<std::size_t>(i - 1)].add(j);
    }
  }
}

// One outcome per decided pair: true gives the win to the pair's first
// (lower-numbered) species.
template <class Matrix, class Coin>
void draw_dyads(Matrix& matrix, const std::vector<DecidedPair>& pairs, Coin&& coin) {
  for (const DecidedPair& pair : pairs) {
    if (coin()) {
      matrix(pair.first, pair.second) = 1;
    } else {
      matrix(pair.second, pair.first) = 1;
    }
  }
}

template <int Words, class Coin>
void draw_dyad_masks(compute::WideMaskRows<Words>& wins, const std::vector<DecidedPair>& pairs, Coin&& coin) {
  for (const DecidedPair& pair : pairs) {
    if (coin()) {
      wins[static_cast<std::size_t>(pair.first - 1)].add(pair.second);
    } else {
      wins[static_cast<std::size_t>(pair.second - 1)].add(pair.first);
    }
  }
}

// Draws the matrix of one iteration from `source` (a ThresholdStream or a
// CounterGenerator), counts it and hands the counts on.
template <class Width, class Source, class Tally, class Visit>
void draw_and_count(const NullPolicy& policy, Source& source, Tally& own, Visit& visit) {
  constexpr bool kClassic = std::is_same_v<Source, compute::ThresholdStream>;
  const int32_t n = policy.species;
  const auto coin = [&source] {
    if constexpr (kClassic) {
      return source.next();
    } else {
      return source.next_coin();
    }
  };
  if constexpr (Width::kHuge) {
    constexpr int kWords = Width::kWords;
    compute::HugeLengthCounts counts;
    if (policy.model == NullModel::dyads) {
      compute::WideMaskRows<kWords> wins{};
      draw_dyad_masks<kWords>(wins, policy.decided, coin);
      compute::count_wide_paths(wins, n, counts);
    } else {
      compute::WideMaskRows<kWords> ones{};
      if constexpr (kClassic) {
        source.draw_ones(ones, n);
      } else {
        draw_cell_masks<kWords>(ones, n, policy.counter_threshold, source);
      }
      compute::count_wide_paths(compute::wins_of_ones(ones, n), n, counts);
    }
    visit(counts, n, own);
  } else {
    typename Width::MatrixType matrix;
    if (policy.model == NullModel::dyads) {
      draw_dyads(matrix, policy.decided, coin);
    } else if constexpr (kClassic) {
      draw_matrix(matrix, source, n);
    } else {
      draw_cells(matrix, n, policy.counter_threshold, source);
    }
    typename Width::CountsType counts{};
    compute::count_paths(matrix, n, counts);
    visit(counts, n, own);
  }
}

}  // namespace null_detail

template <class Tally, class Visit>
void for_each_classic_matrix(const NullPolicy& policy, const compute::ThresholdStreams& streams, int32_t iterations,
                             const RunControl& control, Tally& total, Visit&& visit) {
  with_width(policy.species, [&](auto width) {
    using Width = decltype(width);
    compute::run_iterations_with(iterations, policy.classic_deviates(), control, streams, total,
                                 [&](int32_t, compute::ThresholdStream& stream, Tally& own) {
                                   null_detail::draw_and_count<Width>(policy, stream, own, visit);
                                 });
  });
}

template <class Tally, class Visit>
void for_each_null_matrix(const NullPolicy& policy, const Sampling& sampling, int32_t iterations,
                          const RunControl& control, Tally& total, Visit&& visit) {
  if (sampling.generator == Generator::classic) {
    // A dyad's coin is a deviate at most 1/2.
    const compute::ThresholdStreams streams(
        policy.model == NullModel::dyads ? compute::DeviateThreshold(0.5) : policy.classic_limit, sampling.classic_seed);
    for_each_classic_matrix(policy, streams, iterations, control, total, visit);
    return;
  }
  const int32_t n = policy.species;
  const uint64_t seed = sampling.counter_seed;
  // Chunks of about as many words as the classic ones take deviates.
  const int32_t words = policy.model == NullModel::dyads ? static_cast<int32_t>(policy.decided.size()) / 32 + 1 : n * n;
  with_width(n, [&](auto width) {
    using Width = decltype(width);
    compute::run_indexed_iterations(iterations, compute::chunk_iterations(words), control, total,
                                    [&](int32_t iteration, Tally& own) {
                                      compute::CounterGenerator generator(seed, compute::CounterStreamId::kPathNull,
                                                                          static_cast<uint64_t>(iteration));
                                      null_detail::draw_and_count<Width>(policy, generator, own, visit);
                                    });
  });
}

}  // namespace core
