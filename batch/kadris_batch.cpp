// kadris-batch: the analysis of kadris on matrix files, from the command
// line. Reads each observed competition matrix (or the win counts or
// contests it is made from), lists its strongly transitive paths, runs the
// Monte Carlo null model and writes the dialogue's result file, a CSV table
// or a JSON document, and optionally a picture of the null distributions.
#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <cstdint>
#include <optional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "batch/batch_run.h"
#include "formats/count_format.h"
#include "formats/csv_tables.h"
#include "batch/failures.h"
#include "formats/fill_check.h"
#include "batch/front_end.h"
#include "formats/index_tables.h"
#include "batch/interrupt.h"
#include "formats/json_document.h"
#include "formats/listing_stream.h"
#include "formats/matrix_reader.h"
#include "formats/number_options.h"
#include "formats/observed_input.h"
#include "batch/plot_option_text.h"
#include "batch/run_options.h"
#include "core/dominance_indices.h"
#include "core/path_analysis.h"

namespace {

constexpr std::string_view kProgram = "kadris-batch";

// Every matrix of 13 species or fewer has at most 2^13 - 13 - 1 = 8178
// candidate sets of two or more species, so at least that many paths are
// always listed: the listing of such a matrix is never cut short.
constexpr int64_t kFewestListedPaths = 8178;
// Kept as text because it serves twice: as the initial value of the --max-paths string, read like
// a typed one, and as the default named in the help.
constexpr const char* kDefaultListedPaths = "100000";

// Chosen by --table and used for CSV output only; text and JSON results have one fixed form. A new
// value needs a branch in table_named and in write_result.
enum class Table { summary, null, paths, groups, indices, scores };

// Matches the exact lower-case spelling. Anything else throws UsageError, which guarded_main turns
// into exit status 2.
Table table_named(const std::string& name) {
  if (name == "summary") return Table::summary;
  if (name == "null") return Table::null;
  if (name == "paths") return Table::paths;
  if (name == "groups") return Table::groups;
  if (name == "indices") return Table::indices;
  if (name == "scores") return Table::scores;
  throw batch::UsageError(
      fmt::format("--table: expected summary, null, paths, groups, indices or scores, found \"{}\"", name));
}

// Three outcomes in an optional: a value is the user's decision, while nullopt for auto leaves it
// open for the contest list to settle. An empty result is therefore a valid answer, not a failure.
std::optional<bool> header_named(const std::string& text) {
  if (text == "yes") return true;
  if (text == "no") return false;
  if (text == "auto") return std::nullopt;
  throw batch::UsageError(fmt::format("--header: expected yes, no or auto, found \"{}\"", text));
}

// The dominance indices of each matrix, when asked for.
using IndicesOf = std::map<const formats::MatrixInput*, core::IndexAnalysis>;

// Whether the result holds the listing of the paths.
bool lists_paths(batch::Format format, Table table) { return format != batch::Format::csv || table == Table::paths; }

// Writes one matrix's result in two stages: text and JSON are finished in the first switch, CSV
// leaves it and picks its table in the second. `indices` is null when no indices were computed.
// The tables indices and scores dereference it without a test, so the caller must have computed
// them; run() does so by switching the indices on for these two tables.
void write_result(batch::OutputStream& out, batch::Format format, Table table, const core::PathAnalysis& analysis,
                  const formats::MatrixInput& matrix, const std::string& source, const formats::Listing& listing,
                  const core::IndexAnalysis* indices) {
  switch (format) {
    case batch::Format::text:
      // The dialogue's own run (classic, cells) has no header: its result file as it is.
      out.write(formats::sampling_header(analysis.sampling, analysis.p_global));
      formats::write_result_text(out, analysis, listing);
      // The index section follows the listing, so the dialogue's own part of the text stays in
      // front and unchanged when indices are added.
      if (indices != nullptr) out.write(formats::indices_text(*indices, matrix.names));
      return;
    case batch::Format::json:
      if (indices == nullptr) return formats::write_kadris_json(out, analysis, matrix, source, listing);
      // The callback adds the index members while the document is still open, because the result
      // is streamed and nothing can be inserted once it has been written.
      return formats::write_kadris_json(out, analysis, matrix, source, listing, [&](formats::JsonWriter& json) {
        formats::write_index_members(json, *indices, matrix.names);
      });
    case batch::Format::csv:
      break;
  }
  switch (table) {
    case Table::indices:
      return out.write(formats::indices_csv(*indices));
    case Table::scores:
      return out.write(formats::scores_csv(*indices, matrix.names));
    case Table::null:
      return out.write(formats::kadris_null_csv(analysis));
    case Table::paths:
      return formats::write_paths_csv(out, analysis, matrix.names, listing);
    case Table::groups:
      // Without indices the group table keeps its plain columns; with them the finished table is
      // passed on and widened.
      if (indices == nullptr) return out.write(formats::kadris_groups_csv(analysis, matrix));
      return out.write(formats::with_index_columns(formats::kadris_groups_csv(analysis, matrix), *indices));
    case Table::summary:
      break;
  }
  // Reached for Table::summary alone, since the other tables return inside the switch.
  out.write(formats::kadris_summary_csv(analysis, matrix));
}

// Works in a fixed order: declare the options, parse, turn the texts into checked settings, then
// hand two callbacks to run_matrix_call. The option checks made here come before that call, so a
// bad value ends the command with a UsageError before a matrix is analysed. The callbacks capture
// locals of this function by reference, which is sound because the call returns before they go out
// of scope.
int run(int argc, char** argv) {
  CLI::App app{
      "Tests observed 0/1 competition matrices for strongly transitive paths against a Monte Carlo null model: "
      "the same fill fraction (--null cells) or the same pairs met (--null dyads).\nMATRIX is a file of 0/1 cells (or, by --input, of win counts or contests) "
      "separated by semicolons, commas, tabs or blanks, optionally with a header row and a first column of "
      "species names; - reads standard input. CSV tables begin with a column FILE; with several files JSON is "
      "an array of documents; with several or --output-dir, --plot names a folder for one picture per matrix "
      "(NAME.svg, or by --plot-format NAME.png or NAME.pdf). "
      "With --keep-going the exit status is 2 when some files were skipped, 3 when none could be read.",
      std::string(kProgram)};
  // Options are first bound to plain strings and converted after parsing, so that their errors
  // have the wording of the UsageError messages used here.
  batch::RunOptionText options;
  batch::add_run_options(app, options, "1000");
  batch::add_null_option(app, options);
  std::string table_text = "summary";
  app.add_option("--table", table_text,
                 "the table --format csv writes: summary (a row per path length), null, paths, groups (a row per "
                 "file), indices or scores (the last two imply --indices) (default summary)")
      ->type_name("TABLE");
  bool no_file_column = false;
  app.add_flag("--no-file-column", no_file_column, "leave out the first column FILE of the CSV tables (one file only)");
  bool with_indices = false;
  app.add_flag("--indices", with_indices,
               "also compute the dominance indices of the win counts (DCI, TTRI, the modified linearity index "
               "H_PRIME, the steepness of the dominance scores) with their randomisation tests, and the scores");
  std::string index_iterations_text;
  // The option object is kept because the string alone does not tell whether the option was given;
  // count() does.
  auto* index_iterations_option =
      app.add_option("--index-iterations", index_iterations_text,
                     "random tables for each index test, 1 to 2147483647 (default: --iterations when given, else "
                     "10000)")
          ->type_name("K");
  std::string scores_text = "pij";
  app.add_option("--scores", scores_text,
                 "the proportions of wins of the dominance scores: pij (wins over contests, 0 for pairs never seen) "
                 "or dij (wins plus 1/2 over contests plus 1) (default pij)")
      ->type_name("METHOD");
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
                 "majority); not for --input matrix")
      ->type_name("RULE");
  // The string already holds "majority" before parsing, so the later check needs the option's
  // count to see whether --rule was typed.
  auto* rule_option = app.get_option("--rule");
  std::string header_text = "auto";
  app.add_option("--header", header_text,
                 "whether the first line of a contest list is a header: yes, no or auto (a header when neither name "
                 "in it occurs elsewhere) (default auto)")
      ->type_name("yes|no");
  formats::ContestLayout layout;
  app.add_option("--winner", layout.winner, "the column of the winners in a contest list, by name or number")
      ->type_name("COL");
  app.add_option("--loser", layout.loser, "the column of the losers in a contest list, by name or number")
      ->type_name("COL");
  app.add_option("--count", layout.count,
                 "the column of the counts in a contest list, by name or number (default: the third, unless --winner "
                 "or --loser is given: then one contest a line)")
      ->type_name("COL");
  std::string output_dir;
  app.add_option("--output-dir", output_dir,
                 "write one output per matrix into DIR: NAME.txt, NAME.TABLE.csv or NAME.json after the file NAME.csv")
      ->type_name("DIR");
  bool keep_going = false;
  app.add_flag("--keep-going", keep_going, "report a file that does not read, go on with the others, exit 2 (3 when none reads)");
  batch::PlotOptionText plot_text;
  batch::add_plot_options(app, plot_text);
  std::vector<std::string> matrix_paths;
  app.add_option("MATRIX", matrix_paths, "the matrix files, - for standard input")->required();
  batch::add_version_flag(app);
  // A value here means that the command ends now with that exit status; an empty result means go
  // on. The bound strings hold what the user typed only after this line.
  if (const auto status = batch::parse_command_line(app, argc, argv)) return *status;

