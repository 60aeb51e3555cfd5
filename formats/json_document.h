// A whole run as one JSON document: what went in (the matrix and its species
// names, or N and THETA; the iterations, seed, threads and version) and every
// table, each an array of rows under the column names of the CSV tables.
// Reals are written so that they read back as the same double (a
// single-precision probability as its exact double value).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "formats/matrix_reader.h"
#include "core/loop_analysis.h"
#include "core/path_analysis.h"

namespace formats {

// `source` names the matrix file, `max_paths` is the limit the listing was
// made with. The rows of "paths" give SPECIES as an array of names in
// dominance order (the CSV joins them into one field).
std::string kadris_json(const core::PathAnalysis& analysis, const MatrixInput& matrix, std::string_view source,
                        std::size_t max_paths);

// The rows of "distribution" are those of the CSV table, every number of
// loops of the result file.
std::string veltor_json(const core::LoopDistribution& distribution);

}  // namespace formats
