// The observed matrix of a run from the text of its file, whatever form the
// observations take (--input matrix|counts|edges): a 0/1 matrix as it is, win
// counts and contest lists turned into the matrix by the dominance rule
// (--rule majority|any).
#pragma once

#include <string>
#include <string_view>

#include "batch/matrix_reader.h"
#include "core/dominance.h"

namespace batch {

// "matrix", "counts", "edges"; "majority", "any".
std::string form_name(InputForm form);
std::string rule_name(core::DominanceRule rule);

// The option values; UsageError naming the option for anything else.
InputForm input_form_named(std::string_view text);
core::DominanceRule dominance_rule_named(std::string_view text);

// Throws MatrixError.
MatrixInput read_observed(std::string_view text, InputForm form, core::DominanceRule rule);

}  // namespace batch
