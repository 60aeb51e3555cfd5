// Lines and fields of the data files: characters, separator, quotes.
#include "formats/text_fields.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>

#include "formats/text_escape.h"

namespace formats {

// Splits delimited text into rows in two passes over the same string. for_each_row first turns
// workbooks away, then checks the characters of every line while SeparatorVote gathers evidence,
// since the separator is known only after the last line. The second pass gives each line to a
// FieldScanner and hands the rows that hold a field to the visitor; field_rows just collects them.
// The scanner's column counts rely on the first pass having accepted the text as UTF-8. A quoting
// error shows up only in the second pass, when earlier rows may already have been visited.
MatrixError::MatrixError(int line, int column, const std::string& message)
    : std::runtime_error(message), line_(line), column_(column), message_(message) {}

std::string describe(const MatrixError& error, std::string_view source) {
  return std::string(source) + ":" + std::to_string(error.line()) + ":" + std::to_string(error.column()) + ": " +
         error.message();
}

std::string place(const Field& f) { return "line " + std::to_string(f.line) + ", column " + std::to_string(f.column); }

std::string counted(std::size_t count, const char* thing) {
  return std::to_string(count) + " " + thing + (count == 1 ? "" : "s");
}

std::optional<int64_t> whole_count(std::string_view text) {
  // 2^63 - 1 has 19 digits, so a longer text is refused even when its extra digits are leading
  // zeros.
  if (text.empty() || text.size() > 19) return std::nullopt;
  int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const int digit = c - '0';
    // Tested before multiplying, because signed overflow is undefined. After 922337203685477580 a
    // digit 7 still passes, while 8 lowers the limit to 922337203685477579 and is refused.
    if (value > (std::numeric_limits<int64_t>::max() - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

namespace {

// A view into the caller's text, without its line end; it holds no copy, so the text must outlive
// it.
struct Line {
  std::string_view text;
  int number = 0;
};

enum class Separator { semicolon, comma, tab, blanks };

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The character column of a byte offset in a line of valid UTF-8.
int column_of(std::string_view line, std::size_t offset) {
  int column = 1;
  for (std::size_t i = 0; i < offset && i < line.size(); ++i) {
    // Only bytes that start a character count, so the offset just after a leading two-byte
    // character is column 2.
    if (!is_continuation(static_cast<unsigned char>(line[i]))) ++column;
  }
  return column;
}

// Spreadsheet workbooks are not text: a ZIP container (.xlsx, .ods) or an
// OLE2 compound file (.xls). Renamed to .csv they would otherwise be refused
// for their first control character, which says nothing useful.
void refuse_workbook(std::string_view text) {
  // On a text shorter than the signature substr returns what there is, which then compares
  // unequal.
  const bool zip = text.substr(0, 4) == std::string_view("PK\x03\x04", 4) ||
                   text.substr(0, 4) == std::string_view("PK\x05\x06", 4);
  const bool ole = text.substr(0, 8) == std::string_view("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
  if (zip) {
    throw MatrixError(1, 1,
                      "expected a text file, found a spreadsheet workbook (a ZIP file such as .xlsx or .ods): "
                      "save it as CSV");
  }
  if (ole) throw MatrixError(1, 1, "expected a text file, found a spreadsheet workbook (.xls): save it as CSV");
}

// Calls `visit` with every line in order; returns the number of the line
// after the last. The lines are not kept, so that a long file costs no more
// than its text.
template <class Visit>
int for_each_line(std::string_view text, Visit&& visit) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::size_t start = 0;
  int number = 1;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' || text[i] == '\r') {
      visit(Line{text.substr(start, i - start), number++});
      // The LF of a CR LF pair is stepped over here, or it would count as an empty line of its
      // own.
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      start = i + 1;
    }
  }
  // A last line without a line end is still visited. "a" and "a\n" both return 2, "a\nb" returns
  // 3, and an empty text returns 1 without a visit.
  if (start < text.size()) {
    visit(Line{text.substr(start), number});
    return number + 1;
  }
  return number;
}

void check_characters(const Line& line) {
  const std::string_view s = line.text;
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    // Needed besides the UTF-8 test below, which accepts these bytes as valid one-byte sequences.
    if ((b < 0x20 && b != '\t') || b == 0x7F) {
      throw MatrixError(line.number, column_of(s, i),
                        "expected text, found the control character " + std::to_string(b));
    }
    const std::size_t length = utf8_sequence_length(s, i);
    if (length == 0) {
      throw MatrixError(line.number, column_of(s, i), "expected UTF-8 text, found a byte that is not (save the file as UTF-8)");
    }
    i += length;
  }
}

// What the lines seen so far say of the separator.
class SeparatorVote {
 public:
  void see(const Line& line) {
    bool quoted = false;
    bool semicolon = false;
    bool blank = true;
    for (char c : line.text) {
      if (c != ' ' && c != '\t') blank = false;
      if (c == '"') {
        // A doubled quote flips this twice and so leaves the state as it was. The state starts
        // afresh on each line.
        quoted = !quoted;
      } else if (!quoted && c == ',') {
        comma_ = true;
      } else if (!quoted && c == '\t') {
        tab_ = true;
      } else if (!quoted && c == ';') {
        semicolon = true;
      }
    }
    // An empty line has no semicolon and would otherwise rule that separator out for the whole
    // text.
    if (blank) return;
    any_line_ = true;
    semicolon_on_every_line_ = semicolon_on_every_line_ && semicolon;
  }

  Separator result() const {
    // The semicolon is tried first so that lines such as "1,5;2,5" keep their decimal commas. One
    // non-blank line without a semicolon hands the choice to the comma.
    if (any_line_ && semicolon_on_every_line_) return Separator::semicolon;
    if (comma_) return Separator::comma;
    return tab_ ? Separator::tab : Separator::blanks;
  }

 private:
  bool comma_ = false;
  bool tab_ = false;
  bool semicolon_on_every_line_ = true;
  // Tells a text of blank lines only from one where each line had a semicolon, as the flag above
  // starts out true.
  bool any_line_ = false;
};

char separator_character(Separator separator) {
  switch (separator) {
    case Separator::semicolon: return ';';
    case Separator::comma: return ',';
    case Separator::tab: return '\t';
    case Separator::blanks: return ' ';
  }
  return ' ';
}

std::string separator_name(char sep) {
  switch (sep) {
    case ';': return "a semicolon";
    case ',': return "a comma";
    default: return "a tab";
  }
}

// Scans one line, once: pos_ only moves forward and is not reset. The scanner keeps a reference to
// the Line, which must live as long as it does.
class FieldScanner {
 public:
  FieldScanner(const Line& line, Separator separator) : line_(line), s_(line.text), separator_(separator) {}

  Row scan() {
    Row row;
    row.line = line_.number;
    if (separator_ == Separator::blanks) {
      skip_blanks();
      while (pos_ < s_.size()) {
        row.fields.push_back(field());
        skip_blanks();
      }
    } else {
      const char sep = separator_character(separator_);
      while (true) {
        skip_blanks();
        // Runs after every separator, even at the end of the line, so "a;;b" yields an empty
        // middle field and "a;" an empty last one.
        row.fields.push_back(field());
        skip_blanks();
        if (pos_ >= s_.size()) break;
        // field() stops only at the separator, the end, or after a closing quote.
        if (s_[pos_] != sep) {
          throw MatrixError(line_.number, column(pos_),
                            "expected " + separator_name(sep) + " or the end of the line after the closing quote");
        }
        ++pos_;
      }
    }
    // Measured over the whole line, including separators whose empty fields are dropped next. That
    // step turns "a;;" into one field, but a quoted empty field stays and keeps those before it.
    row.end_column = column(s_.size());
    while (!row.fields.empty() && row.fields.back().text.empty() && !row.fields.back().quoted) row.fields.pop_back();
    return row;
  }

 private:
  // Where the tab separates, skipping it as padding would swallow empty fields.
  bool is_blank(char c) const { return c == ' ' || (c == '\t' && separator_ != Separator::tab); }
  bool ends_field(char c) const {
    return separator_ == Separator::blanks ? c == ' ' : c == separator_character(separator_);
  }

  // The character column of a byte offset of the line. The offsets asked for
  // mostly grow, so the count goes on from the last one: a long line costs
  // no more than its length.
  int column(std::size_t offset) {
    // column_ always belongs to column_offset_, so going back means counting again from the start
    // of the line.
    if (offset < column_offset_) column_offset_ = 0, column_ = 1;
    for (; column_offset_ < offset && column_offset_ < s_.size(); ++column_offset_) {
      if (!is_continuation(static_cast<unsigned char>(s_[column_offset_]))) ++column_;
    }
    return column_;
  }

  void skip_blanks() {
    while (pos_ < s_.size() && is_blank(s_[pos_])) ++pos_;
  }

  Field field() {
    Field f;
    f.line = line_.number;
    f.column = column(pos_);
    // A quote opens a quoted field only as its first character; in a"b it is ordinary text.
    if (pos_ < s_.size() && s_[pos_] == '"') {
      f.quoted = true;
      // Kept so that a missing closing quote is reported where the quote was opened, not at the
      // end of the line.
      const std::size_t opening = pos_++;
      while (true) {
        if (pos_ >= s_.size()) {
          throw MatrixError(line_.number, column(opening),
                            "expected a closing quote on the same line for the quote opened here");
        }
        if (s_[pos_] == '"') {
          // "a""b" is read as a"b; only a quote with no second one behind it closes the field.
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
      // With blanks as separator scan() does not look at what follows a field, so "a"b would pass
      // as two fields without this test.
      if (separator_ == Separator::blanks && pos_ < s_.size() && s_[pos_] != ' ') {
        throw MatrixError(line_.number, column(pos_), "expected a blank or the end of the line after the closing quote");
      }
      return f;
    }
    const std::size_t start = pos_;
    while (pos_ < s_.size() && !ends_field(s_[pos_])) ++pos_;
    // Trims only the stored text; pos_ stays on the separator, where scan() expects it. Blanks
    // inside the field remain.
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

}  // namespace

std::string shown(std::string_view text) {
  constexpr std::size_t kLongest = 40;
  std::size_t cut = text.size();
  if (cut > kLongest) {
    // The limit counts bytes, so the cut moves back when it falls inside a character: one that
    // fills bytes 39 and 40 is left out whole.
    cut = kLongest;
    while (cut > 0 && is_continuation(static_cast<unsigned char>(text[cut]))) --cut;
  }
  std::string quoted(1, '"');
  quoted.append(text.substr(0, cut));
  if (cut < text.size()) quoted.append("...");
  quoted.push_back('"');
  return quoted;
}

int for_each_row(std::string_view text, const std::function<void(const Row&)>& visit) {
  refuse_workbook(text);
  SeparatorVote vote;
  for_each_line(text, [&vote](const Line& line) {
    check_characters(line);
    vote.see(line);
  });
  const Separator separator = vote.result();
  return for_each_line(text, [&](const Line& line) {
    const Row row = FieldScanner(line, separator).scan();
    // The row lives only for this call, so a visitor that wants to keep it must copy it, as
    // field_rows does.
    if (!row.fields.empty()) visit(row);
  });
}

FieldRows field_rows(std::string_view text) {
  FieldRows result;
  result.after_last_line = for_each_row(text, [&result](const Row& row) { result.rows.push_back(row); });
  return result;
}

}  // namespace formats
