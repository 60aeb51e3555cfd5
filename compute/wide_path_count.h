// The count of a random matrix's strongly transitive paths for communities of
// more than 32 species, from its decided wins (wide_wins.h).
//
// Every path has one dominance order, from the species that beats all others
// down. The count grows paths in that order: after a chain of species, each
// beating all later ones, the species that extend it are those beaten by
// every member, the intersection of their wins. A chain of m species whose
// intersection U holds u species has u extensions of m + 1 species; each y of
// U continues with U & wins(y). So every path is reached once, each step is
// one intersection and one population count of the masks, and the last level
// is counted without being visited. Nothing is allocated.
#pragma once

#include <array>
#include <cstdint>

#include "compute/length_limit.h"
#include "compute/wide_mask.h"

namespace compute {

// Per-length counts of a wide community: element [L-1] for length L. The walk
// reaches every path it counts, at most 256 of them for each intersection it
// forms, so a count past 2^63 would take it longer than any run can last.
using HugeLengthCounts = std::array<int64_t, kMaxHugeSpecies - 1>;

namespace detail {

// Adds the paths that extend a chain of `members` species by two or more of
// the species in `beaten` (all of which every member beats), up to the
// length at counts[last].
template <int Words>
void count_beyond(const WideMaskRows<Words>& wins, const WideMask<Words>& beaten, int32_t members, int32_t last,
                  HugeLengthCounts& counts) {
  // Whether the paths of members + 3 species are still counted.
  const bool deeper = members + 1 <= last;
  // Summed in registers and stored once: adding to the counts in memory
  // species by species would chain every step to the store before it.
  int64_t found_here = 0;
  int64_t decided_pairs = 0;
  beaten.for_each([&](int species) {
    const WideMask<Words> next = beaten & wins[static_cast<std::size_t>(species - 1)];
    const int found = next.count();
    found_here += found;
    if (!deeper) return;
    if (found == 2) {
      // Two species left: one more path when they are decided.
      WideMask<Words> rest = next;
      const int low = rest.first();
      rest.remove(low);
      const int high = rest.first();
      decided_pairs +=
          wins[static_cast<std::size_t>(low - 1)].has(high) || wins[static_cast<std::size_t>(high - 1)].has(low);
    } else if (found > 2) {
      count_beyond(wins, next, members + 1, last, counts);
    }
  });
  counts[static_cast<std::size_t>(members)] += found_here;
  if (deeper) counts[static_cast<std::size_t>(members + 1)] += decided_pairs;
}

}  // namespace detail

// counts[L-1] = the paths of length L of the n species whose wins are given,
// for L = 1 to n-1; later entries are untouched. n is 2 to 64 x Words. With
// a `longest` length L only the chains of up to L + 1 species are grown: the
// lengths 1..L are counted and the later ones are 0.
template <int Words>
void count_wide_paths(const WideMaskRows<Words>& wins, int32_t n, HugeLengthCounts& counts,
                      int32_t longest = kEveryLength) {
  const int32_t last = (longest < n - 1 ? longest : n - 1) - 1;
  for (int32_t length = 1; length <= n - 1; ++length) counts[static_cast<std::size_t>(length - 1)] = 0;
  int64_t pairs = 0;
  for (int32_t top = 1; top <= n; ++top) {
    const WideMask<Words>& beaten = wins[static_cast<std::size_t>(top - 1)];
    const int found = beaten.count();
    pairs += found;
    if (found >= 2 && last >= 1) detail::count_beyond(wins, beaten, 1, last, counts);
  }
  counts[0] += pairs;
}

}  // namespace compute
