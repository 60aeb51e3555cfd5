// The contest list reader.
#include "formats/edge_reader.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <limits>
#include <string>
#include <unordered_map>
#include <vector>

#include "formats/text_fields.h"
#include "core/competition_table.h"

namespace formats {

namespace {

std::string lowered(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

bool names_a_species_column(std::string_view text) {
  static constexpr std::array<std::string_view, 16> kWords = {
      "winner", "loser",     "from",     "to",       "dominant", "subordinate", "actor",    "recipient",
      "receiver", "initiator", "source", "target",   "winners",  "losers",      "species1", "species2"};
  const std::string lower = lowered(text);
  return std::find(kWords.begin(), kWords.end(), lower) != kWords.end();
}

bool names_a_count_column(std::string_view text) {
  static constexpr std::array<std::string_view, 11> kWords = {
      "count", "counts", "n", "wins", "times", "trials", "contests", "number", "freq", "frequency", "weight"};
  const std::string lower = lowered(text);
  return std::find(kWords.begin(), kWords.end(), lower) != kWords.end();
}

bool is_header(const Row& row, std::size_t label) {
  const std::vector<Field>& f = row.fields;
  if (f.size() >= label + 2 && names_a_species_column(f[label].text) && names_a_species_column(f[label + 1].text)) {
    return true;
  }
  return f.size() >= label + 3 && names_a_count_column(f[label + 2].text);
}

class ContestReader {
 public:
  explicit ContestReader(std::string_view text) : parsed_(field_rows(text)) {}

  WinObservations read() {
    const std::vector<Row>& rows = parsed_.rows;
    if (rows.empty()) throw MatrixError(1, 1, "expected lines of winner,loser or winner,loser,count, found no text");
    std::size_t first = 0;
    if (rows.front().fields.front().text.empty() && rows.front().fields.size() > 1) label_ = 1;
    if (is_header(rows.front(), label_)) {
      first = 1;
    } else {
      label_ = 0;
    }
    if (first >= rows.size()) {
      throw MatrixError(parsed_.after_last_line, 1, "expected lines of contests after the header");
    }
    for (std::size_t r = first; r < rows.size(); ++r) contest(rows[r]);
    // A winner differs from its loser: every list names two species at least.
    WinObservations observations;
    observations.wins =
        core::tally_contests(static_cast<int32_t>(names_.size()), std::span<const core::Contest>(contests_));
    observations.names = names_;
    observations.named = true;
    return observations;
  }

 private:
  void contest(const Row& row) {
    const std::vector<Field>& f = row.fields;
    const std::size_t fields = f.size() - std::min(label_, f.size());
    if (fields < 2 || fields > 3) {
      const int column = fields > 3 ? f[label_ + 3].column : row.end_column;
      throw MatrixError(row.line, column,
                        "expected winner,loser or winner,loser,count, found " + counted(fields, "field"));
    }
    const Field& winner = f[label_];
    const Field& loser = f[label_ + 1];
    int64_t count = 1;
    if (fields == 3) {
      const auto value = whole_count(f[label_ + 2].text);
      if (!value) {
        throw MatrixError(f[label_ + 2].line, f[label_ + 2].column,
                          "expected a count, a whole number from 0 to 9223372036854775807, found " +
                              (f[label_ + 2].text.empty() ? std::string("an empty field") : shown(f[label_ + 2].text)));
      }
      count = *value;
    }
    const int32_t w = species(winner, "winner");
    const int32_t l = species(loser, "loser");
    if (w == l) {
      throw MatrixError(loser.line, loser.column,
                        "expected a loser other than the winner, found " + shown(loser.text) + " against itself");
    }
    int64_t& total = totals_[static_cast<int64_t>(w) * 64 + l];
    if (count > std::numeric_limits<int64_t>::max() - total) {
      throw MatrixError(f[label_ + 2].line, f[label_ + 2].column,
                        "expected the wins of " + shown(winner.text) + " over " + shown(loser.text) +
                            " to add up to at most 9223372036854775807");
    }
    total += count;
    contests_.push_back({w, l, count});
  }

  int32_t species(const Field& name, const char* role) {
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
    names_.push_back(name.text);
    const auto number = static_cast<int32_t>(names_.size());
    numbers_.emplace(name.text, number);
    return number;
  }

  FieldRows parsed_;
  std::size_t label_ = 0;  // fields of a row label before the winner
  std::vector<std::string> names_;
  std::unordered_map<std::string, int32_t> numbers_;
  std::unordered_map<int64_t, int64_t> totals_;
  std::vector<core::Contest> contests_;
};

}  // namespace

WinObservations read_contests(std::string_view text) { return ContestReader(text).read(); }

}  // namespace formats
