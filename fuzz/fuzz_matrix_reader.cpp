// Fuzz target: any bytes as a matrix file through the reader of kadris-batch,
// and as a table of win counts and a list of contests through theirs.
//
// The reader either returns a matrix or throws one MatrixError; anything else
// (another exception, a crash, a sanitizer report) is a fault. A matrix that
// reads has from kFewestSpecies to kMostSpecies species, cells of 0 and 1
// and one distinct, non-empty name per species; written back as R's
// write.csv writes it, and as plain rows of digits, it reads as the same
// matrix again. A refusal names a line of the text (or the one after the
// last) and a column within it, in one line of message. Text of nothing but
// 0, 1, blanks and line ends is also compared with a model of its own: rows
// of equal length, as many as cells in a row, within the species range, read
// as the matrix they spell; anything else is refused (unless its first line
// holds a longer number, which may make it a header of species codes).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "formats/count_reader.h"
#include "formats/edge_reader.h"
#include "formats/matrix_reader.h"
#include "fuzz/fuzz_support.h"

namespace {

using fuzzing::require;

// The lines as the reader counts them: LF, CR LF and a lone CR end one.
std::vector<std::string_view> lines_of(std::string_view text) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' || text[i] == '\r') {
      lines.push_back(text.substr(start, i - start));
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      start = i + 1;
    }
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

std::string quoted(const std::string& name) {
  std::string q(1, '"');
  for (char c : name) {
    if (c == '"') q += '"';
    q += c;
  }
  q += '"';
  return q;
}

std::string as_write_csv(const formats::MatrixInput& input) {
  const int32_t n = input.table.species();
  std::string text = "\"\"";
  for (const std::string& name : input.names) {
    text += ',';
    text += quoted(name);
  }
  text += "\n";
  for (int32_t i = 1; i <= n; ++i) {
    text += quoted(input.names[static_cast<std::size_t>(i - 1)]);
    for (int32_t j = 1; j <= n; ++j) text += input.table(i, j) == 1 ? ",1" : ",0";
    text += "\n";
  }
  return text;
}

std::string as_digit_rows(const core::CompetitionTable& table) {
  std::string text;
  for (int32_t i = 1; i <= table.species(); ++i) {
    for (int32_t j = 1; j <= table.species(); ++j) {
      if (j > 1) text += ' ';
      text += table(i, j) == 1 ? '1' : '0';
    }
    text += "\r\n";
  }
  return text;
}

void check_matrix(const formats::MatrixInput& input, std::string_view text) {
  const auto context = [&] { return fuzzing::join({"input: ", fuzzing::visible(text)}); };
  const int32_t n = input.table.species();
  require(n >= core::kFewestSpecies && n <= core::kMostSpecies, "a species count out of range was read", context);
  require(input.names.size() == static_cast<std::size_t>(n), "not one name per species", context);
  std::unordered_set<std::string> seen;
  for (const std::string& name : input.names) {
    require(!name.empty() && seen.insert(name).second, "an empty or repeated species name was read", context);
  }
  for (int32_t i = 1; i <= n; ++i) {
    for (int32_t j = 1; j <= n; ++j) {
      require(input.table(i, j) == 0 || input.table(i, j) == 1, "a cell other than 0 or 1 was read", context);
    }
  }
  if (!input.named) {
    for (int32_t i = 1; i <= n; ++i) {
      require(input.names[static_cast<std::size_t>(i - 1)] == std::to_string(i), "unnamed species not numbered",
              context);
    }
  }

  const std::string csv = as_write_csv(input);
  const std::string digit_rows = as_digit_rows(input.table);
  try {
    const formats::MatrixInput again = formats::read_matrix(csv);
    require(again.table == input.table && again.names == input.names,
            "the matrix written as write.csv reads differently", [&] { return context() + "\nwritten: " + csv; });
    const formats::MatrixInput digits = formats::read_matrix(digit_rows);
    require(digits.table == input.table && !digits.named, "the matrix written as digit rows reads differently",
            context);
  } catch (const formats::MatrixError& error) {
    fuzzing::fault("the matrix written back is refused", context() + "\nwritten: " + csv + digit_rows +
                                                            "\nmessage: " + formats::describe(error, "written"));
  }
}

