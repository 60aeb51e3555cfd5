// The win-count file reader: a square table of counts.
#include "formats/count_reader.h"

#include "formats/square_table.h"

namespace formats {

// Turns a square table of counts into win observations: the text is parsed whole, the cells are
// copied under 1-based indices, diagonal included, and the names are moved out last.
WinObservations read_win_counts(std::string_view text) {
  SquareTable square = read_square_table(text, CellKind::count);
  WinObservations observations;
  observations.wins = core::WinCounts(square.species);
  for (int32_t i = 1; i <= square.species; ++i) {
    for (int32_t j = 1; j <= square.species; ++j) observations.wins(i, j) = square.at(i, j);
  }
  observations.names = std::move(square.names);
  observations.named = square.named;
  return observations;
}

}  // namespace formats
