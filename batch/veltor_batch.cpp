// veltor-batch: the simulation of veltor from the command line. Draws random
// competition matrices of N species whose cells are 1 with probability
// THETA, counts their loops of every length and writes the dialogue's result
// file, a CSV table or a JSON document, and optionally a picture of the
// distributions.
#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <cstdint>
#include <string>
#include <vector>

#include "formats/csv_tables.h"
#include "batch/failures.h"
#include "batch/batch_run.h"
#include "batch/front_end.h"
#include "batch/interrupt.h"
#include "batch/picture_output.h"
#include "formats/json_document.h"
#include "formats/number_options.h"
#include "batch/plot_option_text.h"
#include "batch/run_options.h"
#include "formats/svg_plot.h"
#include "core/competition_table.h"
#include "core/loop_analysis.h"
#include "veltor/result_report.h"

namespace {

constexpr std::string_view kProgram = "veltor-batch";

// "0.1,0.2" as the probabilities of the runs, in the order given.
std::vector<float> thetas_named(const std::string& text) {
  std::vector<float> thetas;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find(',', start);
    thetas.push_back(formats::read_theta(text.substr(start, end - start), "--theta"));
    if (end == std::string::npos) return thetas;
    start = end + 1;
  }
}

std::string result_text(batch::Format format, const core::LoopDistribution& distribution) {
  switch (format) {
    case batch::Format::csv:
      return formats::veltor_csv(distribution);
    case batch::Format::json:
    case batch::Format::text:
      break;
  }
  return formats::sampling_header(distribution.sampling) + veltor::result_file_text(distribution);
}

int run(int argc, char** argv) {
  CLI::App app{
      "Draws random competition matrices whose cells are 1 with probability THETA and reports, for every loop "
      "length, how often each number of loops occurs in a matrix.",
      std::string(kProgram)};
  std::string species_text;
  app.add_option("--species", species_text,
                 fmt::format("species in a matrix, {} to {}", core::kFewestSpecies, core::kMostSpecies))
      ->type_name("N")
      ->required();
  std::string theta_text;
  app.add_option("--theta", theta_text,
                 "probability that a cell is 1, a decimal number from 0 to 1, kept in single precision as the "
                 "dialogue keeps it; several, as 0.1,0.2,0.3, give one run each, one after the other in one CSV "
                 "table or JSON array")
      ->type_name("P[,P...]")
      ->required();
  batch::RunOptionText options;
  batch::add_run_options(app, options, "");
  batch::PlotOptionText plot_text;
  batch::add_plot_options(app, plot_text);
  batch::add_version_flag(app);
  if (const auto status = batch::parse_command_line(app, argc, argv)) return *status;

  const auto species = static_cast<int32_t>(
      formats::read_whole_number(species_text, core::kFewestSpecies, core::kMostSpecies, "--species"));
  const std::vector<float> thetas = thetas_named(theta_text);
  const batch::RunSettings settings = batch::resolve_run_options(options);
  const formats::PlotOptions plot = batch::resolve_plot_options(plot_text);
  const batch::PictureForm picture_form = batch::resolve_picture_form(plot_text, settings.plot, !settings.plot.empty());
  if (thetas.size() > 1 && settings.format == batch::Format::text) {
    throw batch::UsageError("--theta: expected one THETA with --format text (the dialogue's result file), or "
                            "--format csv or json for several");
  }
  if (thetas.size() > 1 && !settings.plot.empty()) {
    throw batch::UsageError("--plot: expected one THETA; a picture shows one run");
  }

  // Each THETA is its own run with the same seed, as if called alone.
  std::vector<core::LoopDistribution> distributions;
  for (std::size_t i = 0; i < thetas.size(); ++i) {
    const std::string label =
        thetas.size() > 1 ? fmt::format("{}/{} THETA {}", i + 1, thetas.size(), thetas[i]) : std::string();
    batch::WatchedRun watched(kProgram, settings.threads, settings.iterations, label);
    distributions.push_back(core::simulate_loops(species, settings.iterations, thetas[i], settings.sampling,
                                                 watched.control(), plot.max_length.value_or(core::kEveryLength)));
    watched.done();
  }
  const std::string picture =
      settings.plot.empty()
          ? std::string()
          : batch::picture_bytes(formats::veltor_figure(distributions.front(), plot), picture_form, settings.plot);
  // The JSON is streamed row by row (at 256 species a document runs to
  // hundreds of megabytes); several THETA make an array of the documents,
  // and one CSV table under one header.
  batch::deliver_outputs(
      settings,
      [&](batch::OutputStream& out) {
        const bool several = distributions.size() > 1;
        if (several && settings.format == batch::Format::json) out.write("[\n");
        for (std::size_t i = 0; i < distributions.size(); ++i) {
          if (settings.format == batch::Format::json) {
            formats::OpenEndedStream document(out);
            formats::write_veltor_json(several ? document : out, distributions[i]);
            if (several) out.write(i + 1 < distributions.size() ? ",\n" : "\n]\n");
          } else {
            const std::string text = result_text(settings.format, distributions[i]);
            out.write(i == 0 ? std::string_view(text) : std::string_view(text).substr(text.find('\n') + 1));
          }
        }
      },
      picture);
  return batch::kExitSuccess;
}

}  // namespace

int main(int argc, char** argv) {
  // Comes first, so that the handling is in place before options are read or matrices drawn.
  batch::install_signal_handling();
  return batch::guarded_main(kProgram, [argc, argv] { return run(argc, argv); });
}
