// A whole run as one JSON document: what went in (the matrix and its species
// names, the form read and its census of pairs, or N and THETA; the
// iterations, seed and version, not the thread count, which changes nothing
// of the results) and every
// table, each an array of rows under the column names of the CSV tables.
// Reals are written so that they read back as the same double (a
// single-precision probability as its exact double value), counts of any
// size as numbers. The documents are written as they are made (see
// JsonWriter), so that the longest costs no more memory than a row.
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/json_writer.h"
#include "formats/matrix_reader.h"
#include "formats/output_stream.h"
#include "core/loop_analysis.h"
#include "core/path_analysis.h"

namespace formats {

// The kadris document through `json`, its "paths" the elements that
// `paths` writes (see write_path_row), followed by the members that `more`
// writes when given. `source` names the matrix file, `max_paths` is the
// limit the listing was made with.
void write_kadris_document(JsonWriter& json, const core::PathAnalysis& analysis, const MatrixInput& matrix,
                           std::string_view source, std::size_t max_paths,
                           const std::function<void(JsonWriter&)>& paths,
                           const std::function<void(JsonWriter&)>& more = {});

// One row of "paths": PATH (its number), LENGTH and SPECIES, an array of
// names in dominance order (the CSV joins them into one field), the names
// given as JsonWriter::quoted made them.
void write_path_row(JsonWriter& json, uint64_t number, std::span<const int32_t> path,
                    const std::vector<std::string>& quoted_names);

// The document of an analysis that holds its listed paths.
std::string kadris_json(const core::PathAnalysis& analysis, const MatrixInput& matrix, std::string_view source,
                        std::size_t max_paths);

// The veltor document, written to `out` row by row. The rows of
// "distribution" are those of the CSV table, every number of loops of the
// result file.
void write_veltor_json(OutputStream& out, const core::LoopDistribution& distribution);
std::string veltor_json(const core::LoopDistribution& distribution);

}  // namespace formats
