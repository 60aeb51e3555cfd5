// The several-matrix driver of kadris-batch.
#include "batch/batch_run.h"

#include <fmt/format.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "batch/atomic_output.h"
#include "batch/csv_tables.h"
#include "batch/failures.h"
#include "batch/front_end.h"
#include "batch/interrupt.h"
#include "batch/observed_input.h"
#include "batch/svg_plot.h"

namespace batch {

namespace {

namespace fs = std::filesystem;

std::string extension_of(Format format) {
  switch (format) {
    case Format::csv: return ".csv";
    case Format::json: return ".json";
    case Format::text: break;
  }
  return ".txt";
}

void check_folder(const std::string& folder, std::string_view option) {
  std::error_code error;
  if (!fs::is_directory(folder, error)) {
    throw UsageError(fmt::format("{} {}: expected an existing folder", option, folder));
  }
  if (::access(folder.c_str(), W_OK | X_OK) != 0) {
    throw UsageError(fmt::format("{} {}: expected a folder that may be written", option, folder));
  }
}

std::string in_folder(const std::string& folder, const std::string& name) {
  return (fs::path(folder) / name).lexically_normal().string();
}

// The file a name leads to, whether it exists yet or not.
fs::path resolved(const std::string& path) {
  std::error_code error;
  fs::path canonical = fs::weakly_canonical(path, error);
  return error ? fs::path(path) : canonical;
}

// One output of the call, with the option that named it, for messages.
struct PlannedOutput {
  std::string path;
  std::string option;
  std::string from;  // the matrix it is made from; empty for a combined output
};

// No two outputs of the call are one file, and none is one of the matrix files.
void check_outputs_apart(const std::vector<PlannedOutput>& outputs, const std::vector<std::string>& inputs) {
  std::map<fs::path, const PlannedOutput*> taken;
  for (const PlannedOutput& output : outputs) {
    const fs::path name = resolved(output.path);
    const auto [at, fresh] = taken.emplace(name, &output);
    if (!fresh) {
      throw UsageError(fmt::format("{}: {} and {} would both be written to {}", output.option, at->second->from,
                                   output.from, output.path));
    }
    for (const std::string& input : inputs) {
      if (input != "-" && resolved(input) == name) {
        throw UsageError(fmt::format("{}: {} would replace the matrix file {}", output.option, output.path, input));
      }
    }
  }
}

struct ReadMatrix {
  std::string path;
  std::string source;
  MatrixInput matrix;
};

// The matrix of one file; UsageError when it does not read.
MatrixInput read_one(const std::string& path, const MatrixCall& call) {
  const std::string text = read_source(path);
  try {
    return read_observed(text, call.form, call.rule);
  } catch (const MatrixError& error) {
    throw UsageError(describe(error, source_name(path)));
  }
}

std::string json_array(const std::vector<std::string>& documents) {
  std::string array = "[\n";
  for (std::size_t i = 0; i < documents.size(); ++i) {
    std::string_view document = documents[i];
    while (!document.empty() && document.back() == '\n') document.remove_suffix(1);
    array += document;
    array += i + 1 < documents.size() ? ",\n" : "\n";
  }
  return array + "]\n";
}

}  // namespace

bool per_matrix_outputs(const std::vector<std::string>& paths, const std::string& output_dir) {
  return paths.size() > 1 || !output_dir.empty();
}

std::string per_matrix_name(const std::string& path, std::string_view extension) {
  const std::string stem = path == "-" ? std::string("stdin") : fs::path(path).stem().string();
  return (stem.empty() ? std::string("matrix") : stem) + std::string(extension);
}

std::string csv_with_file_column(std::string_view csv, std::string_view file, bool with_header) {
  const std::string prefix = csv_field(file) + ",";
  std::string table;
  bool header = true;
  std::size_t start = 0;
  while (start < csv.size()) {
    std::size_t end = csv.find('\n', start);
    if (end == std::string_view::npos) end = csv.size();
    const std::string_view line = csv.substr(start, end - start);
    if (header) {
      if (with_header) table += "FILE," + std::string(line) + "\n";
      header = false;
    } else {
      table += prefix + std::string(line) + "\n";
    }
    start = end + 1;
  }
  return table;
}

int run_matrix_call(std::string_view program, const MatrixCall& call, const RunSettings& settings,
                    const ResultWriter& result) {
  const bool several = call.paths.size() > 1;
  const bool per_matrix = per_matrix_outputs(call.paths, call.output_dir);
  if (!call.output_dir.empty() && !settings.output.empty()) {
    throw UsageError("--output-dir: expected either --output or --output-dir, not both");
  }
  if (several && call.output_dir.empty() && settings.format == Format::text) {
    throw UsageError(
        "--format text: expected --output-dir with several matrices (one result file each), or --format csv or json");
  }
  if (!call.output_dir.empty()) check_folder(call.output_dir, "--output-dir");
  if (per_matrix && !call.plot_folder.empty()) check_folder(call.plot_folder, "--plot");

  std::vector<PlannedOutput> planned;
  if (!settings.output.empty()) planned.push_back({settings.output, "--output", ""});
  if (!settings.plot.empty()) planned.push_back({settings.plot, "--plot", ""});
  for (const std::string& path : call.paths) {
    if (!call.output_dir.empty()) {
      planned.push_back({in_folder(call.output_dir, per_matrix_name(path, extension_of(settings.format))),
                         "--output-dir", path});
    }
    if (per_matrix && !call.plot_folder.empty()) {
      planned.push_back({in_folder(call.plot_folder, per_matrix_name(path, ".svg")), "--plot", path});
    }
  }
  check_outputs_apart(planned, call.paths);

  // Every file is read before anything is computed: a bad one stops the call
  // here, or is reported and skipped.
  std::vector<ReadMatrix> matrices;
  bool skipped = false;
  for (const std::string& path : call.paths) {
    try {
      matrices.push_back({path, source_name(path), read_one(path, call)});
    } catch (const UsageError& error) {
      if (!call.keep_going) throw;
      report(program, error.what());
      skipped = true;
    }
  }
  if (matrices.empty()) {
    report(program, "no matrix was read; nothing was written");
    return kExitUsageError;
  }

  std::vector<std::string> results;
  std::vector<std::string> pictures;
  for (std::size_t i = 0; i < matrices.size(); ++i) {
    const ReadMatrix& m = matrices[i];
    core::PathAnalysis analysis;
    {
      const std::string label = several ? fmt::format("{}/{} {}", i + 1, matrices.size(), m.source) : m.source;
      WatchedRun watched(program, settings.threads, settings.iterations, label, "counting the observed paths");
      analysis = core::analyse_paths(m.matrix.table, settings.iterations, settings.seed, watched.control(),
                                     call.max_paths);
      watched.done();
    }
    if (!analysis.listing_complete) {
      report(program, fmt::format("warning: {}{} paths found, only the first {} are listed (--max-paths){}",
                                  several ? m.source + ": " : "", analysis.paths_found, analysis.paths.size(),
                                  settings.format == Format::text ? "; the text is not the dialogue's result file"
                                                                  : ""));
    }
    results.push_back(result(analysis, m.matrix, m.source));
    const bool drawn = per_matrix ? !call.plot_folder.empty() : !settings.plot.empty();
    pictures.push_back(drawn ? kadris_plot(analysis, m.source, call.plot) : std::string());
  }

  std::vector<OutputFile> files;
  std::string combined;
  if (!call.output_dir.empty()) {
    for (std::size_t i = 0; i < matrices.size(); ++i) {
      files.push_back({in_folder(call.output_dir, per_matrix_name(matrices[i].path, extension_of(settings.format))),
                       results[i]});
    }
  } else if (!several) {
    combined = results.front();
  } else if (settings.format == Format::json) {
    combined = json_array(results);
  } else {
    for (std::size_t i = 0; i < matrices.size(); ++i) {
      combined += csv_with_file_column(results[i], matrices[i].path, i == 0);
    }
  }
  if (call.output_dir.empty() && !settings.output.empty()) files.push_back({settings.output, combined});
  for (std::size_t i = 0; i < matrices.size(); ++i) {
    if (pictures[i].empty()) continue;
    const std::string name =
        per_matrix ? in_folder(call.plot_folder, per_matrix_name(matrices[i].path, ".svg")) : settings.plot;
    files.push_back({name, pictures[i]});
  }
  const bool to_standard_output = call.output_dir.empty() && settings.output.empty();
  deliver(files, to_standard_output ? &combined : nullptr, &interrupt_flag());
  return skipped ? kExitUsageError : kExitSuccess;
}

}  // namespace batch
