// The square table reader: the shape, the header and the names, the cells.
#include "formats/square_table.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "formats/decimal_text.h"
#include "core/competition_table.h"

namespace formats {

namespace {

// An unquoted NA is a cell (R's missing value), not a name.
bool is_name_like(const Field& f) { return f.quoted || (!is_decimal_number(f.text) && f.text != "NA"); }

bool is_binary_cell(std::string_view text) { return text == "0" || text == "1"; }

const char* cells_noun(CellKind kind) { return kind == CellKind::binary ? "0/1 cells" : "counts"; }

// A header leaves its corner empty or names a species after the first field.
bool is_header_of_names(const Row& row) {
  if (row.fields.front().text.empty()) return true;
  return std::any_of(row.fields.begin() + 1, row.fields.end(), is_name_like);
}

// A first line of numbers that is a header of species codes (see the header).
// Only called when is_header_of_names said no: every field after the first
// is an unquoted number.
bool is_header_of_codes(const std::vector<Row>& rows, CellKind kind) {
  if (rows.size() < 2) return false;
  const std::vector<Field>& fields = rows.front().fields;
  const bool corner = is_name_like(fields.front());
  const std::size_t codes = fields.size() - (corner ? 1 : 0);
  const std::size_t rows_after = rows.size() - 1;
  const std::size_t fields_after = rows[1].fields.size();
  if (codes != rows_after || (fields_after != rows_after && fields_after != rows_after + 1)) return false;
  std::unordered_set<std::string> seen;
  bool any_non_cell = false;
  for (std::size_t i = corner ? 1 : 0; i < fields.size(); ++i) {
    if (!seen.insert(fields[i].text).second) return false;
    any_non_cell = any_non_cell || !is_binary_cell(fields[i].text);
  }
  if (kind == CellKind::binary) return any_non_cell;
  // Read as a row of counts, the table would be one row too long.
  return rows.size() != codes;
}

// Names down the first column that are the header's, in order: rows named by
// species codes under a header of the same codes.
bool rows_repeat_header(const Row& header, const std::vector<Row>& rows, std::size_t first_data) {
  const std::size_t count = rows.size() - first_data;
  const std::vector<Field>& fields = header.fields;
  if (fields.size() != count && fields.size() != count + 1) return false;
  const std::size_t skip = fields.size() - count;
  for (std::size_t r = 0; r < count; ++r) {
    const Row& row = rows[first_data + r];
    if (row.fields.size() != count + 1 || row.fields.front().text != fields[skip + r].text) return false;
  }
  return true;
}

// R's automatic row names: 1, 2, ..., N, as write.csv gives a matrix that
// has column names only.
bool numbered_in_order(const std::vector<const Field*>& names) {
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i]->text != std::to_string(i + 1)) return false;
  }
  return true;
}

// Checks one list of names: none empty, none twice.
void check_names(const std::vector<const Field*>& names, const char* where) {
  std::unordered_map<std::string, const Field*> seen;
  for (const Field* f : names) {
    if (f->text.empty()) throw MatrixError(f->line, f->column, std::string("expected a species name in ") + where + ", found an empty field");
    const auto [at, fresh] = seen.emplace(f->text, f);
    if (!fresh) {
      throw MatrixError(f->line, f->column,
                        "expected a new species name in " + std::string(where) + ", found " + shown(f->text) +
                            " a second time (first at " + place(*at->second) + ")");
    }
  }
}

// The text of one table being read, and what has been decided of its layout.
class TableReader {
 public:
  TableReader(std::string_view text, CellKind kind) : kind_(kind), parsed_(field_rows(text)), rows_(parsed_.rows) {}

  SquareTable read() {
    if (rows_.empty()) throw MatrixError(1, 1, std::string("expected rows of ") + cells_noun(kind_) + ", found no text");
    find_layout();
    check_cells();
    check_shape();
    return table();
  }

