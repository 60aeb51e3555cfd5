// Reading and checking the shared options of the batch commands.
#include "batch/run_options.h"

#include <fmt/format.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "batch/atomic_output.h"
#include "batch/failures.h"
#include "batch/help_text.h"
#include "formats/number_options.h"
#include "batch/output_paths.h"
#include "formats/version.h"
#include "compute/parallel_iterations.h"

namespace batch {

namespace {

// Declares the options the batch commands share and turns their text into a RunSettings. The order
// of calls matters: the add functions bind options to a RunOptionText, parse_command_line fills it
// or ends the command for --help and --version, and resolve_run_options then checks and converts
// the text. Values stay text until that last step, so that a refusal can name the option and quote
// what was typed. The outputs are compared with each other at the end, once both names are
// settled.
constexpr int64_t kMostThreads = 1024;

bool given(const CLI::Option* option) { return option != nullptr && option->count() > 0; }

// --help and --version write to standard output like any result: a failed
// write is reported (exit 1), a closed pipe ends the command silently.
void show(const std::string& text) {
  if (write_fully(STDOUT_FILENO, text)) return;
  // Relies on errno as write_fully left it, so no other call may come in between.
  if (errno == EPIPE) throw BrokenPipe();
  throw RunFailure(fmt::format("cannot write the standard output: {}", std::strerror(errno)));
}

}  // namespace

// The app keeps references into `text`, which must therefore stay in place until the parse is
// over. The option pointers stored in `text` belong to the app and are read again by
// resolve_run_options, so the app must outlive that call.
void add_run_options(CLI::App& app, RunOptionText& text, const std::string& default_iterations) {
  auto* iterations = app.add_option("--iterations", text.iterations, "random matrices to draw, 1 to 2147483647")
                         ->type_name("K");
  if (default_iterations.empty()) {
    iterations->required();
  } else {
    // The default is put in as text, so it passes through the same range check as a typed value.
    text.iterations = default_iterations;
    iterations->description("random matrices to draw, 1 to 2147483647 (default " + default_iterations + ")");
  }
  app.add_option("--generator", text.generator,
                 "the random numbers: philox (counter-based, statistically sound) or classic (the dialogues' own, "
                 "whose p-values come out too small for large groups) (default philox)")
      ->type_name("NAME");
  text.seed_option = app.add_option("--seed", text.seed,
                 "seed of the random numbers: for philox a whole number from 0 to 2^64-1 (default 1), for classic "
                 "a 32-bit integer (default -1, the programs' own)")
      ->type_name("S");
  text.threads_option = app.add_option("--threads", text.threads,
                 "threads for the iterations, 1 to 1024 (default: MONTE_CARLO_THREADS, else the processors it may use); "
                 "the results are the same for any number")
      ->type_name("T");
  app.add_option("--format", text.format, "text (the result file of the dialogue), csv or json (default text)")
      ->type_name("FORMAT");
  text.output_option =
      app.add_option("--output", text.output, "write the result to FILE, complete or not at all (default: standard output)")
          ->type_name("FILE");
  text.plot_option =
      app.add_option("--plot", text.plot,
                     "also draw the distributions as a picture to FILE: SVG, PNG or PDF by its extension (.svg, "
                     ".png, .pdf), SVG for another (see --plot-format)")
          ->type_name("FILE");
}

// No default is stored: the text stays empty when the option is left out, and resolve_run_options
// then leaves the null model unset for a later choice per matrix.
void add_null_option(CLI::App& app, RunOptionText& text) {
  app.add_option("--null", text.null,
                 "the null model: cells (every cell 1 with the fill fraction, each by itself) or dyads (who met whom "
                 "kept, each decided pair's direction a fair coin) (default dyads for --input counts and edges, "
                 "cells for a 0/1 matrix)")
      ->type_name("MODEL");
}

// The flag makes the parse throw CallForVersion, which parse_command_line catches to print the
// name and version.
void add_version_flag(CLI::App& app) { app.set_version_flag("--version", std::string(formats::version()), "show the version and stop"); }

RunSettings resolve_run_options(const RunOptionText& text) {
  RunSettings s;
  // The upper bound is the largest int32_t, so the cast cannot lose anything.
  s.iterations = static_cast<int32_t>(formats::read_whole_number(text.iterations, 1, INT32_MAX, "--iterations"));
  const auto generator = core::generator_named(text.generator);
  if (!generator) {
    throw UsageError(fmt::format("--generator: expected philox or classic, found \"{}\"", text.generator));
  }
  s.sampling.generator = *generator;
  // The seed text is read by the chosen generator's own range, and only that generator's field is
  // set: 4294967296 is a seed for philox but too large for classic, while -5 is one for classic.
  if (*generator == core::Generator::classic) {
    s.sampling.classic_seed =
        !given(text.seed_option) ? core::kProgramSeed
                                 : static_cast<int32_t>(formats::read_whole_number(text.seed, INT32_MIN, INT32_MAX, "--seed"));
  } else if (given(text.seed_option)) {
    s.sampling.counter_seed = formats::read_unsigned_number(text.seed, "--seed", " with --generator philox");
  }
  if (!text.null.empty()) {
    s.null = core::null_model_named(text.null);
    if (!s.null) throw UsageError(fmt::format("--null: expected cells or dyads, found \"{}\"", text.null));
  }
  // MONTE_CARLO_THREADS is taken as the dialogues take it, up to the same
  // bound as the option.
  s.threads = !given(text.threads_option)
                  ? static_cast<int>(std::min<int64_t>(compute::configured_thread_count(), kMostThreads))
                  : static_cast<int>(formats::read_whole_number(text.threads, 1, kMostThreads, "--threads"));
  // The names must match exactly, so "CSV" is refused.
  if (text.format == "text") {
    s.format = Format::text;
  } else if (text.format == "csv") {
    s.format = Format::csv;
  } else if (text.format == "json") {
    s.format = Format::json;
  } else {
    throw UsageError(fmt::format("--format: expected text, csv or json, found \"{}\"", text.format));
  }
  // "-" leaves the output empty, which is how RunSettings says standard output.
  if (given(text.output_option) && text.output != "-") s.output = text.output;
  // An empty name that was typed would otherwise look the same as no --output and mean standard
  // output, so it is handed to the path check.
  if (given(text.output_option) && text.output.empty()) check_output_path(text.output, "--output");
  if (given(text.plot_option) && text.plot == "-") {
    throw UsageError("--plot -: expected a file name; the picture cannot go to standard output");
  }
  if (given(text.plot_option)) check_output_path(text.plot, "--plot");
  s.plot = text.plot;
  // Needs s.output and s.plot as set above. The first list is empty because no input files are
  // known at this point; only the outputs are held against each other.
  check_files_apart({}, named_outputs(s));
  return s;
}

std::vector<NamedFile> named_outputs(const RunSettings& settings) {
  // The --output entry is there even when nothing was given, as "-", the reverse of the step in
  // resolve_run_options that turns "-" into an empty name.
  std::vector<NamedFile> outputs{{"--output", settings.output.empty() ? "-" : settings.output}};
  if (!settings.plot.empty()) outputs.push_back({"--plot", settings.plot});
  return outputs;
}

std::optional<int> parse_command_line(CLI::App& app, int argc, char** argv) {
  // Options are --name on Windows too, so that a Unix path (/home/...) is a
  // file name there as well.
  app.allow_windows_style_options(false);
  // CLI11 reports help and version requests as exceptions derived from ParseError, so their
  // handlers must stand before the general one; after it, --help would end as a usage error.
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    show(fitted_help(app.help()));
    return kExitSuccess;
  } catch (const CLI::CallForVersion&) {
    show(fmt::format("{} {}\n", app.get_name(), formats::version()));
    return kExitSuccess;
  } catch (const CLI::ParseError& e) {
    throw UsageError(fmt::format("{} (see --help)", e.what()));
  }
  // An empty result tells the caller to go on with the run; a status means the command is
  // finished.
  return std::nullopt;
}

}  // namespace batch