  batch::MatrixCall call;
  call.paths = matrix_paths;
  call.output_dir = output_dir;
  call.keep_going = keep_going;
  // With an output per matrix, --plot names the folder of the pictures.
  if (batch::per_matrix_outputs(matrix_paths, output_dir)) {
    // Moves the --plot text to the folder and leaves the single-picture path empty. This has to
    // come before resolve_run_options, which would otherwise take the folder for the path of one
    // picture.
    call.plot_folder = std::exchange(options.plot, std::string());
    options.plot_option = nullptr;
  }
  const batch::RunSettings settings = batch::resolve_run_options(options);
  const Table table = table_named(table_text);
  // Both tables are made from the indices, so asking for either switches them on; write_result
  // relies on it.
  with_indices = with_indices || table == Table::indices || table == Table::scores;
  core::IndexSettings index_settings;
  // The first source that was given wins: --index-iterations, then --iterations, then the default
  // of IndexSettings. With --iterations 5000 the index tests use 5000, and adding
  // --index-iterations 200 makes it 200. The count is tested because settings.iterations is filled
  // in even when nobody typed it, and its default of 1000 must not reach the index tests.
  if (index_iterations_option->count() > 0) {
    index_settings.iterations = static_cast<int32_t>(
        formats::read_whole_number(index_iterations_text, 1, INT32_MAX, "--index-iterations"));
  } else if (app.get_option("--iterations")->count() > 0) {
    index_settings.iterations = settings.iterations;
  }
  // The index tests draw from the counter-based generator: the seed given
  // (a classic one widened as a 64-bit two's complement), else its own
  // default.
  if (app.get_option("--seed")->count() > 0) index_settings.seed = settings.sampling.index_test_seed();
  const auto method = core::score_method_named(scores_text);
  if (!method) throw batch::UsageError(fmt::format("--scores: expected pij or dij, found \"{}\"", scores_text));
  index_settings.method = *method;
  // Zero turns the listing off; otherwise the smallest limit is 8178, so 500 is refused while 8178
  // is accepted.
  const auto max_paths = static_cast<std::size_t>(
      formats::read_zero_or_whole_number(max_paths_text, kFewestListedPaths, INT64_MAX, "--max-paths", "no listing"));
  call.form = formats::input_form_named(input_text);
  call.rule = formats::dominance_rule_named(rule_text);
  // The form is an optional that is empty for auto, and an empty one compares unequal to matrix,
  // so --rule passes with auto.
  if (call.form == formats::InputForm::matrix && rule_option->count() > 0) {
    throw batch::UsageError(
        "--rule: a 0/1 matrix is read as it is; --rule applies to --input counts, edges or auto");
  }
  layout.header = header_named(header_text);
  // Typing --header auto counts as a contest option too, although it changes nothing in the
  // layout.
  const bool contest_options = app.get_option("--header")->count() > 0 || layout.chosen();
  if (contest_options && call.form && call.form != formats::InputForm::edges) {
    throw batch::UsageError(fmt::format("--header, --winner, --loser and --count apply to --input edges or auto, "
                                        "not --input {}",
                                        formats::form_name(*call.form)));
  }
  call.layout = layout;
  call.table = table_text;
  call.file_column = !no_file_column;
  // Only rows of several matrices in one CSV table need the FILE column. With --output-dir each
  // matrix has a table of its own, and text and JSON have no such column, so these cases pass.
  if (no_file_column && matrix_paths.size() > 1 && output_dir.empty() && settings.format == batch::Format::csv) {
    throw batch::UsageError("--no-file-column: expected one file; the rows of several need their FILE");
  }
  call.plot = batch::resolve_plot_options(plot_text);
  // A picture may have been asked for in either place, since the folder case emptied settings.plot
  // above.
  call.picture = batch::resolve_picture_form(plot_text, settings.plot,
                                             !settings.plot.empty() || !call.plot_folder.empty());

