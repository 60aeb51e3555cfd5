// veltor-batch: the simulation of veltor from the command line. Draws random
// competition matrices of N species whose cells are 1 with probability
// THETA, counts their loops of every length and writes the dialogue's result
// file, a CSV table or a JSON document, and optionally a picture of the
// distributions.
#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <cstdint>
#include <string>

#include "formats/csv_tables.h"
#include "batch/failures.h"
#include "batch/front_end.h"
#include "batch/interrupt.h"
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
                 "dialogue keeps it")
      ->type_name("P")
      ->required();
  batch::RunOptionText options;
  batch::add_run_options(app, options, "");
  batch::PlotOptionText plot_text;
  batch::add_plot_options(app, plot_text, false);
  batch::add_version_flag(app);
  if (const auto status = batch::parse_command_line(app, argc, argv)) return *status;

  const auto species = static_cast<int32_t>(
      formats::read_whole_number(species_text, core::kFewestSpecies, core::kMostSpecies, "--species"));
  const float theta = formats::read_theta(theta_text, "--theta");
  const batch::RunSettings settings = batch::resolve_run_options(options);
  const formats::PlotOptions plot = batch::resolve_plot_options(plot_text);

  core::LoopDistribution distribution;
  {
    batch::WatchedRun watched(kProgram, settings.threads, settings.iterations);
    distribution = core::simulate_loops(species, settings.iterations, theta, settings.sampling, watched.control(),
                                        plot.max_length.value_or(core::kEveryLength));
    watched.done();
  }
  const std::string picture = settings.plot.empty() ? std::string() : formats::veltor_plot(distribution, plot);
  if (settings.format == batch::Format::json) {
    // Streamed row by row: at 256 species the document runs to hundreds of megabytes.
    batch::deliver_outputs(
        settings, [&distribution](batch::OutputStream& out) { formats::write_veltor_json(out, distribution); },
        picture);
  } else {
    batch::deliver_outputs(settings, result_text(settings.format, distribution), picture);
  }
  return batch::kExitSuccess;
}

}  // namespace

int main(int argc, char** argv) {
  batch::install_signal_handling();
  return batch::guarded_main(kProgram, [argc, argv] { return run(argc, argv); });
}
