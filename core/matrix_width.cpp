// The decided wins of a competition table in wide masks (see matrix_width.h).
#include "core/matrix_width.h"

#include "compute/wide_wins.h"

namespace core {

template <int Words>
compute::WideMaskRows<Words> wins_of(const CompetitionTable& table) {
  return compute::wins_of_entries<Words>(table.species(), [&table](int32_t i, int32_t j) { return table(i, j); });
}

template compute::WideMaskRows<1> wins_of(const CompetitionTable&);
template compute::WideMaskRows<2> wins_of(const CompetitionTable&);
template compute::WideMaskRows<3> wins_of(const CompetitionTable&);
template compute::WideMaskRows<4> wins_of(const CompetitionTable&);

}  // namespace core
