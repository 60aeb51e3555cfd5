// The matrix file reader: a square table of 0/1 cells.
#include "formats/matrix_reader.h"

#include "formats/square_table.h"

namespace formats {

MatrixInput read_matrix(std::string_view text) {
  SquareTable square = read_square_table(text, CellKind::binary);
  MatrixInput input;
  input.table = core::CompetitionTable(square.species);
  for (int32_t i = 1; i <= square.species; ++i) {
    for (int32_t j = 1; j <= square.species; ++j) input.table(i, j) = static_cast<int32_t>(square.at(i, j));
  }
  input.names = std::move(square.names);
  input.named = square.named;
  return input;
}

}  // namespace formats
