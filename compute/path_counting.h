// Strongly transitive paths of a competition matrix, counted per length by the
// pruned set walk: the fast count for random matrices and for the count of an
// observed matrix, and the listings of an observed matrix; for the 13-species
// matrix of the programs and for wide matrices of up to 32 species.
#pragma once

#include <cstdint>
#include <type_traits>

#include "compute/competition_matrix.h"
#include "compute/incremental_paths.h"
#include "compute/set_walk.h"
#include "compute/transitive_paths.h"

namespace compute {

// The straightforward set-walk visitor: decides each set with
// transitive_path_test.
template <int Capacity>
struct BasicPathTestVisitor {
  const BasicCompetitionMatrix<Capacity>& matrix;

  bool visit(const BasicSpeciesList<Capacity>& path, int32_t k) const {
    return transitive_path_test(matrix, path, k) == 1;
  }
};

using PathTestVisitor = BasicPathTestVisitor<kMaxSpecies>;
using WidePathTestVisitor = BasicPathTestVisitor<kMaxWideSpecies>;

// A listener of paths: `listen(order, k)` receives a path, order[0..k-1] in
// dominance order. It returns nothing, or whether the listing is to go on:
// after false no further path is handed over and the walk ends.
template <class Listener, int Capacity>
concept PathListener = requires(Listener& listen, const BasicSpeciesList<Capacity>& order, int32_t k) {
  listen(order, k);
  requires std::is_void_v<decltype(listen(order, k))> ||
               std::convertible_to<decltype(listen(order, k)), bool>;
};

namespace detail {

// Hands one path to the listener; false when it asks to stop.
template <class Listener, class List>
bool tell(Listener& listen, const List& order, int32_t k) {
  if constexpr (std::is_void_v<decltype(listen(order, k))>) {
    listen(order, k);
    return true;
  } else {
    return static_cast<bool>(listen(order, k));
  }
}

}  // namespace detail

// A set-walk visitor that decides each set with transitive_path_test and hands
// every passing set, in dominance order, to the listener. The walk's counts
// are those of the sets listed.
template <int Capacity, class Listener>
  requires PathListener<Listener, Capacity>
class BasicPathListingVisitor {
 public:
  BasicPathListingVisitor(const BasicCompetitionMatrix<Capacity>& matrix, Listener& listen)
      : matrix(matrix), listen(listen) {}

  bool visit(const BasicSpeciesList<Capacity>& path, int32_t k) {
    BasicSpeciesList<Capacity> order;
    if (transitive_path_test(matrix, path, k, &order) != 1) return false;
    stopped_ = !detail::tell(listen, order, k);
    return true;
  }
  bool finished() const { return stopped_; }

  const BasicCompetitionMatrix<Capacity>& matrix;
  Listener& listen;

 private:
  bool stopped_ = false;
};

template <class Listener>
using PathListingVisitor = BasicPathListingVisitor<kMaxSpecies, Listener>;
template <class Listener>
using WidePathListingVisitor = BasicPathListingVisitor<kMaxWideSpecies, Listener>;

// The same listing, same sets in the same order, from the incremental test:
// only the passing sets are visited, and a path's dominance order comes from
// its members' wins (in a strict hierarchy of k species the one ranked r-th
// beats k - r of the others). For a large observed matrix.
template <int Capacity, class Listener>
  requires PathListener<Listener, Capacity>
class BasicFastPathListingVisitor {
 public:
  using Mask = BasicSpeciesMask<Capacity>;

  // The leading n x n block of the matrix or of the row masks.
  BasicFastPathListingVisitor(const BasicCompetitionMatrix<Capacity>& a, int32_t n, Listener& listen)
      : test_(a, n), listen_(listen) {}
  BasicFastPathListingVisitor(const BasicCompetitionRows<Capacity>& rows, int32_t n, Listener& listen)
      : test_(rows, n), listen_(listen) {}

  Mask extensions(const BasicSpeciesList<Capacity>& path, int32_t k, Mask candidates) {
    return test_.extensions(path, k, candidates);
  }
  bool visit(const BasicSpeciesList<Capacity>& path, int32_t k) {
    if (!test_.visit(path, k)) return false;
    Mask members = 0;
    for (int32_t i = 0; i < k; ++i) members |= species_bit<Mask>(path[i]);
    BasicSpeciesList<Capacity> order{};
    for (int32_t i = 0; i < k; ++i) {
      const int32_t beaten = species_count<Capacity>(static_cast<Mask>(test_.wins(path[i]) & members));
      order[k - 1 - beaten] = path[i];
    }
    stopped_ = !detail::tell(listen_, order, k);
    return true;
  }
  bool finished() const { return stopped_; }

 private:
  BasicIncrementalPathTest<Capacity> test_;
  Listener& listen_;
  bool stopped_ = false;
};

template <class Listener>
using FastPathListingVisitor = BasicFastPathListingVisitor<kMaxSpecies, Listener>;
template <class Listener>
using WideFastPathListingVisitor = BasicFastPathListingVisitor<kMaxWideSpecies, Listener>;

// Lists the strongly transitive paths of the leading n x n block of `a` in the
// order of the walk (lexicographic order of the increasing species lists),
// each in dominance order, by the fast listing, until the listener asks to
// stop. Returns false when it did, true when every path was listed. n is
// 2..Capacity; for n <= 1 nothing is listed. The counts of all paths, listed
// or not, come from count_paths. With a `longest` length L only the paths of
// lengths 1..L are listed, in the same order.
template <int Capacity, class Listener>
  requires PathListener<Listener, Capacity>
bool list_paths(const BasicCompetitionMatrix<Capacity>& a, int32_t n, Listener&& listen,
                int32_t longest = kEveryLength) {
  if (n < 2) return true;
  BasicFastPathListingVisitor<Capacity, std::remove_reference_t<Listener>> listing(a, n, listen);
  BasicLengthCounts<Capacity> listed{};
  walk_species_sets(n, listing, listed, longest);
  return !listing.finished();
}

// counts[L-1] = number of strongly transitive paths of length L, for L = 1 to
// n-1; later entries are untouched, and for n <= 1 nothing is. n is at most
// the capacity (13, or 32 for the wide matrix). Writes nothing and allocates
// nothing. The row masks (see BasicCompetitionRows) are the cheapest form: the
// matrix of 32-bit entries is first reduced to masks like them. With a
// `longest` length L only the lengths 1..L are counted (length_limit.h).
void count_paths(const CompetitionMatrix& a, int32_t n, LengthCounts& counts, int32_t longest = kEveryLength);
void count_paths(const CompetitionRows& rows, int32_t n, LengthCounts& counts, int32_t longest = kEveryLength);
void count_paths(const WideCompetitionMatrix& a, int32_t n, WideLengthCounts& counts,
                 int32_t longest = kEveryLength);
void count_paths(const WideCompetitionRows& rows, int32_t n, WideLengthCounts& counts,
                 int32_t longest = kEveryLength);

}  // namespace compute
