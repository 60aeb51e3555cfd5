// The contest list reader.
#include "formats/edge_reader.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <limits>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "formats/text_fields.h"
#include "core/competition_table.h"

namespace formats {

namespace {

// Sums contest lines into one win count per ordered pair of names, walking the text afresh for
// each need and holding no list of its lines. The first walk keeps only the first row, from which
// read settles the header and the column indices; is_header may walk once more to look for that
// row's names elsewhere. The last walk hands each contest row to contest, which numbers names
// through individual and adds to PairTable. read then copies the filled corner of that square into
// WinObservations. Input that breaks a rule ends the reading with a MatrixError.
constexpr std::size_t kNoColumn = std::numeric_limits<std::size_t>::max();

std::string lowered(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

bool is_count_field(std::string_view text) { return text == "NA" || whole_count(text).has_value(); }

// The wins of every ordered pair of the individuals met so far, in a square
// that grows with them: N x N counts, whatever the number of lines.
class PairTable {
 public:
  // Doubling keeps regrowth rare: the 1st individual makes a side of 16, the 17th a side of 32.
  // Counts already summed are kept and new cells start at 0.
  void make_room(std::size_t individuals) {
    if (individuals <= side_) return;
    std::size_t side = std::max<std::size_t>(side_ * 2, 16);
    while (side < individuals) side *= 2;
    std::vector<int64_t> wider(side * side, 0);
    // A row's offset depends on the side, so each row moves by itself: growing from 16 to 32, row
    // 1 goes from offset 16 to offset 32.
    for (std::size_t w = 0; w < side_; ++w) {
      std::copy_n(counts_.begin() + static_cast<std::ptrdiff_t>(w * side_), side_,
                  wider.begin() + static_cast<std::ptrdiff_t>(w * side));
    }
    counts_ = std::move(wider);
    side_ = side;
  }
  // Individuals numbered from 0.
  int64_t& at(int32_t winner, int32_t loser) {
    // The reference lasts only until make_room next replaces the vector, so both individuals must
    // be numbered before it is taken.
    return counts_[static_cast<std::size_t>(winner) * side_ + static_cast<std::size_t>(loser)];
  }

 private:
  std::size_t side_ = 0;
  std::vector<int64_t> counts_;
};

// Good for one read, which moves the names and the note out. The text and the layout are held by
// view and reference, so both must outlive the reader.
class ContestReader {
 public:
  ContestReader(std::string_view text, const ContestLayout& layout) : text_(text), layout_(layout) {}

  WinObservations read() {
    std::vector<Row> first;
    // The walk goes to the end although one row is kept, because its return value is the line
    // reported when nothing follows the header.
    after_last_line_ = for_each_row(text_, [&first](const Row& row) {
      if (first.empty()) first.push_back(row);
    });
    if (first.empty()) {
      throw MatrixError(1, 1, "expected lines of winner,loser or winner,loser,count, found no text");
    }
    const Row& top = first.front();
    // R's write.csv of a data frame: an empty corner over the row labels.
    label_ = top.fields.front().text.empty() && top.fields.size() > 1 ? 1 : 0;
    const bool header = is_header(top);
    // Defaults shift by one past a row label, while numbers the user gives count the fields as
    // written, label included. A name can only be looked up in a header, hence the null pointer
    // otherwise.
    winner_ = column_of(layout_.winner, label_, "--winner", header ? &top : nullptr);
    loser_ = column_of(layout_.loser, label_ + 1, "--loser", header ? &top : nullptr);
    // A chosen count column wins. With nothing chosen it is the third field after any label; with
    // only the winner or loser chosen there is none, and each line is one contest.
    count_ = !layout_.count.empty()                        ? column_of(layout_.count, 0, "--count", header ? &top : nullptr)
             : layout_.winner.empty() && layout_.loser.empty() ? label_ + 2
                                                                : kNoColumn;
    if (winner_ == loser_) {
      throw MatrixError(top.line, 1, "expected the winner and the loser in different columns (--winner, --loser)");
    }
    bool seen_first = false;
    bool any_contest = false;
    for_each_row(text_, [&](const Row& row) {
      if (!seen_first) {
        seen_first = true;
        if (header) return;
      }
      any_contest = true;
      contest(row);
    });
    if (!any_contest) throw MatrixError(after_last_line_, 1, "expected lines of contests after the header");
    // A winner differs from its loser: every list names two individuals at least.
    const auto n = static_cast<int32_t>(names_.size());
    WinObservations observations;
    observations.wins = core::WinCounts(n);
    for (int32_t w = 0; w < n; ++w) {
      // WinCounts is indexed from 1 and the table from 0. Only the first n rows and columns are
      // taken; the rest of the square is spare room.
      for (int32_t l = 0; l < n; ++l) observations.wins(w + 1, l + 1) = table_.at(w, l);
    }
    observations.names = std::move(names_);
    observations.named = true;
    observations.note = std::move(note_);
    return observations;
  }

 private:
  // Whether the first line is a header, and why when the reader chose.
  bool is_header(const Row& top) {
    // The tests run from certain to guessed. An explicit setting leaves the note empty, since the
    // reader chose nothing.
    if (layout_.header) return *layout_.header;
    const auto say = [this, &top](bool header, const std::string& why) {
      note_ = "line " + std::to_string(top.line) + " read as " + (header ? "a header" : "a contest") + " (" + why +
              "); --header " + (header ? "no" : "yes") + " reads it as " + (header ? "a contest" : "a header");
      return header;
    };
    if (label_ == 1) return say(true, "its first field is empty, over the row labels");
    // Names have to be caught here: the column_of calls below pass no header and would throw for
    // them.
    for (const std::string* chosen : {&layout_.winner, &layout_.loser, &layout_.count}) {
      if (!chosen->empty() && !whole_count(*chosen)) return say(true, "a column is chosen by name");
    }
    const std::size_t winner = column_of(layout_.winner, 0, "--winner", nullptr);
    const std::size_t loser = column_of(layout_.loser, 1, "--loser", nullptr);
    // Too short to hold both names, the line counts as a contest so that contest reports what it
    // lacks.
    if (top.fields.size() <= std::max(winner, loser)) return false;
    const std::size_t count = !layout_.count.empty() ? column_of(layout_.count, 0, "--count", nullptr)
                              : layout_.chosen()     ? kNoColumn
                                                     : 2;
    // kNoColumn is the largest size_t, so it never passes the comparison. With the default columns
    // a first line winner,loser,count is settled here, as the word count is no number.
    if (count < top.fields.size() && !is_count_field(top.fields[count].text)) {
      return say(true, "its count field " + shown(top.fields[count].text) + " is not a count");
    }
    const std::string& a = top.fields[winner].text;
    const std::string& b = top.fields[loser].text;
    // The names of the other lines; past kMostSpecies of them the list is
    // refused whatever its first line, so no more need be kept.
    std::unordered_set<std::string> others;
    bool first = true;
    for_each_row(text_, [&](const Row& row) {
      if (std::exchange(first, false)) return;
      for (std::size_t column : {winner, loser}) {
        if (column < row.fields.size() && others.size() <= static_cast<std::size_t>(core::kMostSpecies)) {
          others.insert(row.fields[column].text);
        }
      }
    });
    const bool a_elsewhere = others.count(a) > 0;
    const bool b_elsewhere = others.count(b) > 0;
    if (!a_elsewhere && !b_elsewhere) {
      return say(true, "neither " + shown(a) + " nor " + shown(b) + " occurs as an individual on another line");
    }
    return say(false, shown(a_elsewhere ? a : b) + " occurs as an individual on another line");
  }

  // The field index of a column given by number (from 1), by name (in the
  // header `names`), or by default.
  std::size_t column_of(const std::string& chosen, std::size_t fallback, const char* option, const Row* names) const {
    if (chosen.empty()) return fallback;
    if (const auto number = whole_count(chosen)) {
      if (*number < 1) throw MatrixError(1, 1, std::string("expected a column number from 1 (") + option + "), found 0");
      // Column 3 becomes index 2. The cap comes before the conversion, so a huge number stays a
      // plain index past the end of the line and cannot equal kNoColumn.
      return static_cast<std::size_t>(std::min<int64_t>(*number, std::numeric_limits<int32_t>::max()) - 1);
    }
    if (names == nullptr) {
      throw MatrixError(1, 1,
                        std::string(option) + " " + shown(chosen) +
                            " names a column, so line 1 must be a header (not --header no)");
    }
    const std::vector<Field>& f = names->fields;
    // An exact match wins first, so with a header of Winner,winner the choice winner takes the
    // second column. Only without one does a match in any letter case count, and it must be
    // unique.
    for (std::size_t i = 0; i < f.size(); ++i) {
      if (f[i].text == chosen) return i;
    }
    std::size_t found = kNoColumn;
    for (std::size_t i = 0; i < f.size(); ++i) {
      if (lowered(f[i].text) != lowered(chosen)) continue;
      if (found != kNoColumn) {
        throw MatrixError(names->line, f[i].column,
                          std::string("expected one column named ") + shown(chosen) + " (" + option +
                              ") in any letter case, found two");
      }
      found = i;
    }
    if (found == kNoColumn) {
      throw MatrixError(names->line, 1,
                        std::string("expected a column named ") + shown(chosen) + " (" + option +
                            ") in the header, found none");
    }
    return found;
  }

  const Field& field_at(const Row& row, std::size_t column, const char* role, const char* option) const {
    if (column < row.fields.size()) return row.fields[column];
    throw MatrixError(row.line, row.end_column,
                      std::string("expected the ") + role + " in column " + std::to_string(column + 1) + " (" + option +
                          "), found " + counted(row.fields.size(), "field"));
  }

  void contest(const Row& row) {
    const std::vector<Field>& f = row.fields;
    const Field* count_field = nullptr;
    if (!layout_.chosen()) {
      // Without chosen columns the width is strict: two or three fields after any label. The min
      // keeps the unsigned subtraction from wrapping on a row with fewer fields than the label.
      const std::size_t fields = f.size() - std::min(label_, f.size());
      if (fields < 2 || fields > 3) {
        const int column = fields > 3 ? f[label_ + 3].column : row.end_column;
        throw MatrixError(row.line, column,
                          "expected winner,loser or winner,loser,count, found " + counted(fields, "field") +
                              (fields > 3 ? " (--winner, --loser and --count choose the columns of longer lines)" : ""));
      }
      if (fields == 3) count_field = &f[count_];
    } else if (count_ != kNoColumn) {
      count_field = &field_at(row, count_, "count", "--count");
    }
    const Field& winner = field_at(row, winner_, "winner", "--winner");
    const Field& loser = field_at(row, loser_, "loser", "--loser");
    int64_t count = 1;
    if (count_field != nullptr) {
      const auto value = count_field->text == "NA" ? std::optional<int64_t>(0) : whole_count(count_field->text);
      if (!value) {
        throw MatrixError(count_field->line, count_field->column,
                          "expected a count, a whole number from 0 to 9223372036854775807, found " +
                              (count_field->text.empty() ? std::string("an empty field") : shown(count_field->text)));
      }
      count = *value;
    }
    const int32_t w = individual(winner, "winner");
    const int32_t l = individual(loser, "loser");
    if (w == l) {
      throw MatrixError(loser.line, loser.column,
                        "expected a loser other than the winner, found " + shown(loser.text) + " against itself");
    }
    int64_t& total = table_.at(w, l);
    // Compared before adding, as signed overflow is undefined. Both values are at least 0, so the
    // subtraction cannot overflow: with 1 left to the maximum, a count of 2 is refused.
    if (count > std::numeric_limits<int64_t>::max() - total) {
      const Field& at = count_field != nullptr ? *count_field : winner;
      throw MatrixError(at.line, at.column,
                        "expected the wins of " + shown(winner.text) + " over " + shown(loser.text) +
                            " to add up to at most 9223372036854775807");
    }
    total += count;
  }

  // The number (from 0) of the individual of that name, a new one numbered next.
  int32_t individual(const Field& name, const char* role) {
    if (name.text.empty()) {
      throw MatrixError(name.line, name.column, std::string("expected the name of the ") + role + ", found an empty field");
    }
    const auto known = numbers_.find(name.text);
    if (known != numbers_.end()) return known->second;
    if (names_.size() == static_cast<std::size_t>(core::kMostSpecies)) {
      throw MatrixError(name.line, name.column,
                        "expected contests among from " + std::to_string(core::kFewestSpecies) + " to " +
                            std::to_string(core::kMostSpecies) + " species, found a species more: " + shown(name.text));
    }
    // names_, numbers_ and the table grow together, so that names_[number] is the name and the
    // table has a row for every number given out.
    const auto number = static_cast<int32_t>(names_.size());
    names_.push_back(name.text);
    numbers_.emplace(name.text, number);
    table_.make_room(names_.size());
    return number;
  }

  std::string_view text_;
  const ContestLayout& layout_;
  int after_last_line_ = 1;
  std::size_t label_ = 0;  // fields of a row label before the winner
  std::size_t winner_ = 0;
  std::size_t loser_ = 1;
  std::size_t count_ = 2;
  std::string note_;
  std::vector<std::string> names_;
  std::unordered_map<std::string, int32_t> numbers_;
  PairTable table_;
};

}  // namespace

WinObservations read_contests(std::string_view text, const ContestLayout& layout) {
  return ContestReader(text, layout).read();
}

}  // namespace formats
