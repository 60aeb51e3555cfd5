// Choosing the reader of a form and applying the dominance rule.
#include "formats/observed_input.h"

#include <fmt/format.h>

#include "formats/count_reader.h"
#include "formats/edge_reader.h"
#include "formats/usage_error.h"

namespace formats {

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
  throw UsageError(fmt::format("--input: expected matrix, counts, edges or auto, found \"{}\"", text));
}

core::DominanceRule dominance_rule_named(std::string_view text) {
  for (core::DominanceRule rule : {core::DominanceRule::majority, core::DominanceRule::any}) {
    if (text == rule_name(rule)) return rule;
  }
  throw UsageError(fmt::format("--rule: expected majority or any, found \"{}\"", text));
}

namespace {

MatrixInput read_form(std::string_view text, InputForm form, core::DominanceRule rule) {
  if (form == InputForm::matrix) {
    MatrixInput input = read_matrix(text);
    const int32_t n = input.table.species();
    input.wins = core::WinCounts(n);
    for (int32_t i = 1; i <= n; ++i) {
      for (int32_t j = 1; j <= n; ++j) input.wins(i, j) = i == j ? 0 : input.table(i, j);
    }
    return input;
  }
  WinObservations observations = form == InputForm::counts ? read_win_counts(text) : read_contests(text);
  MatrixInput input;
  input.table = core::dominance_matrix(observations.wins, rule);
  input.wins = std::move(observations.wins);
  input.names = std::move(observations.names);
  input.named = observations.named;
  input.form = form;
  input.rule = rule;
  return input;
}

}  // namespace

MatrixInput read_observed(std::string_view text, std::optional<InputForm> form, core::DominanceRule rule) {
  if (form) return read_form(text, *form, rule);
  std::optional<MatrixError> furthest;
  for (InputForm candidate : {InputForm::matrix, InputForm::counts, InputForm::edges}) {
    try {
      return read_form(text, candidate, rule);
    } catch (const MatrixError& error) {
      const bool further = !furthest || error.line() > furthest->line() ||
                           (error.line() == furthest->line() && error.column() > furthest->column());
      if (further) furthest = error;
    }
  }
  throw *furthest;
}

}  // namespace formats
