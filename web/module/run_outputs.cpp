// The runs of the page over the batch commands' reader, tables, JSON
// document, picture and result-file text.
#include "web/module/run_outputs.h"

#include <fmt/format.h>

#include <cstdint>
#include <exception>
#include <new>
#include <nlohmann/json.hpp>

#include "batch/csv_tables.h"
#include "batch/failures.h"
#include "batch/json_document.h"
#include "batch/matrix_reader.h"
#include "batch/number_options.h"
#include "batch/svg_plot.h"
#include "core/arithmetic_fault.h"
#include "core/competition_table.h"
#include "core/loop_analysis.h"
#include "core/path_analysis.h"
#include "kadris/result_report.h"
#include "veltor/result_report.h"

namespace web {

namespace {

// The fewest paths kadris-batch lists: every path of a matrix of up to 13
// species, so that only larger communities can have a listing cut short.
constexpr int64_t kFewestListedPaths = 8178;

RunOutputs refusal(Outcome outcome, std::string message) {
  RunOutputs outputs;
  outputs.outcome = outcome;
  outputs.message = std::move(message);
  return outputs;
}

// Runs `body` and turns what it throws into the outcome and message a batch
// command would end with.
template <class Body>
RunOutputs guarded(Body&& body) {
  try {
    return body();
  } catch (const batch::UsageError& e) {
    return refusal(Outcome::refused, e.what());
  } catch (const core::Cancelled&) {
    return refusal(Outcome::cancelled, "interrupted; nothing was written");
  } catch (const core::ArithmeticFault& e) {
    return refusal(Outcome::failed, fmt::format("the computation failed: {}", e.what()));
  } catch (const std::bad_alloc&) {
    return refusal(Outcome::failed, "out of memory");
  } catch (const std::exception& e) {
    return refusal(Outcome::failed, fmt::format("failed: {}", e.what()));
  }
}

// The matrix as kadris-batch reads it; a text that does not read is refused
// with "SOURCE:LINE:COLUMN: MESSAGE".
batch::MatrixInput matrix_of(std::string_view bytes, std::string_view source) {
  try {
    return batch::read_matrix(bytes);
  } catch (const batch::MatrixError& error) {
    throw batch::UsageError(batch::describe(error, source));
  }
}

int32_t whole_number(const std::string& text, int64_t lowest, int64_t highest, std::string_view label) {
  return static_cast<int32_t>(batch::read_whole_number(text, lowest, highest, label));
}

// What the page shows beside the batch JSON document: the count of random
// matrices that reached M and the p-value it gives, per path length.
std::string page_view(const core::PathAnalysis& analysis) {
  nlohmann::ordered_json lengths = nlohmann::ordered_json::array();
  for (const core::PathLength& l : analysis.lengths) {
    lengths.push_back({{"L", l.length}, {"N_AT_LEAST_M", l.reaching_observed}, {"P_VALUE", l.p_value}});
  }
  return nlohmann::ordered_json{{"lengths", std::move(lengths)}}.dump() + "\n";
}

}  // namespace

RunOutputs check_matrix(std::string_view bytes, std::string_view source) {
  return guarded([&] {
    const batch::MatrixInput matrix = matrix_of(bytes, source);
    nlohmann::ordered_json cells = nlohmann::ordered_json::array();
    for (int32_t i = 1; i <= matrix.table.species(); ++i) {
      nlohmann::ordered_json row = nlohmann::ordered_json::array();
      for (int32_t j = 1; j <= matrix.table.species(); ++j) row.push_back(matrix.table(i, j));
      cells.push_back(std::move(row));
    }
    const nlohmann::ordered_json document = {{"species", matrix.table.species()},
                                             {"names", matrix.names},
                                             {"names_from_file", matrix.named},
                                             {"matrix", std::move(cells)}};
    RunOutputs outputs;
    outputs.documents.emplace_back("matrix", document.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    return outputs;
  });
}

RunOutputs run_kadris(std::string_view bytes, std::string_view source, const KadrisSettings& settings,
                      const core::RunControl& control) {
  return guarded([&] {
    const int32_t iterations = whole_number(settings.iterations, 1, INT32_MAX, "Iterations");
    const int32_t seed = whole_number(settings.seed, INT32_MIN, INT32_MAX, "Seed");
    const auto max_paths = static_cast<std::size_t>(
        batch::read_whole_number(settings.max_paths, kFewestListedPaths, INT64_MAX, "Paths listed at most"));
    const batch::MatrixInput matrix = matrix_of(bytes, source);
    const core::PathAnalysis analysis = core::analyse_paths(matrix.table, iterations, seed, control, max_paths);
    RunOutputs outputs;
    outputs.documents.emplace_back("json", batch::kadris_json(analysis, matrix, source, max_paths));
    outputs.documents.emplace_back("text", kadris::result_file_text(analysis));
    outputs.documents.emplace_back("summary.csv", batch::kadris_summary_csv(analysis));
    outputs.documents.emplace_back("null.csv", batch::kadris_null_csv(analysis));
    outputs.documents.emplace_back("paths.csv", batch::kadris_paths_csv(analysis, matrix.names));
    outputs.documents.emplace_back("svg", batch::kadris_plot(analysis, source));
    outputs.documents.emplace_back("view", page_view(analysis));
    return outputs;
  });
}

RunOutputs run_veltor(const VeltorSettings& settings, const core::RunControl& control) {
  return guarded([&] {
    const int32_t species = whole_number(settings.species, core::kFewestSpecies, core::kMostSpecies, "Species");
    const int32_t iterations = whole_number(settings.iterations, 1, INT32_MAX, "Iterations");
    const float theta = batch::read_theta(settings.theta, "THETA");
    const int32_t seed = whole_number(settings.seed, INT32_MIN, INT32_MAX, "Seed");
    const core::LoopDistribution distribution = core::simulate_loops(species, iterations, theta, seed, control);
    RunOutputs outputs;
    outputs.documents.emplace_back("json", batch::veltor_json(distribution));
    outputs.documents.emplace_back("text", veltor::result_file_text(distribution));
    outputs.documents.emplace_back("csv", batch::veltor_csv(distribution));
    outputs.documents.emplace_back("svg", batch::veltor_plot(distribution));
    return outputs;
  });
}

}  // namespace web
