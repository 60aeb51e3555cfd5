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

#include <emmintrin.h>

#include <array>
#include <cstdint>

#include "compute/competition_matrix.h"
#include "compute/set_walk.h"

namespace compute {

// A set-walk visitor for one matrix (see set_walk.h): its `extensions` are
// exact, so the walk counts the passing sets without a visit. It counts the
// same sets as transitive_path_test.
class IncrementalPathTest {
 public:
  static constexpr bool kExactExtensions = true;

  // Takes the leading n x n block of the matrix.
  IncrementalPathTest(const CompetitionMatrix& a, int32_t n);

  // Species that `species` beats: A(species, s) = 1 and A(s, species) = 0.
  SpeciesMask wins(int32_t species) const { return wins_[species - 1]; }
  // Species that beat `species`: A(s, species) = 1 and A(species, s) = 0.
  SpeciesMask losses(int32_t species) const { return losses_[species - 1]; }

  SpeciesMask extensions(const SpeciesList& path, int32_t k, SpeciesMask candidates);
  // The verdict on path[0..k-1], once extensions(path, k, ...) has been asked
  // with path[k-1] among the candidates.
  bool visit(const SpeciesList& path, int32_t k) const;

 private:
  static constexpr int kLanes = 16;

  // Lanes of species 14..16 are empty.
  alignas(16) std::array<SpeciesMask, kLanes> wins_;
  alignas(16) std::array<SpeciesMask, kLanes> losses_;
  // Indexed by the number of members m, for the latest set of m members asked
  // about: later_ holds the species after its last one that extend it. Its
  // members_ and unions_ are built only when two or more do: otherwise no
  // larger set is ever asked about with it. unions_[m][j] holds the species
  // in slots 0..j-1 (lane 0 none, lanes m+1.. all that extend the set). Each
  // entry is written before it is read: a count per matrix cannot afford to
  // clear them.
  std::array<SpeciesMask, kMaxSpecies + 1> later_;
  std::array<SpeciesMask, kMaxSpecies + 1> members_;
  alignas(16) std::array<std::array<SpeciesMask, kLanes>, kMaxSpecies + 1> unions_;
};

inline SpeciesMask IncrementalPathTest::extensions(const SpeciesList& path, int32_t k,
                                                   SpeciesMask candidates) {
  const int32_t m = k - 1;
  const SpeciesMask before = later_[m - 1];
  if ((before & (before - 1)) == 0) {
    // Of the species after the smaller set, at most path[m-1] extends it, so
    // none after path[m-1] extends this one; nor were its unions built.
    later_[m] = 0;
    return 0;
  }
  const auto& below = unions_[m - 1];
  const int32_t added = path[m - 1];
  const SpeciesMask beaten = wins_[added - 1];
  const SpeciesMask beating = losses_[added - 1];
  const int32_t at = kSpeciesIn[beaten & members_[m - 1]];
  const auto kept = static_cast<SpeciesMask>(below[at + 1] & beaten);
  const auto above_beating = static_cast<SpeciesMask>(~below[at] & beating);
  // All candidates come after path[m-1], so `before` stands for the fits of
  // the smaller set.
  const auto result = static_cast<SpeciesMask>((kept | (before & above_beating)) & candidates);
  later_[m] = result;
  if ((result & (result - 1)) != 0) {
    members_[m] = static_cast<SpeciesMask>(members_[m - 1] | species_bit(added));
    const auto* from = reinterpret_cast<const __m128i*>(below.data());
    auto* to = reinterpret_cast<__m128i*>(unions_[m].data());
    const __m128i lo = _mm_load_si128(from);
    const __m128i hi = _mm_load_si128(from + 1);
    // Lane j of the shifted pair holds lane j-1, lane 0 none. The unions
    // are nested, so lane j of S + x is (lane j & kept) | (lane j-1 & above_beating).
    const __m128i shifted_lo = _mm_slli_si128(lo, 2);
    const __m128i shifted_hi = _mm_or_si128(_mm_slli_si128(hi, 2), _mm_srli_si128(lo, 14));
    const __m128i kept_lanes = _mm_set1_epi16(static_cast<int16_t>(kept));
    const __m128i beating_lanes = _mm_set1_epi16(static_cast<int16_t>(above_beating));
    _mm_store_si128(to, _mm_or_si128(_mm_and_si128(lo, kept_lanes),
                                     _mm_and_si128(shifted_lo, beating_lanes)));
    _mm_store_si128(to + 1, _mm_or_si128(_mm_and_si128(hi, kept_lanes),
                                         _mm_and_si128(shifted_hi, beating_lanes)));
  }
  return result;
}

inline bool IncrementalPathTest::visit(const SpeciesList& path, int32_t k) const {
  return (later_[k - 1] & species_bit(path[k - 1])) != 0;
}

}  // namespace compute
