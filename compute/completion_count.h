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
// does the work of the walk, one step per path.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "compute/exact_count.h"
#include "compute/wide_mask.h"

namespace compute {

// result[t] = the strongly transitive paths of t species (t = 0 .. n; 1 for
// the empty set, n for the single species) of the n species (1 to 64 x
// Words) whose decided wins are given (wide_wins.h). `look`, when given, is
// called every 65536 steps and may throw to abandon the count.
template <int Words>
std::vector<ExactCount> paths_by_size(const WideMaskRows<Words>& wins, int32_t n,
                                      const std::function<void()>& look = {});

}  // namespace compute
