// The table of species counts for the masks of wide set walks.
#include "compute/set_walk.h"

namespace compute {

namespace {

// Each half of the table is the half below with one species more; built so,
// the table stays within the compilers' budget for constant evaluation.
constexpr std::array<uint8_t, 1u << 16> sixteen_bit_counts() {
  std::array<uint8_t, 1u << 16> table{};
  for (uint32_t high = 1; high < table.size(); high <<= 1) {
    for (uint32_t low = 0; low < high; ++low) {
      table[high + low] = static_cast<uint8_t>(table[low] + 1);
    }
  }
  return table;
}

}  // namespace

constinit const std::array<uint8_t, 1u << 16> kSpeciesInSixteen = sixteen_bit_counts();

}  // namespace compute
