// The options both batch commands share (iterations, seed, threads, format,
// output and plot), read from the command line as text and then checked, so
// that every refusal names the option and what it expects.
#pragma once

#include <CLI/CLI.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "batch/output_paths.h"
#include "core/null_model.h"
#include "formats/output_format.h"

namespace batch {

using formats::Format;

struct RunOptionText {
  std::string iterations;
  std::string seed;  // not given: the generator's default seed
  std::string generator = "philox";
  std::string null;  // kadris-batch only; empty: by the input form
  std::string threads;
  std::string format = "text";
  std::string output;
  std::string plot;
  // Set by add_run_options, so that an empty name given is told from none.
  const CLI::Option* threads_option = nullptr;
  const CLI::Option* seed_option = nullptr;
  const CLI::Option* output_option = nullptr;
  const CLI::Option* plot_option = nullptr;
};

struct RunSettings {
  int32_t iterations = 0;
  // The generator and its seed; the null model is chosen per matrix (see
  // null_model_for).
  core::Sampling sampling;
  std::optional<core::NullModel> null;  // --null given
  int threads = 1;
  Format format = Format::text;
  std::string output;  // empty: standard output
  std::string plot;    // empty: no picture
};

// Adds the shared options to `app`; --iterations is required when
// `default_iterations` is empty.
void add_run_options(CLI::App& app, RunOptionText& text, const std::string& default_iterations);

// Adds --null (kadris-batch).
void add_null_option(CLI::App& app, RunOptionText& text);

// Checks and converts the options (the output names included, which must be
// writable and lead to different files); throws UsageError.
RunSettings resolve_run_options(const RunOptionText& text);

// The outputs of a run for check_files_apart: --output ("-" for standard
// output) and --plot when given.
std::vector<NamedFile> named_outputs(const RunSettings& settings);

// Parses the command line. Returns the exit status when the command ends
// here (--help, or --version printing "PROGRAM VERSION", both to standard
// output); throws UsageError for anything it refuses, RunFailure when the
// help or version cannot be written, BrokenPipe when nobody reads it.
std::optional<int> parse_command_line(CLI::App& app, int argc, char** argv);

// Adds --version printing the project version.
void add_version_flag(CLI::App& app);

}  // namespace batch
