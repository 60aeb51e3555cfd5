// The fast path test of the set walk, for counting: for a strongly transitive
// path it gives at once every species that extends it to another one.
//
// A passing set S is a strict hierarchy. Species y extends it exactly when y
// is decided (one entry exactly 1, the other exactly 0) against every member
// and the members y beats are the bottom j of the order, for some j: y fits
// in slot j. The slots are disjoint, so a set is kept as the running unions
// below[j] = slots 0..j-1. Adding species x of slot a keeps a species y of
// slot j in play when j < a and x beats y, when j > a and y beats x, or when
// j = a and the two are decided; hence the species that extend S + x are
// (below[a+1] & beaten by x) | (slots a.. & beating x), and the unions of
// S + x come from those of S in one fixed pass over all lanes.
#pragma once

#include <array>
#include <cstdint>
#include <utility>

#include "compute/competition_matrix.h"
#include "compute/lane_masks.h"
#include "compute/set_walk.h"

#if COMPUTE_SSE2_LANES
#include <emmintrin.h>
#endif

namespace compute {

// A set-walk visitor for one matrix of up to Capacity species (see
// set_walk.h): its `extensions` are exact, so the walk counts the passing sets
// without a visit. It counts the same sets as transitive_path_test. Built for
// the 13-species and the 32-species matrix.
template <int Capacity>
class BasicIncrementalPathTest {
 public:
  using Mask = BasicSpeciesMask<Capacity>;
  using List = BasicSpeciesList<Capacity>;

  static constexpr bool kExactExtensions = true;

  // Takes the leading n x n block of the matrix; n is 1..Capacity.
  BasicIncrementalPathTest(const BasicCompetitionMatrix<Capacity>& a, int32_t n);
  // The same for a 0/1 matrix given as row masks: bit j-1 of rows[i-1] set
  // says A(i, j) = 1, clear says A(i, j) = 0. Bits of species above n are
  // never looked at.
  BasicIncrementalPathTest(const BasicCompetitionRows<Capacity>& rows, int32_t n);

  // Species that `species` beats: A(species, s) = 1 and A(s, species) = 0.
  Mask wins(int32_t species) const { return wins_.lanes[species - 1]; }
  // Species that beat `species`: A(s, species) = 1 and A(species, s) = 0.
  Mask losses(int32_t species) const { return losses_.lanes[species - 1]; }

  Mask extensions(const List& path, int32_t k, Mask candidates);
  // The verdict on path[0..k-1], once extensions(path, k, ...) has been asked
  // with path[k-1] among the candidates.
  bool visit(const List& path, int32_t k) const;

 private:
  // One lane per species, in whole vectors of 16 bytes: 16 lanes of 16 bits
  // for 13 species, 32 of 32 bits for 32.
  static constexpr int kLaneBytes = sizeof(Mask);
  static constexpr int kLanesPerVector = 16 / kLaneBytes;
  static constexpr int kVectors = (Capacity + kLanesPerVector - 1) / kLanesPerVector;
  static constexpr int kLanes = kVectors * kLanesPerVector;
  static_assert(kLanes == SquareMasks<Mask>::kSide);

  // The empty set of a matrix whose wins_ and losses_ are in place.
  void start(int32_t n);
  // unions_[m] from unions_[m-1], with x added: lane j becomes
  // (lane j & kept) | (lane j-1 & above_beating).
  void add_to_unions(int32_t m, Mask kept, Mask above_beating);