 private:
  void find_layout() {
    const Row& first = rows_.front();
    if (is_header_of_names(first) || is_header_of_codes(rows_, kind_)) {
      header_ = &first;
      first_data_ = 1;
      header_note_ = " (line " + std::to_string(first.line) + " was read as a header of species names)";
    }
    if (first_data_ >= rows_.size()) {
      throw MatrixError(parsed_.after_last_line, 1,
                        std::string("expected rows of ") + cells_noun(kind_) + " after the header of species names");
    }
    const Row& first_row = rows_[first_data_];
    empty_corner_ = header_ != nullptr && header_->fields.front().text.empty();
    row_names_ = empty_corner_ || is_name_like(first_row.fields.front()) ||
                 (header_ != nullptr && rows_repeat_header(*header_, rows_, first_data_));
    name_fields_ = row_names_ ? 1 : 0;
    cells_per_row_ = first_row.fields.size() - name_fields_;
    if (cells_per_row_ == 0) {
      throw MatrixError(first_row.line, first_row.end_column,
                        std::string("expected ") + cells_noun(kind_) + " after the species name");
    }
    // The header field over the first cell column.
    if (header_ != nullptr) {
      header_skip_ = empty_corner_ || (row_names_ && header_->fields.size() == cells_per_row_ + 1) ? 1 : 0;
    }
  }

  // "(row "Poa", column "Carex")", or the species numbers when the file
  // names none there.
  std::string species_of_cell(const Row& row, std::size_t r, std::size_t c) const {
    const std::string row_species = row_names_ ? shown(row.fields.front().text) : std::to_string(r - first_data_ + 1);
    const std::size_t at = header_skip_ + (c - name_fields_);
    const std::string column_species = header_ != nullptr && at < header_->fields.size()
                                           ? shown(header_->fields[at].text)
                                           : std::to_string(c - name_fields_ + 1);
    return " (row " + row_species + ", column " + column_species + ")";
  }

  // Line 1 taken as cells although it holds none but numbers that are not
  // cells: most likely species codes that did not fit a header.
  std::string data_note(std::size_t r) const {
    if (r != 0 || header_ != nullptr) return "";
    const std::vector<Field>& fields = rows_.front().fields;
    const bool codes = std::all_of(fields.begin() + static_cast<std::ptrdiff_t>(name_fields_), fields.end(),
                                   [this](const Field& f) { return !cell_value(f.text); });
    return codes ? " (line " + std::to_string(rows_.front().line) + " was read as a row of cells, not as a header)" : "";
  }

  // NA (R's missing value, which write.csv puts on the diagonal) reads as 0:
  // a species does not meet itself, and a pair never seen has no wins.
  std::optional<int64_t> cell_value(std::string_view text) const {
    if (text == "NA") return 0;
    if (kind_ == CellKind::count) return whole_count(text);
    if (is_binary_cell(text)) return text == "1" ? 1 : 0;
    return std::nullopt;
  }

  void check_cells() {
    for (std::size_t r = first_data_; r < rows_.size(); ++r) {
      const Row& row = rows_[r];
      for (std::size_t c = name_fields_; c < row.fields.size(); ++c) {
        const Field& f = row.fields[c];
        if (cell_value(f.text)) continue;
        const std::string found = f.text.empty() ? std::string("an empty field") : shown(f.text);
        const std::string expected = kind_ == CellKind::binary
                                         ? "expected a cell 0 or 1, found "
                                         : "expected a count, a whole number from 0 to 9223372036854775807, found ";
        throw MatrixError(f.line, f.column,
                          expected + found + species_of_cell(row, r, c) + (r == first_data_ ? header_note_ : "") +
                              data_note(r));
      }
      const std::size_t cells = row.fields.size() - name_fields_;
      if (cells != cells_per_row_) {
        const int column = cells > cells_per_row_ ? row.fields[name_fields_ + cells_per_row_].column : row.end_column;
        std::string hint;
        if (row_names_ && !is_name_like(row.fields.front())) {
          hint = " (the rows start with a species name; this one starts with " + shown(row.fields.front().text) + ")";
        }
        throw MatrixError(row.line, column,
                          "expected " + counted(cells_per_row_, "cell") + " as in line " +
                              std::to_string(rows_[first_data_].line) + ", found " + std::to_string(cells) + hint);
      }
    }
  }

  void check_shape() {
    const std::size_t row_count = rows_.size() - first_data_;
    if (row_count != cells_per_row_) {
      const std::string shape =
          "the matrix is not square: " + counted(row_count, "row") + " of " + counted(cells_per_row_, "cell");
      if (row_count < cells_per_row_) {
        throw MatrixError(parsed_.after_last_line, 1,
                          "expected " + std::to_string(cells_per_row_ - row_count) + " more " +
                              (cells_per_row_ - row_count == 1 ? "row" : "rows") + "; " + shape + header_note_);
      }
      const Row& extra = rows_[first_data_ + cells_per_row_];
      throw MatrixError(extra.line, 1,
                        "expected the end of the matrix after " + counted(cells_per_row_, "row") + "; " + shape +
                            header_note_);
    }
    const std::string range = "expected from " + std::to_string(core::kFewestSpecies) + " to " +
                              std::to_string(core::kMostSpecies) + " species, found " + std::to_string(row_count);
    if (row_count < static_cast<std::size_t>(core::kFewestSpecies)) {
      throw MatrixError(rows_[first_data_].line, 1, range);
    }
    if (row_count > static_cast<std::size_t>(core::kMostSpecies)) {
      throw MatrixError(rows_[first_data_ + static_cast<std::size_t>(core::kMostSpecies)].line, 1, range);
    }
  }

