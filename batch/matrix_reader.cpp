// The matrix file reader: lines, fields, then the shape and the names.
#include "batch/matrix_reader.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

#include "batch/decimal_text.h"
#include "batch/text_escape.h"

namespace batch {

// The runtime_error text is the bare message without its position; describe() adds source, line
// and column.
MatrixError::MatrixError(int line, int column, const std::string& message)
    : std::runtime_error(message), line_(line), column_(column), message_(message) {}

// Gives SOURCE:LINE:COLUMN: MESSAGE, for example "m.csv:3:5: expected ...", with line and column
// counted from 1.
std::string describe(const MatrixError& error, std::string_view source) {
  return std::string(source) + ":" + std::to_string(error.line()) + ":" + std::to_string(error.column()) + ": " +
         error.message();
}

namespace {

// A view into the text given to read_matrix, without the line end. It is valid only as long as
// that text.
struct Line {
  std::string_view text;
  int number = 0;
};

// Owns its text, with quotes and doubled quotes already resolved. `quoted` is kept because "1" in
// quotes may be a name where a bare 1 is a number. Line and column point to the field's first
// character, the opening quote included.
struct Field {
  std::string text;
  bool quoted = false;
  int line = 0;
  int column = 0;
};

struct Row {
  std::vector<Field> fields;
  int line = 0;
  // Where a message points when a row is too short and there is no field to name.
  int end_column = 0;  // just after the last character of the line
};

// One choice for the whole file, not for each line.
enum class Separator { comma, tab, blanks };

// UTF-8 continuation bytes have the form 10xxxxxx. Counting the bytes that are not of this form
// counts characters.
bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The character column of a byte offset in a line of valid UTF-8.
int column_of(std::string_view line, std::size_t offset) {
  // Counts from 1 and skips continuation bytes: in "aé," the comma is at byte offset 3 but in
  // column 3, not 4, because é takes two bytes.
  int column = 1;
  for (std::size_t i = 0; i < offset && i < line.size(); ++i) {
    if (!is_continuation(static_cast<unsigned char>(line[i]))) ++column;
  }
  return column;
}

// The text in quotes for a message, cut after about 40 bytes.
std::string shown(std::string_view text) {
  constexpr std::size_t kLongest = 40;
  std::size_t cut = text.size();
  if (cut > kLongest) {
    // Steps back to the start of a character, so the cut never splits one. If byte 40 is the
    // second byte of é, the cut moves to 39 and é is left out whole.
    cut = kLongest;
    while (cut > 0 && is_continuation(static_cast<unsigned char>(text[cut]))) --cut;
  }
  std::string quoted(1, '"');
  quoted.append(text.substr(0, cut));
  if (cut < text.size()) quoted.append("...");
  quoted.push_back('"');
  return quoted;
}

// Accepts LF, CR and CRLF line ends, also mixed. Empty lines are kept, so that the numbers in
// messages match the file; read_matrix drops them later. A line end at the very end of the text
// adds no further line.
std::vector<Line> split_lines(std::string_view text) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::vector<Line> lines;
  std::size_t start = 0;
  int number = 1;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' || text[i] == '\r') {
      lines.push_back({text.substr(start, i - start), number++});
      // Skips the LF of a CRLF pair, which would otherwise count as a second, empty line.
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      start = i + 1;
    }
  }
  if (start < text.size()) lines.push_back({text.substr(start), number});
  return lines;
}

// Runs over every line before any is split into fields, so the later column counts and the cutting
// in shown() can rely on valid UTF-8. A tab is the one control character let through, as it may
// separate fields.
void check_characters(const Line& line) {
  const std::string_view s = line.text;
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    if ((b < 0x20 && b != '\t') || b == 0x7F) {
      throw MatrixError(line.number, column_of(s, i),
                        "expected text, found the control character " + std::to_string(b));
    }
    // A length of 0 marks an invalid sequence. It must be caught here, since adding it to i would
    // loop for ever.
    const std::size_t length = utf8_sequence_length(s, i);
    if (length == 0) {
      throw MatrixError(line.number, column_of(s, i), "expected UTF-8 text, found a byte that is not (save the file as UTF-8)");
    }
    i += length;
  }
}

