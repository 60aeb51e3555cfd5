// Writing the JSON documents of kadris-batch and veltor-batch.
#include "formats/json_document.h"

#include <cstdint>
#include <string_view>

#include "formats/csv_tables.h"
#include "formats/observed_input.h"
#include "formats/version.h"

namespace formats {

namespace {

// The seed in use: 64-bit unsigned for philox, 32-bit signed for classic.
void write_sampling(JsonWriter& json, const core::Sampling& sampling) {
  // The members join whatever object the caller has open: the end of "input" for both documents,
  // after "iterations" in write_input and after "theta" in write_veltor_json.
  json.key("seed");
  if (sampling.generator == core::Generator::philox) {
    json.value(sampling.counter_seed);
  } else {
    json.value(sampling.classic_seed);
  }
  json.key("generator").value(core::generator_name(sampling.generator));
  json.key("null").value(core::null_model_name(sampling.null));
}

// Writes the one member "input", so the caller must have an object open. The species count, fill
// and iterations come from `analysis`, the names and cells from `matrix`; the two must therefore
// belong to the same run.
void write_input(JsonWriter& json, const core::PathAnalysis& analysis, const MatrixInput& matrix,
                 std::string_view source) {
  json.key("input").begin_object();
  json.key("source").value(source);
  json.key("species").value(analysis.species);
  json.key("names").begin_array();
  for (const std::string& name : matrix.names) json.value(name);
  json.end_array();
  json.key("names_from_file").value(matrix.named);
  json.key("form").value(form_name(matrix.form));
  // The key is written before the branch, and each branch supplies exactly one value. A key left
  // without a value would make the next key() throw std::logic_error.
  json.key("rule");
  if (matrix.rule) {
    json.value(rule_name(*matrix.rule));
  } else {
    json.null();
  }
  const core::PairCensus census = observed_census(matrix);
  json.key("contests").value(census.contests);
  json.key("tied_pairs").value(census.tied_pairs);
  json.key("unknown_pairs").value(census.unknown_pairs);
  json.key("matrix").begin_array();
  // Species are numbered from 1 in the table, in rows and columns alike. A table of 0 species
  // gives an empty array.
  for (int32_t i = 1; i <= matrix.table.species(); ++i) {
    json.begin_array();
    for (int32_t j = 1; j <= matrix.table.species(); ++j) json.value(matrix.table(i, j));
    json.end_array();
  }
  json.end_array();
  json.key("fill").value(analysis.fill);
  json.key("iterations").value(analysis.iterations);
  write_sampling(json, analysis.sampling);
  json.end_object();
}

// Goes over the lengths twice because the tables differ in grain: "summary" has one row per
// length, "null" one row per occurrence within a length. A length with three occurrences gives one
// summary row and three null rows, each repeating L so that the rows can be matched.
void write_tables(JsonWriter& json, const core::PathAnalysis& analysis) {
  json.key("summary").begin_array();
  for (const core::PathLength& l : analysis.lengths) {
    json.begin_object();
    json.key("L").value(l.length);
    json.key("T").value(l.possible);
    json.key("THETA").value(l.theta);
    json.key("M").value(l.observed);
    json.key("MEAN").value(l.mean);
    json.key("P_AT_LEAST_M").value(l.at_least_observed);
    json.key("N_AT_LEAST_M").value(l.reaching_observed);
    json.key("P_VALUE").value(l.p_value);
    json.key("EXACT_MEAN").value(l.exact_mean);
    json.end_object();
  }
  json.end_array();
  json.key("null").begin_array();
  for (const core::PathLength& l : analysis.lengths) {
    for (const core::Occurrence& o : l.null) {
      json.begin_object();
      json.key("L").value(l.length);
      json.key("PATHS").value(o.count);
      json.key("MATRICES").value(o.matrices);
      json.key("PROBABILITY").value(core::share_of_iterations(o.matrices, analysis.iterations));
      json.end_object();
    }
  }
  json.end_array();
}

}  // namespace

// The path must hold at least one species, since LENGTH is size() - 1 in unsigned arithmetic. With
// the path 3, 1, 4 the row has LENGTH 2 and the names at positions 2, 0 and 3 of `quoted_names`.
void write_path_row(JsonWriter& json, uint64_t number, std::span<const int32_t> path,
                    const std::vector<std::string>& quoted_names) {
  json.begin_object();
  json.key("PATH").value(number);
  json.key("LENGTH").value(static_cast<uint64_t>(path.size() - 1));
  json.key("SPECIES").begin_array();
  // Species numbers start at 1 and the vector at 0. at() throws std::out_of_range for a species
  // without a name. The names are already escaped, so they must go through quoted_value(); value()
  // would quote them a second time.
  for (const int32_t s : path) json.quoted_value(quoted_names.at(static_cast<std::size_t>(s - 1)));
  json.end_array();
  json.end_object();
}

// The order of the calls is the order of the members. `paths` runs while the array is open and may
// write elements only; `more` runs in the top object and must write keys with their values. Both
// have to close whatever they open. analysis.paths is not read here, which lets the same function
// serve an analysis that holds its paths and a listing that is streamed.
void write_kadris_document(JsonWriter& json, const core::PathAnalysis& analysis, const MatrixInput& matrix,
                           std::string_view source, std::size_t max_paths,
                           const std::function<void(JsonWriter&)>& paths,
                           const std::function<void(JsonWriter&)>& more) {
  json.begin_object();
  json.key("program").value("kadris-batch");
  json.key("version").value(version());
  write_input(json, analysis, matrix, source);
  json.key("paths_found").value(analysis.paths_found);
  // The smaller of the two numbers, worked out before any path is written: with a limit of 5, 12
  // paths found give 5 and 3 found give 3. The exact count is narrowed to 64 bits only in the
  // branch where it is known to be below `max_paths`.
  json.key("paths_listed")
      .value(analysis.paths_found < max_paths ? static_cast<uint64_t>(analysis.paths_found)
                                              : static_cast<uint64_t>(max_paths));
  json.key("max_paths").value(static_cast<uint64_t>(max_paths));
  json.key("listing_complete").value(analysis.listing_complete);
  json.key("p_global").value(analysis.p_global);
  write_tables(json, analysis);
  json.key("paths").begin_array();
  paths(json);
  json.end_array();
  // An empty std::function tests false; calling it would throw std::bad_function_call.
  if (more) more(json);
  json.end_object();
  json.finish();
}

std::string kadris_json(const core::PathAnalysis& analysis, const MatrixInput& matrix, std::string_view source,
                        std::size_t max_paths) {
  std::string text;
  // The sink holds a reference to `text`, so `text` is declared before the writer and outlives it.
  JsonWriter json([&text](std::string_view bytes) { text += bytes; });
  std::vector<std::string> quoted;
  for (const std::string& name : matrix.names) quoted.push_back(JsonWriter::quoted(name));
  write_kadris_document(json, analysis, matrix, source, max_paths, [&](JsonWriter& rows) {
    // The rows are those held in analysis.paths, while "paths_listed" is computed from
    // `max_paths`. The two agree only if the analysis was made with the same limit.
    for (std::size_t i = 0; i < analysis.paths.size(); ++i) write_path_row(rows, i + 1, analysis.paths[i], quoted);
  });
  return text;
}

void write_veltor_json(OutputStream& out, const core::LoopDistribution& distribution) {
  JsonWriter json([&out](std::string_view bytes) { out.write(bytes); });
  json.begin_object();
  json.key("program").value("veltor-batch");
  json.key("version").value(version());
  json.key("input").begin_object();
  json.key("species").value(distribution.species);
  json.key("iterations").value(distribution.iterations);
  json.key("theta").value(static_cast<double>(distribution.theta));
  write_sampling(json, distribution.sampling);
  json.end_object();
  json.key("distribution").begin_array();
  // Each row goes to `out` from within the callback, so no list of rows builds up here.
  for_each_loop_row(distribution, [&json](const LoopRow& r) {
    json.begin_object();
    json.key("L").value(r.length);
    json.key("LOOPS").value(r.loops);
    json.key("COUNT").value(r.count);
    json.key("MATRICES").value(r.matrices);
    // Widening a single-precision value to double is exact, so its stored value shows: the float
    // nearest 0.1 is written as 0.10000000149011612.
    json.key("PROBABILITY").value(static_cast<double>(r.probability));
    json.end_object();
  });
  json.end_array();
  json.end_object();
  json.finish();
}

std::string veltor_json(const core::LoopDistribution& distribution) {
  // An output stream that appends to a string, so that the text returned here has the same bytes
  // as the streamed document.
  struct Collected : OutputStream {
    std::string text;
    void write(std::string_view bytes) override { text += bytes; }
  } collected;
  write_veltor_json(collected, distribution);
  return collected.text;
}

}  // namespace formats
