// The test whether a set of species is a strongly transitive path, and the
// dominance order in which a path is listed.
#pragma once

#include <cstdint>

#include "compute/competition_matrix.h"

namespace compute {

// Returns 1 when the species path[0..k-1] (distinct, 1..13) admit an order in
// which each species beats every later one (entry exactly 1) and is beaten by
// none of them (entry back exactly 0), else 0; k is 2..13. When the set passes
// and `listed` is given, it receives the path in dominance order (entries k..12
// are 0). The diagonal of the matrix is never read.
int32_t transitive_path_test(const CompetitionMatrix& a, const SpeciesList& path, int32_t k,
                             SpeciesList* listed = nullptr);

// The dominance order that transitive_path_test ranks the set by: the species
// by descending number of wins inside the set, ties kept in path order. Entries
// k..12 of `order` are 0 (all entries are 0 when the set holds a negative
// entry, which no passing set does). For a set that passes, this is the path
// from the species that beats all others to the one beaten by all others.
void dominance_order(const CompetitionMatrix& a, const SpeciesList& path, int32_t k,
                     SpeciesList& order);

}  // namespace compute