// One comma outside quotes anywhere in the file decides for commas, even when tabs came earlier,
// hence the immediate return. A tab is only remembered until the last line has been seen.
// Separators inside quotes do not count, so the name "Lynx, young" leaves a file of blanks as it
// is. The quote state starts anew on each line because a quoted field cannot span lines.
Separator separator_of(const std::vector<Line>& lines) {
  bool tab = false;
  for (const Line& line : lines) {
    bool quoted = false;
    for (char c : line.text) {
      if (c == '"') {
        quoted = !quoted;
      } else if (!quoted && c == ',') {
        return Separator::comma;
      } else if (!quoted && c == '\t') {
        tab = true;
      }
    }
  }
  return tab ? Separator::tab : Separator::blanks;
}

// Splits one line from left to right with `pos_` as the cursor. It refers to the Line it was
// given, which must outlive the scan; the Row it returns owns its text and may live longer.
class FieldScanner {
 public:
  FieldScanner(const Line& line, Separator separator) : line_(line), s_(line.text), separator_(separator) {}

  Row scan() {
    Row row;
    row.line = line_.number;
    // Runs of blanks count as one separator here, so this form cannot have an unquoted empty
    // field, and a line of blanks gives no fields at all.
    if (separator_ == Separator::blanks) {
      skip_blanks();
      while (pos_ < s_.size()) {
        row.fields.push_back(field());
        skip_blanks();
      }
    } else {
      const char sep = separator_ == Separator::comma ? ',' : '\t';
      while (true) {
        skip_blanks();
        // After a final separator this reads one more, empty field: "0,1," gives "0", "1" and "".
        row.fields.push_back(field());
        skip_blanks();
        if (pos_ >= s_.size()) break;
        // field() stops only at the separator, the end, or after a closing quote.
        if (s_[pos_] != sep) {
          throw MatrixError(line_.number, column(pos_),
                            std::string("expected ") + (sep == ',' ? "a comma" : "a tab") +
                                " or the end of the line after the closing quote");
        }
        ++pos_;
      }
    }
    // Taken before empty fields are removed, so it still marks the real end of the line. The loop
    // below drops unquoted empty fields at the end only: "0,1,," becomes two fields, "0,,1" keeps
    // three, and a line of nothing but commas becomes an empty row.
    row.end_column = column(s_.size());
    while (!row.fields.empty() && row.fields.back().text.empty() && !row.fields.back().quoted) row.fields.pop_back();
    return row;
  }

 private:
  // A tab is padding in a comma file but a separator in a tab file, where skipping it would lose
  // empty fields.
  bool is_blank(char c) const { return c == ' ' || (c == '\t' && separator_ != Separator::tab); }
  bool ends_field(char c) const {
    switch (separator_) {
      case Separator::comma: return c == ',';
      case Separator::tab: return c == '\t';
      case Separator::blanks: return c == ' ';
    }
    return false;
  }

  // The character column of a byte offset of the line. The offsets asked for
  // mostly grow, so the count goes on from the last one: a long line costs
  // no more than its length.
  int column(std::size_t offset) {
    // A smaller offset than last time starts the count again from the beginning of the line.
    if (offset < column_offset_) column_offset_ = 0, column_ = 1;
    for (; column_offset_ < offset && column_offset_ < s_.size(); ++column_offset_) {
      if (!is_continuation(static_cast<unsigned char>(s_[column_offset_]))) ++column_;
    }
    return column_;
  }

  void skip_blanks() {
    while (pos_ < s_.size() && is_blank(s_[pos_])) ++pos_;
  }

