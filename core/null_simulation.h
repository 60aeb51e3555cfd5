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

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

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
// With a `longest` length L only the lengths 1..L are counted (the others
// are 0); the matrices drawn are the same.
template <class Tally, class Visit>
void for_each_null_matrix(const NullPolicy& policy, const Sampling& sampling, int32_t iterations,
                          const RunControl& control, Tally& total, int32_t longest, Visit&& visit);

// The same with the classic generator's streams given (the seed theirs).
template <class Tally, class Visit>
void for_each_classic_matrix(const NullPolicy& policy, const compute::ThresholdStreams& streams, int32_t iterations,
                             const RunControl& control, Tally& total, int32_t longest, Visit&& visit);

// ---------------------------------------------------------------------------

namespace null_detail {

// The cells of one random matrix, all drawn at once: the n x (n - 1)
// off-diagonal cells row by row, the first in the lowest bit of words[0],
// and a word beyond them, so that any 64 cells from a cell of the matrix on
// are two words apart at most.
struct CellBits {
  static constexpr int kWords = (kMostSpecies * (kMostSpecies - 1) + 63) / 64 + 1;
  std::array<uint64_t, kWords> words;

  CellBits(int32_t n, compute::CounterCells& cells) {
    cells.take_words(words.data(), (n * (n - 1) + 63) / 64 + 1);
  }