  // Lanes of species above Capacity are empty.
  SquareMasks<Mask> wins_;
  SquareMasks<Mask> losses_;
  // Indexed by the number of members m, for the latest set of m members asked
  // about: later_ holds the species after its last one that extend it. Its
  // members_ and unions_ are built only when two or more do: otherwise no
  // larger set is ever asked about with it. unions_[m][j] holds the species
  // in slots 0..j-1 (lane 0 none, lanes m+1.. all that extend the set). Each
  // entry is written before it is read: a count per matrix cannot afford to
  // clear them.
  std::array<Mask, Capacity + 1> later_;
  std::array<Mask, Capacity + 1> members_;
  alignas(16) std::array<std::array<Mask, kLanes>, Capacity + 1> unions_;
};

using IncrementalPathTest = BasicIncrementalPathTest<kMaxSpecies>;
using WideIncrementalPathTest = BasicIncrementalPathTest<kMaxWideSpecies>;

template <int Capacity>
inline typename BasicIncrementalPathTest<Capacity>::Mask BasicIncrementalPathTest<Capacity>::extensions(
    const List& path, int32_t k, Mask candidates) {
  const int32_t m = k - 1;
  const Mask before = later_[m - 1];
  if ((before & (before - 1)) == 0) {
    // Of the species after the smaller set, at most path[m-1] extends it, so
    // none after path[m-1] extends this one; nor were its unions built.
    later_[m] = 0;
    return 0;
  }
  const auto& below = unions_[m - 1];
  const int32_t added = path[m - 1];
  const Mask beaten = wins_.lanes[added - 1];
  const Mask beating = losses_.lanes[added - 1];
  const int32_t at = species_count<Capacity>(static_cast<Mask>(beaten & members_[m - 1]));
  const auto kept = static_cast<Mask>(below[at + 1] & beaten);
  const auto above_beating = static_cast<Mask>(~below[at] & beating);
  // All candidates come after path[m-1], so `before` stands for the fits of
  // the smaller set.
  const auto result = static_cast<Mask>((kept | (before & above_beating)) & candidates);
  later_[m] = result;
  if ((result & (result - 1)) != 0) {
    members_[m] = static_cast<Mask>(members_[m - 1] | species_bit<Mask>(added));
    add_to_unions(m, kept, above_beating);
  }
  return result;
}

template <int Capacity>
inline void BasicIncrementalPathTest<Capacity>::add_to_unions(int32_t m, Mask kept, Mask above_beating) {
#if COMPUTE_SSE2_LANES
  const auto* from = reinterpret_cast<const __m128i*>(unions_[m - 1].data());
  auto* to = reinterpret_cast<__m128i*>(unions_[m].data());
  __m128i kept_lanes;
  __m128i beating_lanes;
  if constexpr (kLaneBytes == 2) {
    kept_lanes = _mm_set1_epi16(static_cast<int16_t>(kept));
    beating_lanes = _mm_set1_epi16(static_cast<int16_t>(above_beating));
  } else {
    kept_lanes = _mm_set1_epi32(static_cast<int32_t>(kept));
    beating_lanes = _mm_set1_epi32(static_cast<int32_t>(above_beating));
  }
  // Lane j of the shifted lanes holds lane j-1, lane 0 none. The unions are
  // nested, so lane j of S + x is (lane j & kept) | (lane j-1 & above_beating).
  [&]<int... V>(std::integer_sequence<int, V...>) {
    const __m128i lanes[] = {_mm_load_si128(from + V)...};
    const auto update = [&]<int W>() {
      __m128i shifted = _mm_slli_si128(lanes[W], kLaneBytes);
      if constexpr (W > 0) {
        shifted = _mm_or_si128(shifted, _mm_srli_si128(lanes[W - 1], 16 - kLaneBytes));
      }
      _mm_store_si128(to + W, _mm_or_si128(_mm_and_si128(lanes[W], kept_lanes), _mm_and_si128(shifted, beating_lanes)));
    };
    (update.template operator()<V>(), ...);
  }(std::make_integer_sequence<int, kVectors>{});
#else
  const auto& from = unions_[m - 1];
  auto& to = unions_[m];
  to[0] = static_cast<Mask>(from[0] & kept);
  for (int j = 1; j < kLanes; ++j) to[j] = static_cast<Mask>((from[j] & kept) | (from[j - 1] & above_beating));
#endif
}

template <int Capacity>
inline bool BasicIncrementalPathTest<Capacity>::visit(const List& path, int32_t k) const {
  return (later_[k - 1] & species_bit<Mask>(path[k - 1])) != 0;
}

}  // namespace compute
