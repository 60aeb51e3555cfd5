// The exact count of an observed matrix's strongly transitive paths per
// number of species, without visiting every path: whole families of
// completions are counted at once.
//
// Let f(U) be the paths inside a set U of species, by size (the empty set and
// the single species included). Every path has one top species x, which beats
// all the others, and the rest is a path among the species x beats, so
//     f(U)[t] = [t = 0] + sum over x in U of f(U & wins(x))[t - 1].
// The sets U met this way are the species beaten by every member of a chain,
// and they repeat: in a near-linear hierarchy the species below a chain are
// much the same whatever the chain above them. Three shortcuts make the
// count fast where the walk is slowest:
//  - when U itself is a strict hierarchy (the wins inside U are all
//    different: 0, 1, ..., |U| - 1), every subset is a path and f(U)[t] is
//    C(|U|, t), read from the triangle of binomial coefficients;
//  - when U splits into layers, each species of a layer beating every
//    species of the layers below, f(U) is the product of the layers' f as
//    polynomials in the size;
//  - f of a larger U is remembered, so that a set reached from many chains
//    is counted once.
// The count is exact for every matrix: on matrices without such structure it
// does the work of the walk, one step per path. Cut short at paths of k
// species, the same recursion carries only the sizes 0..k of each f(U) (the
// product of layers too), and closes a set with room for two more members or
// fewer in one step: f(U)[1] = |U|, f(U)[2] = the decided pairs inside U.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "compute/exact_count.h"
#include "compute/length_limit.h"
#include "compute/wide_mask.h"

namespace compute {

// What a count by families of completions is asked for besides the wins.
struct CompletionWatch {
  // The most species in a path counted (kEveryLength: all). Only the sets of
  // up to that many species are counted, by the same recursion cut short:
  // with room for at most two more members, the paths of a set U are its
  // species and its decided pairs, so a limit of k costs at most about
  // n^(k-1) steps of the masks, whatever the matrix (n^(k-1) /
  // 2^((k-1)(k-2)/2) in a random tournament).
  int32_t most_members = kEveryLength;
  // Called every 65536 steps; may throw to abandon the count.
  std::function<void()> look;
  // Called as the count goes on with the branches finished and the branches
  // in all: a branch is a pair of the two highest members of a path (a top
  // species and one it beats) in the outermost set that is expanded. Every
  // finished branch is reported, in order, the last with done == total.
  std::function<void(int64_t done, int64_t total)> progress;
};

// result[t] = the strongly transitive paths of t species (t = 0 .. n; 1 for
// the empty set, n for the single species) of the n species (1 to 64 x
// Words) whose decided wins are given (wide_wins.h); with a limit of k
// members, t = 0 .. min(n, k) only.
template <int Words>
std::vector<ExactCount> paths_by_size(const WideMaskRows<Words>& wins, int32_t n, const CompletionWatch& watch);

// The same without limit. `look`, when given, is called every 65536 steps
// and may throw to abandon the count.
template <int Words>
std::vector<ExactCount> paths_by_size(const WideMaskRows<Words>& wins, int32_t n,
                                      const std::function<void()>& look = {}) {
  return paths_by_size<Words>(wins, n, CompletionWatch{kEveryLength, look, {}});
}

}  // namespace compute
