// The test whether a set of species is a strongly transitive path, and the
// dominance order in which a path is listed.
#pragma once

#include <cstdint>
#include <type_traits>

#include "compute/competition_matrix.h"

namespace compute {

// Returns 1 when the species path[0..k-1] (distinct, 1..Capacity) admit an
// order in which each species beats every later one (entry exactly 1) and is
// beaten by none of them (entry back exactly 0), else 0; k is 2..Capacity.
// When the set passes and `listed` is given, it receives the path in dominance
// order (entries k.. are 0). The diagonal of the matrix is never read. Built
// for the 13-species and the 32-species matrix.
template <int Capacity>
int32_t transitive_path_test(const BasicCompetitionMatrix<Capacity>& a,
                             const std::type_identity_t<BasicSpeciesList<Capacity>>& path, int32_t k,
                             std::type_identity_t<BasicSpeciesList<Capacity>>* listed = nullptr);

// The dominance order that transitive_path_test ranks the set by: the species
// by descending number of wins inside the set, ties kept in path order. Entries
// k.. of `order` are 0 (all entries are 0 when the set holds a negative entry,
// which no passing set does). For a set that passes, this is the path from
// the species that beats all others to the one beaten by all others.
template <int Capacity>
void dominance_order(const BasicCompetitionMatrix<Capacity>& a,
                     const std::type_identity_t<BasicSpeciesList<Capacity>>& path, int32_t k,
                     std::type_identity_t<BasicSpeciesList<Capacity>>& order);

}  // namespace compute
