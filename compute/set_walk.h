// The pruned depth-first walk over the candidate species sets of a matrix of
// up to Capacity species (13 for the programs' tables, up to 32 for wide ones).
//
// Level 1 runs the first species from 1 to N-1 without a test; level k
// (2..Capacity) runs from the previous species plus 1 to N and hands the set of
// the first k species to the visitor. The walk counts a set that passes under
// its length k-1 and goes one level deeper only then; a failing set has no
// passing superset, so nothing is lost. The sets come in lexicographic order of
// their increasing species lists, each right after the set it extends.
#pragma once

#include <array>
#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>

#include "compute/competition_matrix.h"
#include "compute/length_limit.h"

namespace compute {

// The bit of one species, and species 1..n (none for n <= 0), in a mask of
// type Mask (SpeciesMask unless named).
template <class Mask = SpeciesMask>
constexpr Mask species_bit(int32_t species) {
  return static_cast<Mask>(1u << (species - 1));
}

template <class Mask = SpeciesMask>
constexpr Mask species_up_to(int32_t n) {
  if constexpr (sizeof(Mask) < sizeof(uint32_t)) {
    return n <= 0 ? Mask{0} : static_cast<Mask>((1u << n) - 1u);
  } else {
    return n <= 0 ? Mask{0} : static_cast<Mask>((uint64_t{1} << n) - 1u);
  }
}

// The visitor decides the sets; List is BasicSpeciesList<Capacity> and Mask
// BasicSpeciesMask<Capacity> (SpeciesList and SpeciesMask for 13 species):
//
//   bool visit(const List& path, int32_t k)
//     The set path[0..k-1] (k >= 2, strictly increasing species); true when it
//     passes.
//
//   Mask extensions(const List& path, int32_t k, Mask candidates)
//     Optional. Called when the walk is about to run level k (k <= Capacity)
//     for path[0..k-2], which has passed (for k == 2: the first species
//     alone). `candidates` holds the species after path[k-2] up to N, at
//     least one; the result is the subset of them to visit. A visitor that
//     knows which sets fail may leave them out, so that they are never
//     visited, but it must keep every species whose set passes. Without this
//     member every candidate is visited, exactly in the order described above.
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
//   bool finished() const
//     Optional, for a visitor with visit(): asked after each visit; once it is
//     true the walk ends at once, with the sets visited so far counted. A
//     listing whose reader has seen enough stops this way.
//
// After extensions(path, k, ...) the walk visits the sets of k species that
// extend path[0..k-2], each followed by its own subtree, before it calls
// anything for a set of k-1 species or fewer again; a visitor can therefore
// keep per-level state: what it recorded for the set of k-1 species still
// describes path[0..k-2] while those sets are visited.
template <class V, int Capacity = kMaxSpecies>
concept ExactExtensionVisitor =
    requires(V& visitor, const BasicSpeciesList<Capacity>& path, int32_t k,
             BasicSpeciesMask<Capacity> candidates) {
      { visitor.extensions(path, k, candidates) } -> std::convertible_to<BasicSpeciesMask<Capacity>>;
      requires V::kExactExtensions;
    };

template <class V, int Capacity = kMaxSpecies>
concept SpeciesSetVisitor =
    ExactExtensionVisitor<V, Capacity> ||
    requires(V& visitor, const BasicSpeciesList<Capacity>& path, int32_t k) {
      { visitor.visit(path, k) } -> std::convertible_to<bool>;
    };

// Number of species in a mask of 13 bits, by table: the target has no
// population-count instruction by default.
inline constexpr auto kSpeciesIn = [] {
  std::array<uint8_t, 1u << kMaxSpecies> table{};
  for (uint32_t mask = 0; mask < table.size(); ++mask) {
    table[mask] = static_cast<uint8_t>(std::popcount(mask));
  }
  return table;
}();

// Number of species in 16 bits of a mask of more than 13 species, by table
// as well (64 KiB, defined in set_walk.cpp): it measures faster than adding
// bit counts in ever wider fields, and std::popcount becomes a library call.
extern const std::array<uint8_t, 1u << 16> kSpeciesInSixteen;

// Number of species in a mask of a Capacity-species walk.
template <int Capacity>
int32_t species_count(BasicSpeciesMask<Capacity> mask) {
  if constexpr (Capacity <= kMaxSpecies) {
    return kSpeciesIn[mask];
  } else if constexpr (sizeof(mask) == sizeof(uint16_t)) {
    return kSpeciesInSixteen[mask];
  } else {
    return kSpeciesInSixteen[mask & 0xFFFFu] + kSpeciesInSixteen[mask >> 16];
  }
}

namespace detail {

template <int Capacity, class V>
BasicSpeciesMask<Capacity> species_to_visit(V& visitor, const BasicSpeciesList<Capacity>& path,
                                            int32_t k, BasicSpeciesMask<Capacity> candidates) {
  if constexpr (requires {
                  { visitor.extensions(path, k, candidates) } -> std::convertible_to<BasicSpeciesMask<Capacity>>;
                }) {
    return visitor.extensions(path, k, candidates);
  } else {
    return candidates;
  }
}

template <class V>
bool walk_finished(const V& visitor) {
  if constexpr (requires { { visitor.finished() } -> std::convertible_to<bool>; }) {
    return visitor.finished();
  } else {
    return false;
  }
}

template <int Capacity, class Visitor>
void walk_species_sets(int32_t n, Visitor& visitor, BasicLengthCounts<Capacity>& counts, int32_t longest) {
  using Mask = BasicSpeciesMask<Capacity>;
  // The walk goes no deeper than sets of `deepest` species.
  const int32_t deepest = most_members(longest) < Capacity ? most_members(longest) : Capacity;
  constexpr bool exact = ExactExtensionVisitor<Visitor, Capacity>;
  if (n < 2) {
    return;
  }
  // Whether the walk runs level k with the species `next`; exact extensions
  // are counted here.
  const auto runs = [&](int32_t k, Mask next) {
    if constexpr (exact) {
      counts[k - 2] += species_count<Capacity>(next);
      return (next & (next - 1)) != 0;
    } else {
      return next != 0;
    }
  };
  const Mask all = species_up_to<Mask>(n);
  BasicSpeciesList<Capacity> path{};
  // pending[k]: the species still to be tried at level k.
  std::array<Mask, Capacity + 1> pending{};
  for (int32_t first = 1; first <= n - 1; ++first) {
    path[0] = first;
    int32_t k = 2;
    pending[2] = species_to_visit<Capacity>(visitor, path, 2,
                                            static_cast<Mask>(all & ~species_up_to<Mask>(first)));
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
      pending[k] &= static_cast<Mask>(pending[k] - 1);
      path[k - 1] = species;
      bool passes = true;
      Mask later = 0;
      if constexpr (exact) {
        later = pending[k];
      } else {
        passes = visitor.visit(path, k);
        counts[k - 2] += passes;
        if (walk_finished(visitor)) {
          return;
        }
        later = static_cast<Mask>(all & ~species_up_to<Mask>(species));
      }
      if (passes && k < deepest && later != 0) {
        const Mask next = species_to_visit<Capacity>(visitor, path, k + 1, later);
        if (runs(k + 1, next)) {
          ++k;
          pending[k] = next;
        }
      }
    }
  }
}

}  // namespace detail

// Adds the passing sets to counts[k-2] (length k-1); counts are not reset.
// The counts decide the capacity: LengthCounts walks sets of up to 13
// species, WideLengthCounts of up to 32, and the visitor takes that capacity's
// lists and masks. n is the species count, at most the capacity; for n <= 1
// nothing is visited and the counts are untouched. With a `longest` length
// L the walk visits no set of more than L + 1 species: the counts of the
// lengths up to L are those of the whole walk, and the later ones untouched.
template <class Visitor, class Count, std::size_t Lengths,
          int Capacity = static_cast<int>(Lengths) + 1>
  requires(Capacity >= 2 && Capacity <= kMaxWideSpecies && std::same_as<Count, PathCount<Capacity>> &&
           SpeciesSetVisitor<Visitor, Capacity>)
void walk_species_sets(int32_t n, Visitor& visitor, std::array<Count, Lengths>& counts,
                       int32_t longest = kEveryLength) {
  detail::walk_species_sets<Capacity>(n, visitor, counts, longest);
}

}  // namespace compute
