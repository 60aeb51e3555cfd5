// The tables of a run as CSV that R's read.csv and pandas' read_csv take as
// they are: one header line of column names, one observation a line (LF line
// ends), real numbers with 17 significant digits, so that every double (and
// every single-precision probability, widened exactly) reads back as the
// value computed, and text in quotes where it needs them.
#pragma once

#include <cstdint>
#include <span>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/matrix_reader.h"
#include "core/loop_analysis.h"
#include "core/path_analysis.h"

namespace formats {

// A real value with 17 significant digits ("0.83333333333333337", "78").
std::string csv_number(double value);

// The field as written: in double quotes, with quotes doubled, when it holds a
// comma, a quote, or blanks at either end; control characters and bytes that
// are not UTF-8 escaped (see printable_text).
std::string csv_field(std::string_view text);

// The species of a path in dominance order, joined by " > ".
std::string joined_species(std::span<const int32_t> path, const std::vector<std::string>& names);

// L,T,THETA,M,MEAN,EXACT_MEAN,P_AT_LEAST_M,N_AT_LEAST_M,P_VALUE,P_GLOBAL,N,
// FILL,FORM,CONTESTS,TIED_PAIRS,UNKNOWN_PAIRS,ITERATIONS,SEED,GENERATOR,NULL:
// one row per path length, each standing alone with the run and the
// observations it comes from (FORM the form read: matrix, counts or edges;
// P_GLOBAL, one value per matrix, on every row).
std::string kadris_summary_csv(const core::PathAnalysis& analysis, const MatrixInput& matrix);

// N,FORM,CONTESTS,TIED_PAIRS,UNKNOWN_PAIRS,FILL,MIN_P_VALUE,MIN_P_VALUE_L,
// P_GLOBAL,ITERATIONS,SEED,GENERATOR,NULL: one row for the group, the
// smallest P_VALUE of its path lengths, the shortest length that has it, and
// the one p-value over all lengths.
std::string kadris_groups_csv(const core::PathAnalysis& analysis, const MatrixInput& matrix);

// SEED,GENERATOR,NULL: the fields that close every row of the tables of the
// random matrices.
std::string sampling_fields(const core::Sampling& sampling);

// The line that opens a text result of any other generator or null model
// than the dialogues' own (classic, cells), naming them, the seed and, when
// not negative, P_GLOBAL, then an empty line; for classic cells nothing, so
// that the text is the dialogue's result file byte for byte.
std::string sampling_header(const core::Sampling& sampling, double p_global = -1);

// L,PATHS,MATRICES,PROBABILITY,SEED,GENERATOR,NULL: the null distribution, every count of paths
// that occurred in a random matrix (0 included), PROBABILITY =
// core::share_of_iterations(MATRICES, iterations).
std::string kadris_null_csv(const core::PathAnalysis& analysis);

// PATH,LENGTH,SPECIES,LISTING_COMPLETE: the listed paths, numbered from 1 in
// the order found; LISTING_COMPLETE is TRUE on every row when every path
// found is listed, FALSE on every row when the listing stopped early.
std::string kadris_paths_csv(const core::PathAnalysis& analysis, const std::vector<std::string>& names);

// One row of the veltor result file: of the loops of length `length`, the
// matrices that held exactly `loops` of them among the `count` possible.
struct LoopRow {
  int32_t length = 0;
  int64_t loops = 0;
  core::ExactCount count = 0;
  int64_t matrices = 0;
  float probability = 0;  // core::loop_probability, as the result file prints it
};

// The rows of the result file, in its order: for every loop length, every
// number of loops from 0 to the count possible, also those that never
// occurred; for more than 13 species, up to the largest number that occurred.
// Shared by the CSV and JSON documents and the picture.
std::vector<LoopRow> loop_rows(const core::LoopDistribution& distribution);
// The same rows one by one, none held: there may be millions.
void for_each_loop_row(const core::LoopDistribution& distribution, const std::function<void(const LoopRow&)>& visit);

// THETA,L,LOOPS,COUNT,MATRICES,PROBABILITY,N,ITERATIONS,SEED,GENERATOR,NULL:
// the rows of loop_rows, each with the run it comes from. THETA is the
// shortest decimal that reads back as the single-precision probability drawn
// with ("0.1").
std::string veltor_csv(const core::LoopDistribution& distribution);

}  // namespace formats
