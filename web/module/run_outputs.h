// What the page gets from one run: every download the batch commands would
// write for the same input and settings (the result file text, the CSV
// tables, the JSON document, the picture), made by the batch commands' own
// code, or the one message a batch command would print for an input it
// refuses.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/run_control.h"

namespace web {

// How a run ended, with the exit statuses of the batch commands.
enum class Outcome { done = 0, failed = 1, refused = 2, cancelled = 130 };

struct RunOutputs {
  Outcome outcome = Outcome::done;
  std::string message;  // for failed and refused: the line a batch command prints after "PROGRAM: "
  // Named documents in a fixed order: for kadris "json", "text", "summary.csv",
  // "null.csv", "paths.csv", "svg", "view"; for veltor "json", "text", "csv",
  // "svg"; for a matrix check "matrix".
  std::vector<std::pair<std::string, std::string>> documents;
};

// The settings as typed on the page, read with the batch commands' rules
// for their options, so that a refusal says what was expected; each message
// names the setting by its label on the page.
struct KadrisSettings {
  std::string iterations = "1000";
  std::string seed = "-1";
  std::string max_paths = "100000";
};

struct VeltorSettings {
  std::string species;
  std::string iterations;
  std::string theta;
  std::string seed = "-1";
};

// Reads the matrix file's bytes as kadris-batch reads them; the document
// "matrix" gives the species count, the names, whether the file named them,
// and the cells row by row, as JSON.
RunOutputs check_matrix(std::string_view bytes, std::string_view source);

// kadris-batch on the matrix file's bytes, named `source` in messages and
// in the JSON document and the picture.
RunOutputs run_kadris(std::string_view bytes, std::string_view source, const KadrisSettings& settings,
                      const core::RunControl& control);

// veltor-batch with the species, iterations, THETA and seed given.
RunOutputs run_veltor(const VeltorSettings& settings, const core::RunControl& control);

}  // namespace web
