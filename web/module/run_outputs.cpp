// The runs of the page over the readers, fill check, listings, tables, JSON
// document, picture and result-file text of formats/, as the batch commands
// use them.
#include "web/module/run_outputs.h"

#include <fmt/format.h>

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <new>
#include <optional>
#include <nlohmann/json.hpp>

#include "formats/output_stream.h"
#include "formats/csv_tables.h"
#include "formats/file_column_stream.h"
#include "formats/usage_error.h"
#include "formats/fill_check.h"
#include "formats/index_tables.h"
#include "formats/json_document.h"
#include "formats/listing_stream.h"
#include "formats/matrix_reader.h"
#include "formats/number_options.h"
#include "formats/observed_input.h"
#include "formats/plot_options.h"
#include "formats/output_format.h"
#include "formats/svg_plot.h"
#include "core/arithmetic_fault.h"
#include "core/competition_table.h"
#include "core/dominance_indices.h"
#include "core/loop_analysis.h"
#include "core/path_analysis.h"
#include "veltor/result_report.h"

namespace web {

namespace {

// The fewest paths kadris-batch lists, other than none: every path of a
// matrix of up to 13 species, so that only larger communities can have a
// listing cut short.
constexpr int64_t kFewestListedPaths = 8178;

// A document collected in memory from the batch commands' writers.
class Collected : public formats::OutputStream {
 public:
  void write(std::string_view bytes) override { text.append(bytes); }
  std::string text;
};

template <class Write>
std::string collected(Write&& write) {
  Collected out;
  write(out);
  return std::move(out.text);
}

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
  } catch (const formats::UsageError& e) {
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

// The observed matrix as kadris-batch reads a file with --input and --rule,
// its fill checked: a text that does not read is refused with
// "SOURCE:LINE:COLUMN: MESSAGE"; the fill's warning, and how a contest
// list's first line was taken, go to `notices`.
formats::MatrixInput matrix_of(std::string_view bytes, std::string_view source, const Observations& observations,
                             std::string& notices) {
  formats::MatrixInput matrix;
  try {
    matrix = formats::read_observed(bytes, formats::input_form_named(observations.form),
                                  formats::dominance_rule_named(observations.rule));
  } catch (const formats::MatrixError& error) {
    throw formats::UsageError(formats::describe(error, source));
  }
  if (!matrix.note.empty()) notices += std::string(source) + ": " + matrix.note + "\n";
  if (const auto warning = formats::check_fill(matrix.table, source)) notices += *warning + "\n";
  return matrix;
}

int32_t whole_number(const std::string& text, int64_t lowest, int64_t highest, std::string_view label) {
  return static_cast<int32_t>(formats::read_whole_number(text, lowest, highest, label));
}

formats::PlotOptions picture_options(const PictureSettings& settings) {
  formats::PlotOptions options;
  if (settings.titled) options.title = settings.title;
  if (!settings.max_length.empty()) {
    options.max_length = whole_number(settings.max_length, 1, core::kMostSpecies - 1, "Lengths drawn up to");
  }
  options.all_panels = settings.all_panels;
  return options;
}

// The generator and seed of the settings (see KadrisSettings).
core::Sampling sampling_of(const std::string& generator, const std::string& seed) {
  core::Sampling sampling;
  if (!generator.empty()) {
    const auto named = core::generator_named(generator);
    if (!named) throw formats::UsageError(fmt::format("Generator: expected philox or classic, found \"{}\"", generator));
    sampling.generator = *named;
  }
  if (sampling.generator == core::Generator::classic) {
    if (!seed.empty()) sampling.classic_seed = whole_number(seed, INT32_MIN, INT32_MAX, "Seed");
  } else if (!seed.empty()) {
    sampling.counter_seed = formats::read_unsigned_number(seed, "Seed", " with the generator philox");
  }
  return sampling;
}

// The index settings read with kadris-batch's rules; the seed of the run
// goes to the counter-based generator as the batch command's --seed does.
core::IndexSettings index_settings(const IndexSettings& settings, int32_t path_iterations, uint64_t seed) {
  core::IndexSettings s;
  s.iterations =
      settings.iterations.empty() ? path_iterations : whole_number(settings.iterations, 1, INT32_MAX, "Index iterations");
  s.seed = seed;
  const auto method = core::score_method_named(settings.scores);
  if (!method) {
    throw formats::UsageError(fmt::format("Dominance scores: expected pij or dij, found \"{}\"", settings.scores));
  }
  s.method = *method;
  return s;
}

// The page stops a run by ending its worker, so no listing is ever asked
// to stop.
const std::atomic<bool> kNeverCancelled{false};

}  // namespace

RunOutputs check_matrix(std::string_view bytes, std::string_view source, const Observations& observations) {
  return guarded([&] {
    std::string notices;
    const formats::MatrixInput matrix = matrix_of(bytes, source, observations, notices);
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
    outputs.documents.emplace_back("notices", notices);
    return outputs;
  });
}

RunOutputs run_kadris(std::string_view bytes, std::string_view source, const KadrisSettings& settings,
                      const core::RunControl& control) {
  return guarded([&] {
    const int32_t iterations = whole_number(settings.iterations, 1, INT32_MAX, "Iterations");
    core::Sampling sampling = sampling_of(settings.generator, settings.seed);
    std::optional<core::NullModel> null;
    if (!settings.null.empty()) {
      null = core::null_model_named(settings.null);
      if (!null) {
        throw formats::UsageError(fmt::format("Null model: expected cells or dyads, found \"{}\"", settings.null));
      }
    }
    const auto max_paths = static_cast<std::size_t>(formats::read_zero_or_whole_number(
        settings.max_paths, kFewestListedPaths, INT64_MAX, "Paths listed at most", "no listing"));
    const formats::PlotOptions picture = picture_options(settings.picture);
    // The index tests take the philox seed, or the classic one widened as a
    // 64-bit two's complement, as the batch command does.
    const uint64_t index_seed = sampling.generator == core::Generator::philox
                                    ? sampling.counter_seed
                                    : static_cast<uint64_t>(static_cast<int64_t>(sampling.classic_seed));
    const core::IndexSettings index_run = index_settings(settings.indices, iterations, index_seed);
    std::string notices;
    const formats::MatrixInput matrix = matrix_of(bytes, source, settings.observations, notices);

    // The analysis holds the counts; each document that lists the paths
    // finds them anew, as the batch command writes it.
    // The longest length drawn is also the longest counted, as in the batch command.
    const int32_t longest = picture.max_length.value_or(core::kEveryLength);
    sampling.null = null                                      ? *null
                    : matrix.form == formats::InputForm::matrix ? core::NullModel::cells
                                                                : core::NullModel::dyads;
    core::PathAnalysis analysis = core::analyse_paths(matrix.table, iterations, sampling, control, 0, longest);
    const formats::Listing listing{&matrix.table, max_paths, &kNeverCancelled, longest};
    analysis.listing_complete = listing.complete(analysis.paths_found);
    for (const std::string& line : formats::listing_notices(formats::Format::text, analysis, matrix.names, listing)) {
      notices += line + "\n";
    }
    std::optional<core::IndexAnalysis> indices;
    if (settings.indices.wanted) indices = core::analyse_indices(matrix.wins, index_run, control);
    std::function<void(formats::JsonWriter&)> index_members;
    if (indices) index_members = [&](formats::JsonWriter& json) { formats::write_index_members(json, *indices, matrix.names); };
    RunOutputs outputs;
    outputs.documents.emplace_back("json", collected([&](auto& out) {
                                     formats::write_kadris_json(out, analysis, matrix, source, listing, index_members);
                                   }));
    outputs.documents.emplace_back("text", collected([&](auto& out) {
                                     out.write(formats::sampling_header(analysis.sampling, analysis.p_global));
                                     formats::write_result_text(out, analysis, listing);
                                     if (indices) out.write(formats::indices_text(*indices, matrix.names));
                                   }));
    // The tables begin with FILE, as the batch command writes them.
    const auto table = [&source](auto&& write) {
      return collected([&](formats::OutputStream& out) {
        formats::FileColumnStream with_file(out, source, true);
        write(with_file);
      });
    };
    outputs.documents.emplace_back(
        "summary.csv", table([&](auto& out) { out.write(formats::kadris_summary_csv(analysis, matrix)); }));
    outputs.documents.emplace_back("null.csv", table([&](auto& out) { out.write(formats::kadris_null_csv(analysis)); }));
    outputs.documents.emplace_back(
        "paths.csv", table([&](auto& out) { formats::write_paths_csv(out, analysis, matrix.names, listing); }));
    if (indices) {
      outputs.documents.emplace_back("indices.csv", table([&](auto& out) { out.write(formats::indices_csv(*indices)); }));
      outputs.documents.emplace_back(
          "scores.csv", table([&](auto& out) { out.write(formats::scores_csv(*indices, matrix.names)); }));
    }
    outputs.documents.emplace_back("svg", formats::kadris_plot(analysis, source, picture, matrix.form));
    outputs.documents.emplace_back("notices", notices);
    return outputs;
  });
}

RunOutputs run_veltor(const VeltorSettings& settings, const core::RunControl& control) {
  return guarded([&] {
    const int32_t species = whole_number(settings.species, core::kFewestSpecies, core::kMostSpecies, "Species");
    const int32_t iterations = whole_number(settings.iterations, 1, INT32_MAX, "Iterations");
    const float theta = formats::read_theta(settings.theta, "THETA");
    const core::Sampling sampling = sampling_of(settings.generator, settings.seed);
    const formats::PlotOptions picture = picture_options(settings.picture);
    const core::LoopDistribution distribution = core::simulate_loops(
        species, iterations, theta, sampling, control, picture.max_length.value_or(core::kEveryLength));
    RunOutputs outputs;
    outputs.documents.emplace_back("json", formats::veltor_json(distribution));
    outputs.documents.emplace_back(
        "text", formats::sampling_header(distribution.sampling) + veltor::result_file_text(distribution));
    outputs.documents.emplace_back("csv", formats::veltor_csv(distribution));
    outputs.documents.emplace_back("svg", formats::veltor_plot(distribution, picture));
    return outputs;
  });
}

}  // namespace web
