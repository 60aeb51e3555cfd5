// The census of a group's pairs from its win counts: how many contests were
// seen, and how many pairs were never seen together (unknown), tied, or
// decided. Every table of dominance data reports these beside its results.
#pragma once

#include <cstdint>

#include "core/binomial.h"
#include "core/dominance.h"

namespace core {

struct PairCensus {
  int32_t individuals = 0;    // N
  ExactCount contests = 0;    // the sum of every off-diagonal count, exact
  int64_t pairs = 0;          // N(N-1)/2
  int64_t known_pairs = 0;    // pairs with at least one contest
  int64_t unknown_pairs = 0;  // pairs with none: a_ij + a_ji = 0
  int64_t tied_pairs = 0;     // known pairs with a_ij = a_ji
  int64_t decided_pairs = 0;  // known pairs with a_ij != a_ji

  // The share of pairs never seen together; 0 for fewer than two individuals.
  double unknown_share() const {
    return pairs == 0 ? 0.0 : static_cast<double>(unknown_pairs) / static_cast<double>(pairs);
  }
};

// The diagonal is not looked at. Each count may be up to 2^63 - 1, so the
// total may pass 2^64: it is counted exactly (below 2^256 for the 256
// individuals a table holds at most). A negative count is
// std::invalid_argument.
PairCensus pair_census(const WinCounts& wins);

}  // namespace core