  // The names: the header's and the rows', which must agree when both are there.
  SquareTable table() const {
    const std::size_t row_count = rows_.size() - first_data_;
    std::vector<const Field*> header_names;
    if (header_ != nullptr) {
      const std::vector<Field>& fields = header_->fields;
      if (fields.size() != row_count + header_skip_) {
        const std::string corner = empty_corner_ ? " after the corner field" : "";
        const int column =
            fields.size() > row_count + header_skip_ ? fields[row_count + header_skip_].column : header_->end_column;
        throw MatrixError(header_->line, column,
                          "expected " + std::to_string(row_count) + " species names in the header" + corner +
                              ", found " + std::to_string(fields.size() - header_skip_));
      }
      for (std::size_t i = header_skip_; i < fields.size(); ++i) header_names.push_back(&fields[i]);
      check_names(header_names, "the header");
    }
    std::vector<const Field*> row_name_fields;
    if (row_names_) {
      for (std::size_t r = first_data_; r < rows_.size(); ++r) row_name_fields.push_back(&rows_[r].fields.front());
      check_names(row_name_fields, "the first column");
      const bool automatic = !header_names.empty() && numbered_in_order(row_name_fields);
      for (std::size_t i = 0; i < header_names.size() && !automatic; ++i) {
        const Field& mine = *row_name_fields[i];
        const Field& theirs = *header_names[i];
        if (mine.text != theirs.text) {
          throw MatrixError(mine.line, mine.column,
                            "expected the name " + shown(theirs.text) + " that the header gives species " +
                                std::to_string(i + 1) + " (" + place(theirs) + "), found " + shown(mine.text));
        }
      }
    }

    SquareTable table;
    table.species = static_cast<int32_t>(row_count);
    for (std::size_t r = first_data_; r < rows_.size(); ++r) {
      for (std::size_t c = name_fields_; c < rows_[r].fields.size(); ++c) {
        table.cells.push_back(*cell_value(rows_[r].fields[c].text));
      }
    }
    check_unknown_pairs(table);
    const std::vector<const Field*>& names = !header_names.empty() ? header_names : row_name_fields;
    table.named = !names.empty();
    for (std::size_t i = 0; i < row_count; ++i) {
      table.names.push_back(table.named ? names[i]->text : std::to_string(i + 1));
    }
    return table;
  }

  // An NA off the diagonal marks a pair never seen: the cell facing it must
  // say so too (NA or 0), else the pair was seen after all.
  void check_unknown_pairs(const SquareTable& table) const {
    for (int32_t i = 1; i <= table.species; ++i) {
      for (int32_t j = 1; j <= table.species; ++j) {
        const Row& row = rows_[first_data_ + static_cast<std::size_t>(i - 1)];
        const std::size_t c = name_fields_ + static_cast<std::size_t>(j - 1);
        if (i == j || row.fields[c].text != "NA" || table.at(j, i) == 0) continue;
        const Row& facing = rows_[first_data_ + static_cast<std::size_t>(j - 1)];
        const Field& other = facing.fields[name_fields_ + static_cast<std::size_t>(i - 1)];
        throw MatrixError(row.fields[c].line, row.fields[c].column,
                          "expected NA or 0 facing this NA" + species_of_cell(row, first_data_ + i - 1, c) +
                              " as in a pair never seen, found " + shown(other.text) + " at " + place(other));
      }
    }
  }

  CellKind kind_;
  FieldRows parsed_;
  const std::vector<Row>& rows_;
  const Row* header_ = nullptr;
  std::size_t first_data_ = 0;
  std::string header_note_;
  bool empty_corner_ = false;
  bool row_names_ = false;
  std::size_t name_fields_ = 0;
  std::size_t cells_per_row_ = 0;
  std::size_t header_skip_ = 0;
};

}  // namespace

SquareTable read_square_table(std::string_view text, CellKind kind) { return TableReader(text, kind).read(); }

}  // namespace formats
