// One bar of a null distribution: how many random matrices held a given
// number of paths (or loops) of one length.
#pragma once

#include <cstdint>
#include <vector>

namespace core {

struct Occurrence {
  int64_t count = 0;     // paths or loops of the length in one matrix
  int64_t matrices = 0;  // random matrices that held exactly that many

  friend bool operator==(const Occurrence&, const Occurrence&) = default;
};

// Occurrences in increasing order of count, each count at most once, only
// counts that occurred (matrices >= 1).
using Distribution = std::vector<Occurrence>;

}  // namespace core
