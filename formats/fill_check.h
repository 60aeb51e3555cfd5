// The diagonal of an observed matrix: the dialogue counts its ones in the
// fill fraction p (the sum of every entry over N(N-1)), so that a matrix
// with ones there can reach a fill above 1, from which no probability can be
// computed (THETA comes out negative). The batch commands refuse such a
// matrix and warn when ones on the diagonal count in a fill of at most 1.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/competition_table.h"

namespace formats {

// Throws UsageError naming `source` when the fill is above 1; returns the
// warning line (without the program) when ones on the diagonal count in it.
std::optional<std::string> check_fill(const core::CompetitionTable& table, std::string_view source);

}  // namespace formats
