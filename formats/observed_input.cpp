// Choosing the reader of a form and applying the dominance rule.
#include "formats/observed_input.h"

#include <algorithm>
#include <cstdint>

#include "formats/count_reader.h"
#include "formats/edge_reader.h"
#include "formats/usage_error.h"

namespace formats {

// Reads observations in one of three forms and returns them as a MatrixInput that holds both a 0/1
// table and the win counts behind it. The option texts are turned into values first; read_observed
// then takes the form given, or tries each form in turn until one reads. Both ways go through
// read_form, which signals a text it cannot read by a MatrixError. With a given form, that error
// passes through with_hint, which tries the other forms to extend the message.
std::string form_name(InputForm form) {
  switch (form) {
    case InputForm::counts: return "counts";
    case InputForm::edges: return "edges";
    case InputForm::matrix: break;
  }
  return "matrix";
}

std::string rule_name(core::DominanceRule rule) { return rule == core::DominanceRule::any ? "any" : "majority"; }

std::optional<InputForm> input_form_named(std::string_view text) {
  for (InputForm form : {InputForm::matrix, InputForm::counts, InputForm::edges}) {
    if (text == form_name(form)) return form;
  }
  if (text == "auto") return std::nullopt;
  throw UsageError("--input: expected matrix, counts, edges or auto, found \"" + std::string(text) + "\"");
}

core::DominanceRule dominance_rule_named(std::string_view text) {
  for (core::DominanceRule rule : {core::DominanceRule::majority, core::DominanceRule::any}) {
    if (text == rule_name(rule)) return rule;
  }
  throw UsageError("--rule: expected majority or any, found \"" + std::string(text) + "\"");
}

namespace {

// A 0/1 matrix as win counts: one win for each 1 off the diagonal.
core::WinCounts counts_of(const core::CompetitionTable& table) {
  const int32_t n = table.species();
  core::WinCounts wins(n);
  for (int32_t i = 1; i <= n; ++i) {
    // The diagonal becomes 0 whatever the table holds there, so no species counts as having beaten
    // itself.
    for (int32_t j = 1; j <= n; ++j) wins(i, j) = i == j ? 0 : table(i, j);
  }
  return wins;
}

// The rule matters only for counts and edges, and the layout only for edges; a matrix is taken as
// it stands, its wins derived from its cells.
MatrixInput read_form(std::string_view text, InputForm form, core::DominanceRule rule, const ContestLayout& layout) {
  if (form == InputForm::matrix) {
    MatrixInput input = read_matrix(text);
    input.wins = counts_of(input.table);
    return input;
  }
  WinObservations observations = form == InputForm::counts ? read_win_counts(text) : read_contests(text, layout);
  MatrixInput input;
  // This must come before the wins are moved out on the next line.
  input.table = core::dominance_matrix(observations.wins, rule);
  input.wins = std::move(observations.wins);
  input.names = std::move(observations.names);
  input.named = observations.named;
  input.form = form;
  input.rule = rule;
  input.note = std::move(observations.note);
  return input;
}

const char* described(InputForm form) {
  switch (form) {
    case InputForm::counts: return "win counts";
    case InputForm::edges: return "a contest list";
    case InputForm::matrix: break;
  }
  return "a 0/1 matrix";
}

// Rows as many as the fields of each, give or take a header or a column of
// names: a square table, which most often also reads as a short contest
// list of numbers, though it is none.
bool looks_square(std::string_view text) {
  std::size_t rows = 0;
  std::size_t widest = 0;
  std::size_t narrowest = SIZE_MAX;
  for_each_row(text, [&](const Row& row) {
    ++rows;
    widest = std::max(widest, row.fields.size());
    narrowest = std::min(narrowest, row.fields.size());
  });
  // A 3 by 3 table with header and names gives 4 rows of 4 fields and passes; 10 contests of 3
  // fields fail, as 3 + 1 < 10. Without the test of rows, an empty text would pass, because
  // SIZE_MAX + 1 wraps to 0.
  return rows > 0 && widest <= rows + 1 && narrowest + 1 >= rows;
}

// The refusal of the form given, ending with the option of another form
// that reads the text, if one does.
MatrixError with_hint(const MatrixError& error, std::string_view text, InputForm given, core::DominanceRule rule,
                      const ContestLayout& layout) {
  for (InputForm other : {InputForm::counts, InputForm::edges, InputForm::matrix}) {
    if (other == given) continue;
    try {
      if (other == InputForm::edges && looks_square(text)) continue;
    } catch (const MatrixError&) {
      // The text could not even be split into rows, so the first refusal stands without a hint.
      return error;
    }
    try {
      // The result is dropped: only whether the reading throws matters.
      read_form(text, other, rule, layout);
    } catch (const MatrixError&) {
      continue;
    }
    return MatrixError(error.line(), error.column(),
                       error.message() + "; it reads as " + described(other) + " with --input " + form_name(other));
  }
  return error;
}

}  // namespace

MatrixInput read_observed(std::string_view text, std::optional<InputForm> form, core::DominanceRule rule,
                          const ContestLayout& layout) {
  if (form) {
    try {
      return read_form(text, *form, rule, layout);
    } catch (const MatrixError& error) {
      throw with_hint(error, text, *form, rule, layout);
    }
  }
  std::optional<MatrixError> furthest;
  for (InputForm candidate : {InputForm::matrix, InputForm::counts, InputForm::edges}) {
    try {
      return read_form(text, candidate, rule, layout);
    } catch (const MatrixError& error) {
      // Line counts before column, and a tie keeps the earlier candidate: 3:1 beats 2:9, but a
      // second error at 3:1 replaces nothing.
      const bool further = !furthest || error.line() > furthest->line() ||
                           (error.line() == furthest->line() && error.column() > furthest->column());
      if (further) furthest = error;
    }
  }
  throw *furthest;
}

core::PairCensus observed_census(const MatrixInput& input) {
  // Equal sizes are taken to mean that a reader filled the wins; the contents are not compared.
  if (input.wins.species() == input.table.species()) return core::pair_census(input.wins);
  return core::pair_census(counts_of(input.table));
}

}  // namespace formats
