// The main routine of veltor: the dialogue, the random matrices, the loop
// tallies and the report of the probability of each number of loops.
#pragma once

#include <array>
#include <cstdint>

#include "compute/competition_matrix.h"

namespace veltor {

// Routine number that the place line of an error report shows for the main
// routine; the step numbers below name the step within it.
inline constexpr uint16_t kMainRoutine = 0x2100;

namespace step {
inline constexpr uint16_t kSpeciesPrompt = 0x11;
inline constexpr uint16_t kSpeciesAnswer = 0x12;
inline constexpr uint16_t kIterationsPrompt = 0x13;
inline constexpr uint16_t kIterationsAnswer = 0x14;
inline constexpr uint16_t kThetaPrompt = 0x15;
inline constexpr uint16_t kThetaAnswer = 0x16;
inline constexpr uint16_t kNamePrompt = 0x17;
inline constexpr uint16_t kNameAnswer = 0x18;
inline constexpr uint16_t kSpeciesRefused = 0x19;
inline constexpr uint16_t kOpenResultFile = 0x20;
inline constexpr uint16_t kIterations = 0x50;
inline constexpr uint16_t kProgressLine = 0x52;
inline constexpr uint16_t kLengthHeading = 0x61;
inline constexpr uint16_t kZeroLoopsRow = 0x63;
inline constexpr uint16_t kLoopsRow = 0x64;
inline constexpr uint16_t kStop = 0x70;
}  // namespace step

// loop_tally(K, J) = counts[K-1][J-1]: the number of matrices so far that held
// exactly J loops of length K. Matrices without a loop of a length are not
// tallied for it.
struct LoopTally {
  std::array<std::array<int32_t, compute::kMaxSetsOfOneSize>, compute::kMaxLength> counts{};

  LoopTally& operator+=(const LoopTally& other);
};

// The row count R(K) = C(n, K+1): the number of possible loops of length K
// among n species (n <= 13, 1 <= K <= n-1), from three factorials.
int32_t row_count(int32_t n, int32_t k);

// Adds one matrix's loop counts (lengths 1 to n-1) to the tally; a count of 0,
// or one above the row count, adds nothing.
void tally_loops(const compute::LengthCounts& loop_counts, int32_t n,
                 const std::array<int32_t, compute::kMaxLength>& rows, LoopTally& tally);

// The whole run, from the first prompt to the stop line; does not return.
void loop_simulator();

}  // namespace veltor
