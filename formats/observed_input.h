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

#include "formats/edge_reader.h"
#include "formats/matrix_reader.h"
#include "core/dominance.h"
#include "core/pair_census.h"

namespace formats {

// "matrix", "counts", "edges"; "majority", "any".
std::string form_name(InputForm form);
std::string rule_name(core::DominanceRule rule);

// The option values, none for auto; UsageError naming the option for
// anything else.
std::optional<InputForm> input_form_named(std::string_view text);
core::DominanceRule dominance_rule_named(std::string_view text);

// The matrix of `form`, or of the form recognised when there is none
// (`layout` is the contest list's). Throws MatrixError; when the form given
// does not read but another does, the message ends with the --input that
// reads it.
MatrixInput read_observed(std::string_view text, std::optional<InputForm> form, core::DominanceRule rule,
                          const ContestLayout& layout = {});

// What the tables say of the observations (the contests seen, exactly, the
// pairs tied and the pairs never seen together): the census of
// MatrixInput::wins, or of the matrix read as counts when no reader filled
// them.
core::PairCensus observed_census(const MatrixInput& input);

}  // namespace formats
