// The observed group laid out for the index kernels: its proportions, its
// decided pairs, its linearity numerator. Shared by the observed indices and
// their randomisation tests.
#pragma once

#include <cstdint>

#include "core/dominance.h"
#include "core/index_kernels.h"

namespace core {

// a_ij + a_ji; std::invalid_argument for a negative count,
// std::overflow_error beyond 2^63 - 1. Individuals numbered from 1.
int64_t pair_contests(const WinCounts& wins, int32_t i, int32_t j);

ScoreTable observed_score_table(const WinCounts& wins, ScoreMethod method);
// The decided pairs, each directed to the individual with more wins.
TriadBoard observed_triad_board(const WinCounts& wins);

struct LinearityNumerator {
  int64_t squares = 0;  // linearity_numerator of 2 x won + tied + unknown, per individual
  int64_t total = 0;    // squares + 6 u: h' x (N^3 - N)
};
LinearityNumerator observed_linearity(const WinCounts& wins);

// N^3 - N as a double (exact).
inline double linearity_denominator(int32_t n) {
  return static_cast<double>(int64_t{n} * n * n - n);
}

}  // namespace core