  // The 64 cells from cell `first` on (the last ones past the matrix
  // meaningless).
  uint64_t from(int32_t first) const {
    const auto word = static_cast<std::size_t>(first >> 6);
    const int shift = first & 63;
    if (shift == 0) return words[word];
    return (words[word] >> shift) | (words[word + 1] << (64 - shift));
  }
};

// The cells of four columns, 0 or 1, for each value of their four bits.
inline constexpr std::array<std::array<int32_t, 4>, 16> kFourCells = [] {
  std::array<std::array<int32_t, 4>, 16> four{};
  for (std::size_t bits = 0; bits < 16; ++bits) {
    for (std::size_t k = 0; k < 4; ++k) four[bits][k] = static_cast<int32_t>((bits >> k) & 1U);
  }
  return four;
}();

// A narrow or wide matrix of the random draw: cells of 0 and 1, row by row,
// the diagonal skipped (at most 31 cells a row). Each row's cells are first
// spread around its diagonal as a mask of its columns, then written out four
// columns at a time, the columns past n as 0.
template <class Matrix>
void draw_cells(Matrix& matrix, int32_t n, compute::CounterCells& cells) {
  constexpr int kCapacity = Matrix::kCapacity;
  const CellBits bits(n, cells);
  const uint64_t in_matrix = (uint64_t{1} << n) - 1;
  for (int32_t i = 1; i <= n; ++i) {
    const uint64_t row = bits.from((i - 1) * (n - 1));
    const uint64_t before = (uint64_t{1} << (i - 1)) - 1;  // the columns left of the diagonal
    const uint64_t columns = ((row & before) | ((row & ~before) << 1)) & in_matrix;
    int32_t* to = &matrix(i, 1);
    int j = 0;
    for (; j + 4 <= kCapacity; j += 4) std::memcpy(to + j, kFourCells[(columns >> j) & 15U].data(), sizeof(int32_t) * 4);
    for (; j < kCapacity; ++j) to[j] = static_cast<int32_t>((columns >> j) & 1U);
  }
}

// Row masks: bit j - 1 of row i for column j, the diagonal's bit 0 and the
// row's cells spread around it.
template <int Words>
void draw_cell_masks(compute::WideMaskRows<Words>& ones, int32_t n, compute::CounterCells& cells) {
  const CellBits bits(n, cells);
  for (int32_t i = 1; i <= n; ++i) {
    compute::WideMask<Words>& row = ones[static_cast<std::size_t>(i - 1)];
    const int32_t start = (i - 1) * (n - 1);  // the row's first cell
    const int32_t diagonal = i - 1;           // its column's bit
    for (int32_t w = 0; w < Words; ++w) {
      const int32_t low_column = 64 * w;
      const int32_t columns = n - low_column;  // of this word, if below 64
      uint64_t word = 0;
      if (columns > 0) {
        if (diagonal >= low_column + 64) {
          word = bits.from(start + low_column);
        } else if (diagonal < low_column) {
          word = bits.from(start + low_column - 1);
        } else {
          const int below = diagonal - low_column;  // 0..63 columns before it
          const uint64_t before = below > 0 ? bits.from(start + low_column) & ((uint64_t{1} << below) - 1) : 0;
          const uint64_t after = below < 63 ? bits.from(start + diagonal) << (below + 1) : 0;
          word = before | after;
        }
        if (columns < 64) word &= (uint64_t{1} << columns) - 1;
      }
      row.words[static_cast<std::size_t>(w)] = word;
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
void draw_and_count(const NullPolicy& policy, Source& source, int32_t longest, Tally& own, Visit& visit) {
  constexpr bool kClassic = std::is_same_v<Source, compute::ThresholdStream>;
  constexpr bool kCoins = kClassic || std::is_same_v<Source, compute::CounterGenerator>;
  static_assert(kCoins || std::is_same_v<Source, compute::CounterCells>);
  const int32_t n = policy.species;
  // Classic draws either null from its stream; philox gives dyads their
  // coins from the generator and cells their words from the batch.
  constexpr bool kMayDrawDyads = kClassic || kCoins;
  constexpr bool kMayDrawCells = !kCoins || kClassic;
  const bool dyads = policy.model == NullModel::dyads;
  const auto coin = [&source] {
    if constexpr (kClassic) {
      return source.next();
    } else if constexpr (kCoins) {
      return source.next_coin();
    } else {
      return false;  // never called: no dyad draws from a batch of words
    }
  };
  if constexpr (Width::kHuge) {
    constexpr int kWords = Width::kWords;
    compute::HugeLengthCounts counts;
    compute::WideMaskRows<kWords> masks{};
    if constexpr (kMayDrawDyads) {
      if (dyads) draw_dyad_masks<kWords>(masks, policy.decided, coin);
    }
    if constexpr (kMayDrawCells) {
      if (!dyads) {
        if constexpr (kClassic) {
          source.draw_ones(masks, n);
        } else {
          draw_cell_masks<kWords>(masks, n, source);
        }
        masks = compute::wins_of_ones(masks, n);
      }
    }
    compute::count_wide_paths(masks, n, counts, longest);
    visit(counts, n, own);
  } else {
    typename Width::MatrixType matrix;
    if constexpr (kMayDrawDyads) {
      if (dyads) draw_dyads(matrix, policy.decided, coin);
    }
    if constexpr (kMayDrawCells) {
      if (!dyads) {
        if constexpr (kClassic) {
          draw_matrix(matrix, source, n);
        } else {
          draw_cells(matrix, n, source);
        }
      }
    }
    typename Width::CountsType counts{};
    compute::count_paths(matrix, n, counts, longest);
    visit(counts, n, own);
  }
}

}  // namespace null_detail

template <class Tally, class Visit>
void for_each_classic_matrix(const NullPolicy& policy, const compute::ThresholdStreams& streams, int32_t iterations,
                             const RunControl& control, Tally& total, int32_t longest, Visit&& visit) {
  with_width(policy.species, [&](auto width) {
    using Width = decltype(width);
    compute::run_iterations_with(iterations, policy.classic_deviates(), control, streams, total,
                                 [&](int32_t, compute::ThresholdStream& stream, Tally& own) {
                                   null_detail::draw_and_count<Width>(policy, stream, longest, own, visit);
                                 });
  });
}

template <class Tally, class Visit>
void for_each_null_matrix(const NullPolicy& policy, const Sampling& sampling, int32_t iterations,
                          const RunControl& control, Tally& total, int32_t longest, Visit&& visit) {
  if (sampling.generator == Generator::classic) {
    // A dyad's coin is a deviate at most 1/2.
    const compute::ThresholdStreams streams(
        policy.model == NullModel::dyads ? compute::DeviateThreshold(0.5) : policy.classic_limit, sampling.classic_seed);
    for_each_classic_matrix(policy, streams, iterations, control, total, longest, visit);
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
                                      const auto at = static_cast<uint64_t>(iteration);
                                      if (policy.model == NullModel::dyads) {
                                        compute::CounterGenerator coins(seed, compute::CounterStreamId::kPathNull, at);
                                        null_detail::draw_and_count<Width>(policy, coins, longest, own, visit);
                                      } else {
                                        compute::CounterCells cells(seed, compute::CounterStreamId::kPathNull, at,
                                                                    policy.counter_threshold);
                                        null_detail::draw_and_count<Width>(policy, cells, longest, own, visit);
                                      }
                                    });
  });
}

}  // namespace core
