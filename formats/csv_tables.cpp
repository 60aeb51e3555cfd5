// Writing the CSV tables of kadris-batch and veltor-batch.
#include "formats/csv_tables.h"

#include <fmt/format.h>

#include "formats/count_format.h"
#include "formats/observed_input.h"
#include "formats/text_escape.h"

namespace formats {

// Turns finished analyses into CSV text, each table built as one string with its header line
// first. Computed real values go through csv_number, whose 17 significant digits let a double be
// read back unchanged. Columns that hold for the whole run are formatted once, before the row
// loop, and repeated on each row. The loop table draws its rows from for_each_loop_row, which also
// supplies the counts that no matrix held.
std::string csv_number(double value) { return fmt::format("{:.17g}", value); }

// Quotes a field only when it holds a comma, quote or line end, or starts or ends with a space;
// a"b becomes "a""b". The test runs on the printable form, since that is what gets written. An
// empty field stays unquoted.
std::string csv_field(std::string_view raw) {
  const std::string text = printable_text(raw);
  const bool plain = text.find_first_of(",\"\r\n") == std::string_view::npos &&
                     (text.empty() || (text.front() != ' ' && text.back() != ' '));
  if (plain) return std::string(text);
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

// Fills three columns, in the order SEED,GENERATOR,NULL; the headers that end in these names
// depend on that order.
std::string sampling_fields(const core::Sampling& sampling) {
  return fmt::format("{},{},{}", sampling.seed_text(), core::generator_name(sampling.generator),
                     core::null_model_name(sampling.null));
}

// Returns nothing for the classic generator with the cells model, so such a result file gets no
// extra line. A negative p_global leaves the P_GLOBAL part out.
std::string sampling_header(const core::Sampling& sampling, double p_global) {
  if (sampling.generator == core::Generator::classic && sampling.null == core::NullModel::cells) return "";
  std::string line = fmt::format("Random matrices: generator {}, null model {}, seed {}",
                                 core::generator_name(sampling.generator), core::null_model_name(sampling.null),
                                 sampling.seed_text());
  if (p_global >= 0) line += fmt::format("; P_GLOBAL {}", csv_number(p_global));
  // The line ends of the result file that follows.
  return line + "\r\n\r\n";
}

// Species are numbered from 1 and names from 0, hence the shift: path 3, 1 with names A, B, C
// gives "C > A". A species without a name makes at() throw std::out_of_range.
std::string joined_species(std::span<const int32_t> path, const std::vector<std::string>& names) {
  std::string joined;
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (i > 0) joined += " > ";
    joined += names.at(static_cast<std::size_t>(path[i] - 1));
  }
  return joined;
}

namespace {

// FORM,CONTESTS,TIED_PAIRS,UNKNOWN_PAIRS of a row.
std::string observation_fields(const MatrixInput& matrix) {
  const core::PairCensus census = observed_census(matrix);
  return fmt::format("{},{},{},{}", form_name(matrix.form), census.contests, census.tied_pairs, census.unknown_pairs);
}

}  // namespace

std::string kadris_summary_csv(const core::PathAnalysis& analysis, const MatrixInput& matrix) {
  std::string csv =
      "L,T,THETA,M,MEAN,EXACT_MEAN,P_AT_LEAST_M,N_AT_LEAST_M,P_VALUE,P_GLOBAL,N,FILL,FORM,CONTESTS,TIED_PAIRS,"
      "UNKNOWN_PAIRS,ITERATIONS,SEED,GENERATOR,NULL\n";
  // This string spans four columns and the sampling string three, so the fifteen placeholders of a
  // row fill the header's twenty columns.
  const std::string observations = observation_fields(matrix);
  const std::string sampling = sampling_fields(analysis.sampling);
  for (const core::PathLength& l : analysis.lengths) {
    // T and M as exact integers: C(256, 128) has 76 digits. Up to 2^53 they
    // are the digits the double T has always been written with.
    csv += fmt::format("{},{},{},{},{},{},{},{},{},{},{},{},{},{},{}\n", l.length, l.possible, csv_number(l.theta),
                       l.observed, csv_number(l.mean), csv_number(l.exact_mean), csv_number(l.at_least_observed),
                       l.reaching_observed, csv_number(l.p_value), csv_number(analysis.p_global), analysis.species,
                       csv_number(analysis.fill), observations, analysis.iterations, sampling);
  }
  return csv;
}

std::string kadris_groups_csv(const core::PathAnalysis& analysis, const MatrixInput& matrix) {
  const core::PathLength* smallest = nullptr;
  for (const core::PathLength& l : analysis.lengths) {
    // The strict comparison keeps the earliest length on a tie: p-values 0.04, 0.01, 0.01 for L =
    // 1, 2, 3 report L = 2.
    if (smallest == nullptr || l.p_value < smallest->p_value) smallest = &l;
  }
  // Every group of two or more species has paths of length 1 to test.
  return fmt::format(
      "N,FORM,CONTESTS,TIED_PAIRS,UNKNOWN_PAIRS,FILL,MIN_P_VALUE,MIN_P_VALUE_L,P_GLOBAL,ITERATIONS,SEED,GENERATOR,NULL\n"
      "{},{},{},{},{},{},{},{}\n",
      analysis.species, observation_fields(matrix), csv_number(analysis.fill),
      smallest != nullptr ? csv_number(smallest->p_value) : std::string("NA"),
      smallest != nullptr ? std::to_string(smallest->length) : std::string("NA"), csv_number(analysis.p_global),
      analysis.iterations, sampling_fields(analysis.sampling));
}

std::string kadris_null_csv(const core::PathAnalysis& analysis) {
  std::string csv = "L,PATHS,MATRICES,PROBABILITY,SEED,GENERATOR,NULL\n";
  const std::string run = sampling_fields(analysis.sampling);
  for (const core::PathLength& l : analysis.lengths) {
    // Only counts present in the distribution get a row, so gaps between PATHS values mean no
    // matrix held that count.
    for (const core::Occurrence& o : l.null) {
      csv += fmt::format("{},{},{},{},{}\n", l.length, o.count, o.matrices,
                         csv_number(core::share_of_iterations(o.matrices, analysis.iterations)), run);
    }
  }
  return csv;
}

std::string kadris_paths_csv(const core::PathAnalysis& analysis, const std::vector<std::string>& names) {
  std::string csv = "PATH,LENGTH,SPECIES,LISTING_COMPLETE\n";
  // Repeated on each row; a listing without paths has only the header and so cannot show it.
  const char* complete = analysis.listing_complete ? "TRUE" : "FALSE";
  for (std::size_t i = 0; i < analysis.paths.size(); ++i) {
    const std::vector<int32_t>& path = analysis.paths[i];
    // PATH numbers start at 1, and a path of four species has length 3. The subtraction is
    // unsigned, so a path must hold at least one species.
    csv += fmt::format("{},{},{},{}\n", i + 1, path.size() - 1, csv_field(joined_species(path, names)), complete);
  }
  return csv;
}

// Holds all rows in memory at once; for_each_loop_row hands them over one at a time instead.
std::vector<LoopRow> loop_rows(const core::LoopDistribution& distribution) {
  std::vector<LoopRow> rows;
  for_each_loop_row(distribution, [&rows](const LoopRow& row) { rows.push_back(row); });
  return rows;
}

// Walks the counts from 0 up and merges in the sparse occurrences, giving 0 matrices to counts
// that did not occur. With 4 possible loops, 90 matrices without any and 10 holding two, the rows
// are 90, 0, 10, 0, 0; a community above the dialogue's size would stop after the third.
void for_each_loop_row(const core::LoopDistribution& distribution, const std::function<void(const LoopRow&)>& visit) {
  for (const core::LoopLength& l : distribution.lengths) {
    // The occurrences come in increasing order of their counts, as the rows.
    // A community larger than the dialogue takes stops at the largest count
    // that occurred, as its result file does: C(32, 16) rows would follow.
    auto next = l.with_loops.begin();
    const bool wide = distribution.species > core::kDialogueMostSpecies;
    // The cast to 64 bits is reached only for communities of the dialogue's size. In a larger one
    // without any loops, last is 0 and the single row for zero loops remains.
    const int64_t last = !wide                 ? static_cast<int64_t>(l.possible)
                         : l.with_loops.empty() ? 0
                                                : l.with_loops.back().count;
    for (int64_t loops = 0; loops <= last; ++loops) {
      int64_t matrices = 0;
      if (loops == 0) {
        matrices = l.without_loops;
      } else if (next != l.with_loops.end() && next->count == loops) {
        // The iterator moves on only at a match, so an occurrence out of order or with count 0
        // would block those after it.
        matrices = (next++)->matrices;
      }
      visit({l.length, loops, l.possible, matrices,
             core::loop_probability(matrices, distribution.iterations, 0, l.length, static_cast<int32_t>(loops))});
    }
  }
}

std::string veltor_csv(const core::LoopDistribution& distribution) {
  std::string csv = "THETA,L,LOOPS,COUNT,MATRICES,PROBABILITY,N,ITERATIONS,SEED,GENERATOR,NULL\n";
  // Formatted with "{}", which gives the shortest digits that read back as the same value, not the
  // 17 of csv_number.
  const std::string theta = fmt::format("{}", distribution.theta);
  const std::string sampling = sampling_fields(distribution.sampling);
  for (const LoopRow& r : loop_rows(distribution)) {
    csv += fmt::format("{},{},{},{},{},{},{},{},{}\n", theta, r.length, r.loops, r.count, r.matrices,
                       csv_number(static_cast<double>(r.probability)), distribution.species, distribution.iterations,
                       sampling);
  }
  return csv;
}

}  // namespace formats
