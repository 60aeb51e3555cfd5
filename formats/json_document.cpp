// Building the JSON documents of kadris-batch and veltor-batch.
#include "formats/json_document.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "formats/csv_tables.h"
#include "formats/observed_input.h"
#include "formats/version.h"

namespace formats {

using json = nlohmann::ordered_json;

namespace {

// A count beyond 64 bits cannot be a number of the JSON library: it goes in
// as a string that begins with this tag, and the quoted tag and digits are
// turned into the bare digits once the document is written.
constexpr std::string_view kExactTag = "\u0001exact-count:";

json exact_number(const core::ExactCount& count) {
  if (count <= UINT64_MAX) return static_cast<uint64_t>(count);
  return std::string(kExactTag) + core::to_decimal(count);
}

json seed_value(const core::Sampling& sampling) {
  if (sampling.generator == core::Generator::philox) return sampling.counter_seed;
  return sampling.classic_seed;
}

// A file name from the command line need not be UTF-8; its stray bytes are
// shown as U+FFFD rather than failing the run.
std::string finished(const json& document) {
  std::string text = document.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
  // The tag as the library escapes it, within its quotes.
  const std::string quoted_tag = "\"\\u0001exact-count:";
  for (std::size_t at = text.find(quoted_tag); at != std::string::npos; at = text.find(quoted_tag, at)) {
    const std::size_t digits = at + quoted_tag.size();
    const std::size_t end = text.find('"', digits);
    text.replace(at, end + 1 - at, text.substr(digits, end - digits));
  }
  return text;
}

}  // namespace

std::string kadris_json(const core::PathAnalysis& analysis, const MatrixInput& matrix, std::string_view source,
                        std::size_t max_paths) {
  json cells = json::array();
  for (int32_t i = 1; i <= matrix.table.species(); ++i) {
    json row = json::array();
    for (int32_t j = 1; j <= matrix.table.species(); ++j) row.push_back(matrix.table(i, j));
    cells.push_back(std::move(row));
  }
  json summary = json::array();
  json null = json::array();
  for (const core::PathLength& l : analysis.lengths) {
    // Up to 32 species T stays the double it has always been written as.
    summary.push_back({{"L", l.length},
                       {"T", exact_number(l.possible)},
                       {"THETA", l.theta},
                       {"M", exact_number(l.observed)},
                       {"MEAN", l.mean},
                       {"P_AT_LEAST_M", l.at_least_observed},
                       {"N_AT_LEAST_M", l.reaching_observed},
                       {"P_VALUE", l.p_value},
                       {"EXACT_MEAN", l.exact_mean}});
    for (const core::Occurrence& o : l.null) {
      null.push_back({{"L", l.length},
                      {"PATHS", o.count},
                      {"MATRICES", o.matrices},
                      {"PROBABILITY", core::share_of_iterations(o.matrices, analysis.iterations)}});
    }
  }
  json paths = json::array();
  for (std::size_t i = 0; i < analysis.paths.size(); ++i) {
    json species = json::array();
    for (int32_t s : analysis.paths[i]) species.push_back(matrix.names.at(static_cast<std::size_t>(s - 1)));
    paths.push_back({{"PATH", i + 1}, {"LENGTH", analysis.paths[i].size() - 1}, {"SPECIES", std::move(species)}});
  }
  const json document = {
      {"program", "kadris-batch"},
      {"version", version()},
      {"input",
       {{"source", source},
        {"species", analysis.species},
        {"names", matrix.names},
        {"names_from_file", matrix.named},
        {"form", form_name(matrix.form)},
        {"rule", matrix.rule ? json(rule_name(*matrix.rule)) : json(nullptr)},
        {"matrix", std::move(cells)},
        {"fill", analysis.fill},
        {"iterations", analysis.iterations},
        {"seed", seed_value(analysis.sampling)},
        {"generator", core::generator_name(analysis.sampling.generator)},
        {"null", core::null_model_name(analysis.sampling.null)},
        {"threads", analysis.threads}}},
      {"paths_found", exact_number(analysis.paths_found)},
      {"paths_listed", analysis.paths_found < max_paths ? static_cast<uint64_t>(analysis.paths_found) : max_paths},
      {"max_paths", max_paths},
      {"listing_complete", analysis.listing_complete},
      {"p_global", analysis.p_global},
      {"summary", std::move(summary)},
      {"null", std::move(null)},
      {"paths", std::move(paths)},
  };
  return finished(document);
}

std::string veltor_json(const core::LoopDistribution& distribution) {
  json table = json::array();
  for (const LoopRow& r : loop_rows(distribution)) {
    table.push_back({{"L", r.length},
                     {"LOOPS", r.loops},
                     {"COUNT", exact_number(r.count)},
                     {"MATRICES", r.matrices},
                     {"PROBABILITY", static_cast<double>(r.probability)}});
  }
  const json document = {
      {"program", "veltor-batch"},
      {"version", version()},
      {"input",
       {{"species", distribution.species},
        {"iterations", distribution.iterations},
        {"theta", static_cast<double>(distribution.theta)},
        {"seed", seed_value(distribution.sampling)},
        {"generator", core::generator_name(distribution.sampling.generator)},
        {"null", core::null_model_name(distribution.sampling.null)},
        {"threads", distribution.threads}}},
      {"distribution", std::move(table)},
  };
  return finished(document);
}

}  // namespace formats
