// The longest path length a count is asked for. A count limited to lengths
// 1..L walks no set of more than L + 1 species, so its cost is polynomial in
// the number of species for a fixed L; the counts it gives for lengths up to
// L are those of the unlimited count, and those beyond are left at 0.
#pragma once

#include <cstdint>
#include <limits>

namespace compute {

// No limit: every length is counted.
inline constexpr int32_t kEveryLength = std::numeric_limits<int32_t>::max() - 1;

// The most species in a path of length at most `longest`.
constexpr int32_t most_members(int32_t longest) { return longest >= kEveryLength ? kEveryLength : longest + 1; }

}  // namespace compute
