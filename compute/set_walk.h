// The pruned depth-first walk over the candidate species sets of a matrix.
//
// Level 1 runs the first species from 1 to N-1 without a test; level k (2..13)
// runs from the previous species plus 1 to N and hands the set of the first k
// species to the visitor. The walk counts a set that passes under its length
// k-1 and goes one level deeper only then; a failing set has no passing
// superset, so nothing is lost. The sets come in lexicographic order of their
// increasing species lists, each right after the set it extends.
#pragma once

#include <array>
#include <bit>
#include <concepts>
#include <cstdint>

#include "compute/competition_matrix.h"

namespace compute {

// A set of species as bits: bit s-1 stands for species s.
using SpeciesMask = uint16_t;

constexpr SpeciesMask species_bit(int32_t species) {
  return static_cast<SpeciesMask>(1u << (species - 1));
}

// Species 1..n; none for n <= 0.
constexpr SpeciesMask species_up_to(int32_t n) {
  return n <= 0 ? SpeciesMask{0} : static_cast<SpeciesMask>((1u << n) - 1u);
}

// The visitor decides the sets:
//
//   bool visit(const SpeciesList& path, int32_t k)
//     The set path[0..k-1] (k >= 2, strictly increasing species); true when it
//     passes.
//
//   SpeciesMask extensions(const SpeciesList& path, int32_t k, SpeciesMask candidates)
//     Optional. Called when the walk is about to run level k (k <= 13) for
//     path[0..k-2], which has passed (for k == 2: the first species alone).
//     `candidates` holds the species after path[k-2] up to N, at least one;
//     the result is the subset of them to visit. A visitor that knows which
//     sets fail may leave them out, so that they are never visited, but it
//     must keep every species whose set passes. Without this member every
//     candidate is visited, exactly in the order described above.
//
//   static constexpr bool kExactExtensions = true
//     Optional, with extensions(): its result is then exactly the candidates
//     whose set passes, and the walk never calls visit(), which such a
//     visitor need not have; it counts the sets of a level the moment it has
//     them. As a set passes only if its subsets do, for k >= 3 the candidates
//     are just the species still pending at level k-1 (after path[k-2], each
//     passing with path[0..k-3]), the walk asks nothing when there are none,
//     and it runs a level only for two species or more: one alone has none
//     pending after it. What it asks, it asks in the order above.
//
// After extensions(path, k, ...) the walk visits the sets of k species that
// extend path[0..k-2], each followed by its own subtree, before it calls
// anything for a set of k-1 species or fewer again; a visitor can therefore
// keep per-level state: what it recorded for the set of k-1 species still
// describes path[0..k-2] while those sets are visited.
template <class V>
concept ExactExtensionVisitor =
    requires(V& visitor, const SpeciesList& path, int32_t k, SpeciesMask candidates) {
      { visitor.extensions(path, k, candidates) } -> std::convertible_to<SpeciesMask>;
      requires V::kExactExtensions;
    };

template <class V>
concept SpeciesSetVisitor =
    ExactExtensionVisitor<V> || requires(V& visitor, const SpeciesList& path, int32_t k) {
      { visitor.visit(path, k) } -> std::convertible_to<bool>;
    };

namespace detail {

template <class V>
SpeciesMask species_to_visit(V& visitor, const SpeciesList& path, int32_t k,
                             SpeciesMask candidates) {
  if constexpr (requires { { visitor.extensions(path, k, candidates) } -> std::convertible_to<SpeciesMask>; }) {
    return visitor.extensions(path, k, candidates);
  } else {
    return candidates;
  }
}

}  // namespace detail

// Number of species in a mask of 13 bits, by table: the target has no
// population-count instruction by default.
inline constexpr auto kSpeciesIn = [] {
  std::array<uint8_t, 1u << kMaxSpecies> table{};
  for (uint32_t mask = 0; mask < table.size(); ++mask) {
    table[mask] = static_cast<uint8_t>(std::popcount(mask));
  }
  return table;
}();

// Adds the passing sets to counts[k-2] (length k-1); counts are not reset.
// n is the species count, at most 13; for n <= 1 nothing is visited and the
// counts are untouched.
template <SpeciesSetVisitor Visitor>
void walk_species_sets(int32_t n, Visitor& visitor, LengthCounts& counts) {
  constexpr bool exact = ExactExtensionVisitor<Visitor>;
  if (n < 2) {
    return;
  }
  // Whether the walk runs level k with the species `next`; exact extensions
  // are counted here.
  const auto runs = [&counts](int32_t k, SpeciesMask next) {
    if constexpr (exact) {
      counts[k - 2] += kSpeciesIn[next];
      return (next & (next - 1)) != 0;
    } else {
      return next != 0;
    }
  };
  const SpeciesMask all = species_up_to(n);
  SpeciesList path{};
  // pending[k]: the species still to be tried at level k.
  std::array<SpeciesMask, kMaxSpecies + 1> pending{};
  for (int32_t first = 1; first <= n - 1; ++first) {
    path[0] = first;
    int32_t k = 2;
    pending[2] = detail::species_to_visit(
        visitor, path, 2, static_cast<SpeciesMask>(all & ~species_up_to(first)));
    if (!runs(2, pending[2])) {
      continue;
    }
    for (;;) {
      if (pending[k] == 0) {
        if (k == 2) {
          break;
        }
        --k;
        continue;
      }
      const int32_t species = std::countr_zero(static_cast<uint32_t>(pending[k])) + 1;
      pending[k] &= static_cast<SpeciesMask>(pending[k] - 1);
      path[k - 1] = species;
      bool passes = true;
      SpeciesMask later = 0;
      if constexpr (exact) {
        later = pending[k];
      } else {
        passes = visitor.visit(path, k);
        counts[k - 2] += passes;
        later = static_cast<SpeciesMask>(all & ~species_up_to(species));
      }
      if (passes && k < kMaxSpecies && later != 0) {
        const SpeciesMask next = detail::species_to_visit(visitor, path, k + 1, later);
        if (runs(k + 1, next)) {
          ++k;
          pending[k] = next;
        }
      }
    }
  }
}

}  // namespace compute
