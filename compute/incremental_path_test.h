// The fast path test of the set walk, for counting: for a strongly transitive
// path it gives at once every species that extends it to another one.
//
// A passing set S is a strict hierarchy. Species y extends it exactly when y
// is decided (one entry exactly 1, the other exactly 0) against every member
// and the members y beats are the bottom j of the order, for some j: y fits
// in slot j. With the slots kept as 13-bit species masks, adding species x of
// slot a keeps a species y of slot j in play when j < a and x beats y, when
// j > a and y beats x, or when j = a and the two are decided. So the species
// that extend S + x are (slots 0..a & beaten by x) | (slots a..|S| & beating
// x), and the slots of S + x follow from those of S one mask each.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

#include "compute/competition_matrix.h"
#include "compute/set_walk.h"

namespace compute {

// Number of species in a mask of 13 bits, by table: the target has no
// population-count instruction by default.
inline constexpr auto kSpeciesIn = [] {
  std::array<uint8_t, 1u << kMaxSpecies> table{};
  for (uint32_t mask = 0; mask < table.size(); ++mask) {
    table[mask] = static_cast<uint8_t>(std::popcount(mask));
  }
  return table;
}();

// A set-walk visitor for one matrix (see set_walk.h): through `extensions` the
// walk visits only sets that pass, and visit() confirms them. It counts the
// same sets as transitive_path_test.
class IncrementalPathTest {
 public:
  // Takes the leading n x n block of the matrix.
  IncrementalPathTest(const CompetitionMatrix& a, int32_t n);

  // Species that `species` beats: A(species, s) = 1 and A(s, species) = 0.
  SpeciesMask wins(int32_t species) const { return wins_[species - 1]; }
  // Species that beat `species`: A(s, species) = 1 and A(species, s) = 0.
  SpeciesMask losses(int32_t species) const { return losses_[species - 1]; }

  SpeciesMask extensions(const SpeciesList& path, int32_t k, SpeciesMask candidates);
  bool visit(const SpeciesList& path, int32_t k) const;

 private:
  // A passing set of the current walk branch. slot[j]: the species that fit
  // above exactly j members; up_to[j] and from[j]: slots 0..j and j..m.
  struct Node {
    SpeciesMask members = 0;
    SpeciesMask fits = 0;
    std::array<SpeciesMask, kMaxSpecies + 1> slot{};
    std::array<SpeciesMask, kMaxSpecies + 1> up_to{};
    std::array<SpeciesMask, kMaxSpecies + 1> from{};
  };

  void finish_node(Node& node, int32_t m);

  std::array<SpeciesMask, kMaxSpecies> wins_{};
  std::array<SpeciesMask, kMaxSpecies> losses_{};
  std::array<Node, kMaxSpecies + 1> nodes_{};  // indexed by the number of members
};

inline void IncrementalPathTest::finish_node(Node& node, int32_t m) {
  SpeciesMask below = 0;
  for (int32_t j = 0; j <= m; ++j) {
    below |= node.slot[j];
    node.up_to[j] = below;
  }
  SpeciesMask above = 0;
  for (int32_t j = m; j >= 0; --j) {
    above |= node.slot[j];
    node.from[j] = above;
  }
  node.fits = below;
}

inline SpeciesMask IncrementalPathTest::extensions(const SpeciesList& path, int32_t k,
                                                   SpeciesMask candidates) {
  const int32_t m = k - 1;
  if (m == 1) {
    const int32_t first = path[0];
    Node& single = nodes_[1];
    single.members = species_bit(first);
    single.slot[0] = wins_[first - 1];
    single.slot[1] = losses_[first - 1];
    finish_node(single, 1);
    return single.fits & candidates;
  }
  const Node& set = nodes_[m - 1];
  const int32_t added = path[m - 1];
  const SpeciesMask beaten = wins_[added - 1];
  const SpeciesMask beating = losses_[added - 1];
  const int32_t at = kSpeciesIn[beaten & set.members];
  const auto fits = static_cast<SpeciesMask>((set.up_to[at] & beaten) | (set.from[at] & beating));
  const auto result = static_cast<SpeciesMask>(fits & candidates);
  Node& grown = nodes_[m];
  grown.fits = fits;
  // The rest of the node is needed only when the walk goes on from here.
  if (result != 0) {
    grown.members = set.members | species_bit(added);
    for (int32_t j = 0; j <= at; ++j) {
      grown.slot[j] = set.slot[j] & beaten;
    }
    for (int32_t j = at + 1; j <= m; ++j) {
      grown.slot[j] = set.slot[j - 1] & beating;
    }
    finish_node(grown, m);
  }
  return result;
}

inline bool IncrementalPathTest::visit(const SpeciesList& path, int32_t k) const {
  return (nodes_[k - 1].fits & species_bit(path[k - 1])) != 0;
}

}  // namespace compute