void check_refusal(const formats::MatrixError& error, std::string_view text) {
  const auto context = [&] {
    return fuzzing::join({"input: ", fuzzing::visible(text), "\nmessage: ", formats::describe(error, "m")});
  };
  const std::vector<std::string_view> lines = lines_of(text);
  require(error.line() >= 1 && static_cast<std::size_t>(error.line()) <= lines.size() + 1,
          "a refusal names a line that is not there", context);
  const std::size_t length =
      static_cast<std::size_t>(error.line()) <= lines.size() ? lines[static_cast<std::size_t>(error.line() - 1)].size()
                                                              : 0;
  require(error.column() >= 1 && static_cast<std::size_t>(error.column()) <= length + 1,
          "a refusal names a column beyond its line", context);
  require(!error.message().empty() && error.message().find_first_of("\r\n") == std::string::npos,
          "a refusal is not one line", context);
}

// The model of text made of 0, 1, blanks and line ends only.
void compare_with_digit_model(std::string_view text, const formats::MatrixInput* read) {
  if (text.find_first_not_of("01 \r\n") != std::string_view::npos) return;
  std::vector<std::vector<int32_t>> rows;
  for (std::string_view line : lines_of(text)) {
    std::vector<int32_t> row;
    for (std::size_t i = 0; i < line.size(); ++i) {
      if (line[i] == ' ') continue;
      // A run of digits is one field: only "0" and "1" are cells.
      std::size_t end = line.find(' ', i);
      if (end == std::string_view::npos) end = line.size();
      row.push_back(end - i == 1 ? line[i] - '0' : -1);
      i = end;
    }
    if (!row.empty()) rows.push_back(std::move(row));
  }
  // A first line of longer numbers may be a header of species codes: the
  // round trip of check_matrix covers what it reads as.
  if (!rows.empty() && std::find(rows.front().begin(), rows.front().end(), -1) != rows.front().end()) return;
  bool valid = !rows.empty() && rows.size() >= static_cast<std::size_t>(core::kFewestSpecies) &&
               rows.size() <= static_cast<std::size_t>(core::kMostSpecies);
  for (const auto& row : rows) {
    valid = valid && row.size() == rows.size();
    for (int32_t cell : row) valid = valid && cell >= 0;
  }
  const auto context = [&] { return fuzzing::join({"input: ", fuzzing::visible(text)}); };
  require(valid == (read != nullptr), valid ? "rows of digits were refused" : "bad rows of digits were read",
          context);
  if (!valid) return;
  const auto n = static_cast<int32_t>(rows.size());
  core::CompetitionTable expected(n);
  for (int32_t i = 1; i <= n; ++i) {
    for (int32_t j = 1; j <= n; ++j) {
      expected(i, j) = rows[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j - 1)];
    }
  }
  require(read->table == expected && !read->named, "rows of digits read as another matrix", context);
}

// Win counts and contests that read: a species count in range, one distinct
// non-empty name per species, no negative count.
void check_wins(const formats::WinObservations& read, std::string_view text) {
  const auto context = [&] { return fuzzing::join({"input: ", fuzzing::visible(text)}); };
  const int32_t n = read.wins.species();
  require(n >= core::kFewestSpecies && n <= core::kMostSpecies, "wins of a species count out of range", context);
  require(read.names.size() == static_cast<std::size_t>(n), "not one name per species in the wins", context);
  std::unordered_set<std::string> seen;
  for (const std::string& name : read.names) {
    require(!name.empty() && seen.insert(name).second, "an empty or repeated name in the wins", context);
  }
  for (int32_t i = 1; i <= n; ++i) {
    for (int32_t j = 1; j <= n; ++j) require(read.wins(i, j) >= 0, "a negative win count", context);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 8192) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    const formats::MatrixInput input = formats::read_matrix(text);
    check_matrix(input, text);
    compare_with_digit_model(text, &input);
  } catch (const formats::MatrixError& error) {
    check_refusal(error, text);
    compare_with_digit_model(text, nullptr);
  }
  using Reader = formats::WinObservations (*)(std::string_view);
  const Reader contests = [](std::string_view t) { return formats::read_contests(t); };
  for (const Reader read : {Reader(&formats::read_win_counts), contests}) {
    try {
      check_wins(read(text), text);
    } catch (const formats::MatrixError& error) {
      check_refusal(error, text);
    }
  }
  return 0;
}