  // Reads one field at the cursor and stops at the separator, at the end of the line or just after
  // a closing quote; the caller handles what follows. A quote has a special meaning only as the
  // first character of a field; inside an unquoted one it is ordinary text.
  Field field() {
    Field f;
    f.line = line_.number;
    f.column = column(pos_);
    if (pos_ < s_.size() && s_[pos_] == '"') {
      f.quoted = true;
      const std::size_t opening = pos_++;
      while (true) {
        if (pos_ >= s_.size()) {
          throw MatrixError(line_.number, column(opening),
                            "expected a closing quote on the same line for the quote opened here");
        }
        if (s_[pos_] == '"') {
          // A doubled quote stands for one quote and does not close the field: "a""b" gives a"b.
          if (pos_ + 1 < s_.size() && s_[pos_ + 1] == '"') {
            f.text += '"';
            pos_ += 2;
            continue;
          }
          ++pos_;
          break;
        }
        f.text += s_[pos_++];
      }
      // scan() checks what follows a closing quote for commas and tabs. With blanks it goes
      // straight on to the next field, so the check has to be made here, or "A"0 would pass as two
      // fields.
      if (separator_ == Separator::blanks && pos_ < s_.size() && s_[pos_] != ' ') {
        throw MatrixError(line_.number, column(pos_), "expected a blank or the end of the line after the closing quote");
      }
      return f;
    }
    const std::size_t start = pos_;
    while (pos_ < s_.size() && !ends_field(s_[pos_])) ++pos_;
    // Blanks before the separator are not part of an unquoted field: "Lynx ,0" gives "Lynx".
    // Blanks inside quotes are kept.
    std::size_t end = pos_;
    while (end > start && is_blank(s_[end - 1])) --end;
    f.text = std::string(s_.substr(start, end - start));
    return f;
  }

  const Line& line_;
  std::string_view s_;
  Separator separator_;
  std::size_t pos_ = 0;
  std::size_t column_offset_ = 0;
  int column_ = 1;
};

// Quotes make a name of anything, so "1" is a name and a bare 1 is not.
bool is_name_like(const Field& f) { return f.quoted || !is_decimal_number(f.text); }

// A header leaves its corner empty or names a species after the first field;
// a first row that has a name in its first field only is a named row.
bool is_header(const Row& row) {
  // Needs at least one field, which holds because read_matrix drops empty rows. "A,0,1" is a named
  // row, as only its first field is a name; "A,B,C" and ",A,B" are headers. Bare numbers such as
  // "1,2,3" are read as cells.
  if (row.fields.front().text.empty()) return true;
  return std::any_of(row.fields.begin() + 1, row.fields.end(), is_name_like);
}

// R's automatic row names: 1, 2, ..., N, as write.csv gives a matrix that
// has column names only.
bool numbered_in_order(const std::vector<const Field*>& names) {
  // Compares text, so "01" is not the number 1. An empty list also counts as in order.
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i]->text != std::to_string(i + 1)) return false;
  }
  return true;
}

std::string counted(std::size_t count, const char* thing) {
  return std::to_string(count) + " " + thing + (count == 1 ? "" : "s");
}

std::string place(const Field& f) { return "line " + std::to_string(f.line) + ", column " + std::to_string(f.column); }

// Checks one list of names: none empty, none twice.
void check_names(const std::vector<const Field*>& names, const char* where) {
  // Maps each name to the field where it first stood, so the message can give both places. Names
  // are compared after the quotes are removed: "A" in quotes and a bare A are the same name.
  std::unordered_map<std::string, const Field*> seen;
  for (const Field* f : names) {
    if (f->text.empty()) throw MatrixError(f->line, f->column, std::string("expected a species name in ") + where + ", found an empty field");
    // When the name is already there, emplace changes nothing and `at` refers to the earlier
    // entry.
    const auto [at, fresh] = seen.emplace(f->text, f);
    if (!fresh) {
      throw MatrixError(f->line, f->column,
                        "expected a new species name in " + std::string(where) + ", found " + shown(f->text) +
                            " a second time (first at " + place(*at->second) + ")");
    }
  }
}

}  // namespace

