// kadris-batch: the analysis of kadris on matrix files, from the command
// line. Reads each observed competition matrix (or the win counts or
// contests it is made from), lists its strongly transitive paths, runs the
// Monte Carlo null model and writes the dialogue's result file, a CSV table
// or a JSON document, and optionally a picture of the null distributions.
#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "batch/batch_run.h"
#include "formats/count_format.h"
#include "formats/csv_tables.h"
#include "batch/failures.h"
#include "formats/fill_check.h"
#include "batch/front_end.h"
#include "batch/interrupt.h"
#include "formats/json_document.h"
#include "formats/listing_stream.h"
#include "formats/matrix_reader.h"
#include "formats/number_options.h"
#include "formats/observed_input.h"
#include "batch/plot_option_text.h"
#include "batch/run_options.h"
#include "core/path_analysis.h"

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

// Whether the result holds the listing of the paths.
bool lists_paths(batch::Format format, Table table) { return format != batch::Format::csv || table == Table::paths; }

void write_result(batch::OutputStream& out, batch::Format format, Table table, const core::PathAnalysis& analysis,
                  const formats::MatrixInput& matrix, const std::string& source, const formats::Listing& listing) {
  switch (format) {
    case batch::Format::text:
      // The dialogue's own run (classic, cells) has no header: its result file as it is.
      out.write(formats::sampling_header(analysis.sampling, analysis.p_global));
      return formats::write_result_text(out, analysis, listing);
    case batch::Format::json:
      return formats::write_kadris_json(out, analysis, matrix, source, listing);
    case batch::Format::csv:
      break;
  }
  switch (table) {
    case Table::null:
      return out.write(formats::kadris_null_csv(analysis));
    case Table::paths:
      return formats::write_paths_csv(out, analysis, matrix.names, listing);
    case Table::summary:
      break;
  }
  out.write(formats::kadris_summary_csv(analysis));
}

int run(int argc, char** argv) {
  CLI::App app{
      "Tests observed 0/1 competition matrices for strongly transitive paths against a Monte Carlo null model: "
      "the same fill fraction (--null cells) or the same pairs met (--null dyads).\nMATRIX is a file of 0/1 cells (or, by --input, of win counts or contests) "
      "separated by semicolons, commas, tabs or blanks, optionally with a header row and a first column of "
      "species names; - reads standard input. With several, CSV tables gain a first column FILE and JSON is an "
      "array of documents; with several or --output-dir, --plot names a folder for one picture per matrix.",
      std::string(kProgram)};
  batch::RunOptionText options;
  batch::add_run_options(app, options, "1000");
  batch::add_null_option(app, options);
  std::string table_text = "summary";
  app.add_option("--table", table_text, "the table --format csv writes: summary, null or paths (default summary)")
      ->type_name("TABLE");
  std::string max_paths_text = kDefaultListedPaths;
  app.add_option("--max-paths", max_paths_text,
                 fmt::format("observed paths listed at most, 0 (none) or {} or more (default {}); the counts are always "
                             "complete",
                             kFewestListedPaths, kDefaultListedPaths))
      ->type_name("N");
  std::string input_text = "matrix";
  app.add_option("--input", input_text,
                 "what the files hold: matrix (0/1 cells), counts (wins of row over column), edges (lines of "
                 "winner,loser[,count]) or auto (each file as the first of these it reads as) (default matrix)")
      ->type_name("FORM");
  std::string rule_text = "majority";
  app.add_option("--rule", rule_text,
                 "how counts and edges become 0/1: majority (more wins than losses) or any (a win at all) (default "
                 "majority)")
      ->type_name("RULE");
  std::string output_dir;
  app.add_option("--output-dir", output_dir, "write one output per matrix into DIR, named after the file")
      ->type_name("DIR");
  bool keep_going = false;
  app.add_flag("--keep-going", keep_going, "report a file that does not read, go on with the others, exit 2");
  batch::PlotOptionText plot_text;
  batch::add_plot_options(app, plot_text, true);
  std::vector<std::string> matrix_paths;
  app.add_option("MATRIX", matrix_paths, "the matrix files, - for standard input")->required();
  batch::add_version_flag(app);
  if (const auto status = batch::parse_command_line(app, argc, argv)) return *status;

  batch::MatrixCall call;
  call.paths = matrix_paths;
  call.output_dir = output_dir;
  call.keep_going = keep_going;
  // With an output per matrix, --plot names the folder of the pictures.
  if (batch::per_matrix_outputs(matrix_paths, output_dir)) {
    call.plot_folder = std::exchange(options.plot, std::string());
    options.plot_option = nullptr;
  }
  const batch::RunSettings settings = batch::resolve_run_options(options);
  const Table table = table_named(table_text);
  const auto max_paths = static_cast<std::size_t>(
      formats::read_zero_or_whole_number(max_paths_text, kFewestListedPaths, INT64_MAX, "--max-paths", "no listing"));
  call.form = formats::input_form_named(input_text);
  call.rule = formats::dominance_rule_named(rule_text);
  call.plot = batch::resolve_plot_options(plot_text);

  // The paths are listed while the result is written, not kept.
  const auto listing_of = [max_paths, longest = call.plot.max_length.value_or(core::kEveryLength)](
                              const formats::MatrixInput& matrix) {
    return formats::Listing{&matrix.table, max_paths, &batch::interrupt_flag(), longest};
  };
  batch::MatrixResults results;
  results.prepare = [&](core::PathAnalysis& analysis, const formats::MatrixInput& matrix, const std::string& source) {
    const formats::Listing listing = listing_of(matrix);
    analysis.listing_complete = listing.complete(analysis.paths_found);
    if (!lists_paths(settings.format, table)) return;
    const std::string from = call.paths.size() > 1 ? source + ": " : "";
    for (const std::string& line : formats::listing_notices(settings.format, analysis, matrix.names, listing)) {
      batch::report(kProgram, from + line);
    }
  };
  results.write = [&](batch::OutputStream& out, const core::PathAnalysis& analysis, const formats::MatrixInput& matrix,
                      const std::string& source) {
    write_result(out, settings.format, table, analysis, matrix, source, listing_of(matrix));
  };
  return batch::run_matrix_call(kProgram, call, settings, results);
}

}  // namespace

int main(int argc, char** argv) {
  batch::install_signal_handling();
  return batch::guarded_main(kProgram, [argc, argv] { return run(argc, argv); });
}