  // The paths are listed while the result is written, not kept.
  const auto listing_of = [max_paths, longest = call.plot.max_length.value_or(core::kEveryLength)](
                              const formats::MatrixInput& matrix) {
    return formats::Listing{&matrix.table, max_paths, &batch::interrupt_flag(), longest};
  };
  // Keyed by the address of the matrix: prepare stores an entry and write looks it up, so both
  // must be given the same object, not a copy.
  IndicesOf indices;
  batch::MatrixResults results;
  // Has to run before write for the same matrix, as it computes the indices and sets
  // listing_complete in the analysis.
  results.prepare = [&](core::PathAnalysis& analysis, const formats::MatrixInput& matrix, const std::string& source) {
    if (with_indices) {
      batch::WatchedRun watched(kProgram, settings.threads, index_settings.iterations, source,
                                "the dominance indices");
      indices.emplace(&matrix, core::analyse_indices(matrix.wins, index_settings, watched.control()));
      // The progress line is removed before the notices below are reported, as both go to standard
      // error and would run together.
      watched.done();
    }
    const formats::Listing listing = listing_of(matrix);
    // Set before the early return, so the analysis carries it even when the result lists no paths.
    analysis.listing_complete = listing.complete(analysis.paths_found);
    if (!lists_paths(settings.format, table)) return;
    // With several files each notice starts with its source; with a single file there is nothing
    // to tell apart.
    const std::string from = call.paths.size() > 1 ? source + ": " : "";
    for (const std::string& line : formats::listing_notices(settings.format, analysis, matrix.names, listing)) {
      batch::report(kProgram, from + line);
    }
  };
  results.write = [&](batch::OutputStream& out, const core::PathAnalysis& analysis, const formats::MatrixInput& matrix,
                      const std::string& source) {
    const auto found = indices.find(&matrix);
    // No entry means that indices were not asked for, which write_result takes as a null pointer.
    write_result(out, settings.format, table, analysis, matrix, source, listing_of(matrix),
                 found == indices.end() ? nullptr : &found->second);
  };
  return batch::run_matrix_call(kProgram, call, settings, results);
}

}  // namespace

int main(int argc, char** argv) {
  // Installed first, so that a Ctrl-C during parsing or reading already sets the flag and the
  // command can end in an orderly way instead of being killed at once.
  batch::install_signal_handling();
  return batch::guarded_main(kProgram, [argc, argv] { return run(argc, argv); });
}