// Goes from bytes to matrix in stages: lines, characters, separator, rows, header, cells, square
// shape, number of species, names. Each stage relies on those before it, and the first mismatch
// throws a MatrixError with its position, so no partly filled matrix is returned.
MatrixInput read_matrix(std::string_view text) {
  const std::vector<Line> lines = split_lines(text);
  for (const Line& line : lines) check_characters(line);
  const Separator separator = separator_of(lines);

  std::vector<Row> rows;
  for (const Line& line : lines) {
    Row row = FieldScanner(line, separator).scan();
    // Dropping empty rows lets blank lines stand anywhere and guarantees that fields.front()
    // exists in the code below. Each Row keeps its own line number, so messages still point to the
    // right line.
    if (!row.fields.empty()) rows.push_back(std::move(row));
  }
  // The position for errors about rows that are missing at the end; empty lines at the end are
  // counted.
  const int after_last_line = lines.empty() ? 1 : lines.back().number + 1;
  if (rows.empty()) throw MatrixError(1, 1, "expected rows of 0/1 cells, found no text");

  std::optional<Row> header;
  std::size_t first_data = 0;
  if (is_header(rows.front())) {
    header = rows.front();
    first_data = 1;
  }
  const std::string header_note = header ? " (line " + std::to_string(header->line) + " was read as a header of species names)" : "";
  if (first_data >= rows.size()) {
    throw MatrixError(after_last_line, 1, "expected rows of 0/1 cells after the header of species names");
  }
  const Row& first_row = rows[first_data];
  const bool empty_corner = header && header->fields.front().text.empty();
  // An empty corner settles it: the first column then holds names even if they are bare numbers.
  // Without one, the first field of the first data row decides for all rows.
  const bool row_names = empty_corner || is_name_like(first_row.fields.front());
  const std::size_t name_fields = row_names ? 1 : 0;

  // Cells and row lengths, row by row.
  const std::size_t cells_per_row = first_row.fields.size() - name_fields;
  if (cells_per_row == 0) {
    throw MatrixError(first_row.line, first_row.end_column, "expected 0/1 cells after the species name");
  }
  for (std::size_t r = first_data; r < rows.size(); ++r) {
    const Row& row = rows[r];
    for (std::size_t c = name_fields; c < row.fields.size(); ++c) {
      const Field& f = row.fields[c];
      // Compares text, so a quoted "1" is accepted while "01" and "1.0" are refused.
      if (f.text != "0" && f.text != "1") {
        throw MatrixError(f.line, f.column,
                          "expected a cell 0 or 1, found " + (f.text.empty() ? std::string("an empty field") : shown(f.text)) +
                              (r == first_data ? header_note : ""));
      }
    }
    const std::size_t cells = row.fields.size() - name_fields;
    if (cells != cells_per_row) {
      // Points to the first surplus cell of a long row, or to the end of a short one. With 3 cells
      // expected and a name in front, the surplus cell is field index 4.
      const int column = cells > cells_per_row ? row.fields[name_fields + cells_per_row].column : row.end_column;
      std::string hint;
      // A row without its name is one field short; the hint names that likely cause instead of
      // leaving only a cell count.
      if (row_names && !is_name_like(row.fields.front())) {
        hint = " (the rows start with a species name; this one starts with " + shown(row.fields.front().text) + ")";
      }
      throw MatrixError(row.line, column,
                        "expected " + counted(cells_per_row, "cell") + " as in line " + std::to_string(first_row.line) +
                            ", found " + std::to_string(cells) + hint);
    }
  }
  const std::size_t row_count = rows.size() - first_data;
  // With equal row lengths already established, comparing the row count with the width is enough
  // to prove the matrix square.
  if (row_count != cells_per_row) {
    const std::string shape =
        "the matrix is not square: " + counted(row_count, "row") + " of " + counted(cells_per_row, "cell");
    if (row_count < cells_per_row) {
      throw MatrixError(after_last_line, 1,
                        "expected " + std::to_string(cells_per_row - row_count) + " more " +
                            (cells_per_row - row_count == 1 ? "row" : "rows") + "; " + shape + header_note);
    }
    const Row& extra = rows[first_data + cells_per_row];
    throw MatrixError(extra.line, 1,
                      "expected the end of the matrix after " + counted(cells_per_row, "row") + "; " + shape + header_note);
  }
  const auto n = static_cast<int32_t>(row_count);
  if (row_count < static_cast<std::size_t>(core::kFewestSpecies)) {
    throw MatrixError(first_row.line, 1,
                      "expected from " + std::to_string(core::kFewestSpecies) + " to " + std::to_string(core::kMostSpecies) +
                          " species, found " + std::to_string(row_count));
  }
  if (row_count > static_cast<std::size_t>(core::kMostSpecies)) {
    throw MatrixError(rows[first_data + static_cast<std::size_t>(core::kMostSpecies)].line, 1,
                      "expected from " + std::to_string(core::kFewestSpecies) + " to " +
                          std::to_string(core::kMostSpecies) + " species, found " + std::to_string(row_count));
  }

  // The names: the header's and the rows', which must agree when both are there.
  std::vector<const Field*> header_names;
  if (header) {
    const std::vector<Field>& fields = header->fields;
    // An empty first field is the corner; a named first column may also sit
    // under a corner that holds a label.
    std::size_t skip = empty_corner ? 1 : 0;
    // Rows "A 0 1" and "B 1 0" may stand under "A B" or under "species A B". The second header has
    // one field more than there are rows, so its first field is taken as a label and skipped.
    if (row_names && !empty_corner && fields.size() == row_count + 1) skip = 1;
    if (fields.size() != row_count + skip) {
      const std::string corner = empty_corner ? " after the corner field" : "";
      const int column = fields.size() > row_count + skip ? fields[row_count + skip].column : header->end_column;
      throw MatrixError(header->line, column,
                        "expected " + std::to_string(row_count) + " species names in the header" + corner + ", found " +
                            std::to_string(fields.size() - skip));
    }
    // These pointers, and those into `rows` below, need `header` and `rows` to stay unchanged
    // until the names are copied at the end.
    for (std::size_t i = skip; i < fields.size(); ++i) header_names.push_back(&fields[i]);
    check_names(header_names, "the header");
  }
  std::vector<const Field*> row_name_fields;
  if (row_names) {
    for (std::size_t r = first_data; r < rows.size(); ++r) row_name_fields.push_back(&rows[r].fields.front());
    check_names(row_name_fields, "the first column");
    // Row names 1, 2, 3 under a header A, B, C would fail the comparison below; numbered in order
    // they are taken as plain row numbers and the header's names are used.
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

  MatrixInput input;
  input.table = core::CompetitionTable(n);
  for (int32_t i = 1; i <= n; ++i) {
    const Row& row = rows[first_data + static_cast<std::size_t>(i - 1)];
    for (int32_t j = 1; j <= n; ++j) {
      // The table is indexed from 1 and the fields from 0, hence the shifts by one; name_fields
      // steps over the name column.
      input.table(i, j) = row.fields[name_fields + static_cast<std::size_t>(j - 1)].text == "1" ? 1 : 0;
    }
  }
  // The header's names come first, then those of the first column. With neither, the species are
  // called "1", "2" and so on, and `named` stays false so that callers can tell the difference.
  const std::vector<const Field*>& names = !header_names.empty() ? header_names : row_name_fields;
  input.named = !names.empty();
  for (int32_t i = 1; i <= n; ++i) {
    input.names.push_back(input.named ? names[static_cast<std::size_t>(i - 1)]->text : std::to_string(i));
  }
  return input;
}

}  // namespace batch
