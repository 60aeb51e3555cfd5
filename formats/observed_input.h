// The observed matrix of a run from the text of its file, whatever form the
// observations take (--input matrix|counts|edges|auto): a 0/1 matrix as it
// is, win counts and contest lists turned into the matrix by the dominance
// rule (--rule majority|any). With auto (a folder of mixed files), each file
// is read as the first form it reads as, in the order matrix, counts, edges;
// a file that reads as none is refused with the message of the reader that
// got furthest into it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "formats/matrix_reader.h"
#include "core/dominance.h"

namespace formats {

// "matrix", "counts", "edges"; "majority", "any".
std::string form_name(InputForm form);
std::string rule_name(core::DominanceRule rule);

// The option values, none for auto; UsageError naming the option for
// anything else.
std::optional<InputForm> input_form_named(std::string_view text);
core::DominanceRule dominance_rule_named(std::string_view text);

// The matrix of `form`, or of the form recognised when there is none.
// Throws MatrixError.
MatrixInput read_observed(std::string_view text, std::optional<InputForm> form, core::DominanceRule rule);

}  // namespace formats
