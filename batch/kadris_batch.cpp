// kadris-batch: the analysis of kadris on a matrix file, from the command
// line. Reads the observed competition matrix, lists its strongly transitive
// paths, runs the Monte Carlo null model and writes the dialogue's result
// file, a CSV table or a JSON document, and optionally a picture of the null
// distributions.
#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <cstdint>
#include <string>

#include "batch/count_format.h"
#include "batch/csv_tables.h"
#include "batch/failures.h"
#include "batch/front_end.h"
#include "batch/interrupt.h"
#include "batch/json_document.h"
#include "batch/matrix_reader.h"
#include "batch/number_options.h"
#include "batch/run_options.h"
#include "batch/svg_plot.h"
#include "core/path_analysis.h"
#include "kadris/result_report.h"

namespace {

constexpr std::string_view kProgram = "kadris-batch";

// Every matrix of 13 species or fewer has at most 2^13 - 13 - 1 = 8178
// candidate sets of two or more species, so at least that many paths are
// always listed: the listing of such a matrix is never cut short.
constexpr int64_t kFewestListedPaths = 8178;
constexpr const char* kDefaultListedPaths = "100000";

enum class Table { summary, null, paths };

Table table_named(const std::string& name) {
  if (name == "summary") return Table::summary;
  if (name == "null") return Table::null;
  if (name == "paths") return Table::paths;
  throw batch::UsageError(fmt::format("--table: expected summary, null or paths, found \"{}\"", name));
}

batch::MatrixInput read_matrix_source(const std::string& path) {
  const std::string text = batch::read_source(path);
  try {
    return batch::read_matrix(text);
  } catch (const batch::MatrixError& error) {
    throw batch::UsageError(batch::describe(error, batch::source_name(path)));
  }
}

std::string result_text(batch::Format format, Table table, const core::PathAnalysis& analysis,
                        const batch::MatrixInput& matrix, const std::string& source, std::size_t max_paths) {
  switch (format) {
    case batch::Format::text:
      return kadris::result_file_text(analysis);
    case batch::Format::json:
      return batch::kadris_json(analysis, matrix, source, max_paths);
    case batch::Format::csv:
      break;
  }
  switch (table) {
    case Table::null:
      return batch::kadris_null_csv(analysis);
    case Table::paths:
      return batch::kadris_paths_csv(analysis, matrix.names);
    case Table::summary:
      break;
  }
  return batch::kadris_summary_csv(analysis);
}

int run(int argc, char** argv) {
  CLI::App app{
      "Tests an observed 0/1 competition matrix for strongly transitive paths against a Monte Carlo null model "
      "with the same fill fraction.\nMATRIX is a file of 0/1 cells separated by commas, tabs or blanks, "
      "optionally with a header row and a first column of species names; - reads standard input.",
      std::string(kProgram)};
  batch::RunOptionText options;
  batch::add_run_options(app, options, "1000");
  std::string table_text = "summary";
  app.add_option("--table", table_text, "the table --format csv writes: summary, null or paths (default summary)")
      ->type_name("TABLE");
  std::string max_paths_text = kDefaultListedPaths;
  app.add_option("--max-paths", max_paths_text,
                 fmt::format("observed paths listed at most, {} or more (default {}); the counts are always complete",
                             kFewestListedPaths, kDefaultListedPaths))
      ->type_name("N");
  std::string matrix_path;
  app.add_option("MATRIX", matrix_path, "the matrix file, or - for standard input")->required();
  batch::add_version_flag(app);
  if (const auto status = batch::parse_command_line(app, argc, argv)) return *status;

  const batch::RunSettings settings = batch::resolve_run_options(options);
  const Table table = table_named(table_text);
  const auto max_paths = static_cast<std::size_t>(
      batch::read_whole_number(max_paths_text, kFewestListedPaths, INT64_MAX, "--max-paths"));
  const batch::MatrixInput matrix = read_matrix_source(matrix_path);
  const std::string source = batch::source_name(matrix_path);

  core::PathAnalysis analysis;
  {
    batch::WatchedRun watched(kProgram, settings.threads, settings.iterations);
    analysis = core::analyse_paths(matrix.table, settings.iterations, settings.seed, watched.control(), max_paths);
    watched.done();
  }
  if (!analysis.listing_complete) {
    batch::report(kProgram, fmt::format("warning: {} paths found, only the first {} are listed (--max-paths){}",
                                        analysis.paths_found, analysis.paths.size(),
                                        settings.format == batch::Format::text
                                            ? "; the text is not the dialogue's result file"
                                            : ""));
  }
  const std::string result = result_text(settings.format, table, analysis, matrix, source, max_paths);
  const std::string picture = settings.plot.empty() ? std::string() : batch::kadris_plot(analysis, source);
  batch::deliver_outputs(settings, result, picture);
  return batch::kExitSuccess;
}

}  // namespace

int main(int argc, char** argv) {
  batch::install_signal_handling();
  return batch::guarded_main(kProgram, [argc, argv] { return run(argc, argv); });
}
