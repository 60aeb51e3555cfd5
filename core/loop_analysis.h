// The analysis of veltor as values in, values out: random competition
// matrices whose off-diagonal cells are 1 with probability THETA, the loops
// of every length counted in each, and how often each number of loops
// occurred. A loop of length K is a set of K+1 species on which the matrix is
// a strict linear hierarchy.
//
// The tallies are the ones the veltor result file is made from, for the same
// N, iteration count, THETA and seed, on any number of threads. Nothing here
// writes, reads a console or ends the program: failures are thrown.
#pragma once

#include <cstdint>
#include <vector>

#include "compute/length_limit.h"
#include "core/arithmetic_fault.h"
#include "core/binomial.h"
#include "core/competition_table.h"
#include "core/null_model.h"
#include "core/occurrence.h"
#include "core/run_control.h"

namespace core {

struct LoopLength {
  int32_t length = 0;          // K
  ExactCount possible = 0;     // R(K) = C(N, K+1), the most loops a matrix can hold
  Distribution with_loops;     // counts of 1 or more that occurred
  int64_t without_loops = 0;   // iterations less the matrices with a loop

  // Matrices that held exactly `loops` loops (0 included).
  int64_t matrices_with(int64_t loops) const;
};

struct LoopDistribution {
  int32_t species = 0;
  int32_t iterations = 0;
  float theta = 0;
  Sampling sampling;  // the generator and its seed; the null model is always cells
  int threads = 1;
  std::vector<LoopLength> lengths;  // K = 1..N-1; none for N <= 1
};

// R(K) = C(n, K+1) for 1 <= K <= n-1.
ExactCount row_count(int32_t n, int32_t k);

// Draws `iterations` matrices (none when below 1) from the generator started
// with `seed`, N x N deviates each, row by row, the diagonal's included; an
// entry is 1 when its deviate is at most theta. N at most kMostSpecies (else
// std::invalid_argument); for N = 1 each matrix still takes its one deviate,
// for N <= 0 none, and there are no loop lengths. Throws Cancelled, or what
// the control's poll throws. With a `longest` length L only the loops of
// lengths 1..L are counted and the distribution has those lengths, each as
// without the limit.
LoopDistribution simulate_loops(int32_t n, int32_t iterations, float theta, int32_t seed, const RunControl& control,
                                int32_t longest = compute::kEveryLength);
// The same with the generator of `sampling` (its null model must be cells):
// philox makes a cell 1 when its integer uniform is below cell_threshold of
// THETA widened exactly to double.
LoopDistribution simulate_loops(int32_t n, int32_t iterations, float theta, const Sampling& sampling,
                                const RunControl& control, int32_t longest = compute::kEveryLength);

// The probability of the report: matrices / iterations divided with a 64-bit
// significand and rounded to single precision. 0/0 throws ArithmeticFault of
// `step` with the length and item given.
float loop_probability(int64_t matrices, int32_t iterations, uint16_t step = 0, int32_t length = 0,
                       int32_t item = 0);

}  // namespace core
