// The several-matrix driver of kadris-batch.
#include "batch/batch_run.h"

#include <fmt/format.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "batch/atomic_output.h"
#include "formats/csv_tables.h"
#include "batch/failures.h"
#include "formats/fill_check.h"
#include "batch/front_end.h"
#include "batch/interrupt.h"
#include "formats/observed_input.h"
#include "batch/output_paths.h"
#include "batch/picture_output.h"
#include "formats/picture_file.h"
#include "formats/svg_plot.h"

namespace batch {

namespace {

namespace fs = std::filesystem;

// The table in the name tells the tables of one file apart in a folder.
std::string extension_of(Format format, const std::string& table) {
  // CSV is the only format that uses the table name: "summary" gives ".summary.csv". Text leaves
  // the switch and takes the ending returned below it.
  switch (format) {
    case Format::csv: return "." + table + ".csv";
    case Format::json: return ".json";
    case Format::text: break;
  }
  return ".txt";
}

// `why` says, for --plot, why a folder is expected rather than a file.
void check_folder(const std::string& folder, std::string_view option, std::string_view why = "") {
  // With the error code passed in, a path that cannot be examined counts as no folder and becomes
  // a UsageError, where the throwing overload would raise a filesystem error instead.
  std::error_code error;
  if (!fs::is_directory(folder, error)) {
    throw UsageError(fmt::format("{} {}: expected an existing folder{}", option, folder, why));
  }
  // Creating a temporary in the folder and renaming it there needs both write and search
  // permission, so both are tested before any matrix is computed.
  if (::access(folder.c_str(), W_OK | X_OK) != 0) {
    throw UsageError(fmt::format("{} {}: expected a folder that may be written", option, folder));
  }
}

std::string in_folder(const std::string& folder, const std::string& name) {
  // The cleaning works on the text alone and follows no links: "./out/" with "meadow.json" gives
  // "out/meadow.json".
  return (fs::path(folder) / name).lexically_normal().string();
}

// Two matrices whose outputs in a folder would have the same name.
void check_names_apart(const std::vector<std::string>& paths, const std::string& folder, std::string_view extension,
                       std::string_view option) {
  // Where the folder's file system folds case, names that differ in case
  // only are one file.
  const bool folds = folder_folds_case(folder);
  // The values point into `paths`, which outlives the map, so the message can name the earlier
  // matrix as it was given.
  std::map<std::string, const std::string*> taken;
  for (const std::string& path : paths) {
    const std::string name = per_matrix_name(path, extension);
    // emplace leaves an existing entry alone, so on a clash `at` holds the earlier path.
    // "a/meadow.csv" and "b/meadow.txt" clash, since both become "meadow.json", and so does the
    // same path given twice.
    const auto [at, fresh] = taken.emplace(folds ? case_folded(name) : name, &path);
    if (!fresh) {
      throw UsageError(fmt::format("{} {}: {} and {} would both be written to {}", option, folder, *at->second, path,
                                   in_folder(folder, name)));
    }
  }
}

struct ReadMatrix {
  std::string path;
  std::string source;
  formats::MatrixInput matrix;
};

// The matrix of one file; UsageError when it does not read or when its
// fill leaves no probability to compute.
formats::MatrixInput read_one(std::string_view program, const std::string& path, const MatrixCall& call) {
  const std::string text = read_source(path);
  formats::MatrixInput matrix;
  try {
    matrix = formats::read_observed(text, call.form, call.rule, call.layout);
  } catch (const formats::MatrixError& error) {
    // Turned into a UsageError because that is the one type the reading loop of run_matrix_call
    // catches to skip a file under --keep-going.
    throw UsageError(formats::describe(error, source_name(path)));
  }
  if (!matrix.note.empty()) report(program, source_name(path) + ": " + matrix.note);
  // A warning that is returned is only reported; the matrix is still used.
  if (const auto warning = formats::check_fill(matrix.table, source_name(path))) report(program, *warning);
  return matrix;
}

}  // namespace

bool per_matrix_outputs(const std::vector<std::string>& paths, const std::string& output_dir) {
  return paths.size() > 1 || !output_dir.empty();
}

std::string per_matrix_name(const std::string& path, std::string_view extension) {
  // Only the last extension goes: "data/meadow.v2.csv" has the stem "meadow.v2". A path ending in
  // a slash has an empty stem and falls back to "matrix".
  const std::string stem = path == "-" ? std::string("stdin") : fs::path(path).stem().string();
  return (stem.empty() ? std::string("matrix") : stem) + std::string(extension);
}

core::Sampling sampling_for(const RunSettings& settings, const formats::MatrixInput& matrix) {
  core::Sampling sampling = settings.sampling;
  // Decided for each matrix, not once for the call: when the form is recognised file by file, one
  // call can mix forms and so null models.
  sampling.null = settings.null ? *settings.null
                  : matrix.form == formats::InputForm::matrix ? core::NullModel::cells
                                                     : core::NullModel::dyads;
  return sampling;
}

int run_matrix_call(std::string_view program, const MatrixCall& call, const RunSettings& settings,
                    const MatrixResults& results) {
  // Counts the paths given, not the matrices read. With three paths of which --keep-going skips
  // two, JSON output is still an array, here with one element.
  const bool several = call.paths.size() > 1;
  const bool per_matrix = per_matrix_outputs(call.paths, call.output_dir);
  if (!call.output_dir.empty() && !settings.output.empty()) {
    throw UsageError("--output-dir: expected either --output or --output-dir, not both");
  }
  if (several && call.output_dir.empty() && settings.format == Format::text) {
    throw UsageError(
        "--format text: expected --output-dir with several matrices (one result file each), or --format csv or json");
  }
  const std::string extension = extension_of(settings.format, call.table);
  const auto result_name = [&](const std::string& path) {
    return in_folder(call.output_dir, per_matrix_name(path, extension));
  };
  const std::string picture_extension = "." + std::string(formats::picture_format_name(call.picture.format));
  const auto picture_name = [&](const std::string& path) {
    return per_matrix ? in_folder(call.plot_folder, per_matrix_name(path, picture_extension)) : settings.plot;
  };
  const auto picture_of = [&](const core::PathAnalysis& analysis, const ReadMatrix& m) {
    return picture_bytes(formats::kadris_figure(analysis, m.source, call.plot, m.matrix.form), call.picture,
                         picture_name(m.path));
  };
  const bool pictures = per_matrix ? !call.plot_folder.empty() : !settings.plot.empty();

  // Every output is checked against the inputs and the others before
  // anything is read.
  std::vector<NamedFile> inputs;
  for (const std::string& path : call.paths) inputs.push_back({"", path});
  std::vector<NamedFile> outputs = named_outputs(settings);
  if (!call.output_dir.empty()) {
    check_folder(call.output_dir, "--output-dir");
    // Comes after the folder check, because comparing names first asks the folder whether it folds
    // case.
    check_names_apart(call.paths, call.output_dir, extension, "--output-dir");
    for (const std::string& path : call.paths) outputs.push_back({"--output-dir", result_name(path)});
  }
  if (per_matrix && pictures) {
    check_folder(call.plot_folder, "--plot", " (with several matrices or --output-dir, one picture per matrix goes there)");
    check_names_apart(call.paths, call.plot_folder, picture_extension, "--plot");
    for (const std::string& path : call.paths) outputs.push_back({"--plot", picture_name(path)});
  }
  check_files_apart(inputs, outputs);

  // Every file is read before anything is computed: a bad one stops the call
  // here, or is reported and skipped.
  std::vector<ReadMatrix> matrices;
  bool skipped = false;
  for (const std::string& path : call.paths) {
    try {
      // Holds only what was read, so from here on an index into `matrices` need not match one into
      // `call.paths`; names must be taken from the entry's own path.
      matrices.push_back({path, source_name(path), read_one(program, path, call)});
    } catch (const UsageError& error) {
      // Other exceptions, such as core::Cancelled from read_source, are not caught here and end
      // the call even with --keep-going.
      if (!call.keep_going) throw;
      report(program, error.what());
      skipped = true;
    }
  }
  // The code below relies on this return: it takes the front of `matrices` and of `analyses`
  // without testing for empty.
  if (matrices.empty()) {
    report(program, "no matrix was read; nothing was written");
    return kExitNothingRead;
  }

  const auto analyse = [&](std::size_t i) {
    const ReadMatrix& m = matrices[i];
    const std::string label = several ? fmt::format("{}/{} {}", i + 1, matrices.size(), m.source) : m.source;
    // The callbacks in its control point back to this object, so it has to live until
    // analyse_paths returns. Each matrix gets a new one.
    WatchedRun watched(program, settings.threads, settings.iterations, label, "counting the observed paths");
    core::PathAnalysis analysis =
        core::analyse_paths(m.matrix.table, settings.iterations, sampling_for(settings, m.matrix), watched.control(), 0,
                            call.plot.max_length.value_or(core::kEveryLength));
    watched.done();
    results.prepare(analysis, m.matrix, m.source);
    return analysis;
  };
  const int status = skipped ? kExitUsageError : kExitSuccess;
  const bool file_column = settings.format == Format::csv && call.file_column;
  // A CSV table begins with the column FILE of its matrix.
  const auto write_result = [&](OutputStream& out, const core::PathAnalysis& analysis, const ReadMatrix& m,
                                bool with_header) {
    if (!file_column) return results.write(out, analysis, m.matrix, m.source);
    // The column takes the path as given, so standard input appears as "-" here, not as the
    // "<stdin>" of m.source.
    formats::FileColumnStream table(out, m.path, with_header);
    results.write(table, analysis, m.matrix, m.source);
  };

  // With --output-dir each file's outputs are its own: they are committed as
  // soon as the file is done, so that an interrupt keeps the finished ones.
  if (!call.output_dir.empty()) {
    std::size_t written = 0;
    try {
      for (std::size_t i = 0; i < matrices.size(); ++i) {
        // Runs before the OutputSet exists, so an interrupt during the computation finds no
        // temporary of this matrix to remove.
        const core::PathAnalysis analysis = analyse(i);
        const ReadMatrix& m = matrices[i];
        OutputSet files(&interrupt_flag());
        if (pictures) {
          files.add_file(picture_name(m.path)).write(picture_of(analysis, m));
        }
        write_result(files.add_file(result_name(m.path)), analysis, m, true);
        files.commit();
        // Reached only once commit has returned, so a matrix interrupted before its renames is not
        // counted as written.
        ++written;
      }
    } catch (const core::Cancelled&) {
      // With nothing committed the exception goes on to the caller. Once outputs are in place,
      // guarded_main's message that nothing was written would be false, so that case is reported
      // here.
      if (written == 0) throw;
      report(program, fmt::format("interrupted; the outputs of the first {} of {} files were written", written,
                                  matrices.size()));
      die_of_signal(interrupting_signal());
      return interrupted_exit_status();
    }
    return status;
  }

  // The analyses hold the counts only; the paths are listed anew as each
  // result is written.
  std::vector<core::PathAnalysis> analyses;
  // Every analysis is finished before the first output is opened, and analyses[i] belongs to
  // matrices[i].
  for (std::size_t i = 0; i < matrices.size(); ++i) analyses.push_back(analyse(i));

  OutputSet files(&interrupt_flag());
  if (pictures) {
    for (std::size_t i = 0; i < matrices.size(); ++i) {
      // Without per-matrix outputs there is exactly one matrix here, so settings.plot is added
      // once.
      files.add_file(picture_name(matrices[i].path)).write(picture_of(analyses[i], matrices[i]));
    }
  }
  {
    // The reference stays valid while `files` lives, since the set owns each output through a
    // pointer of its own.
    OutputStream& out = settings.output.empty() ? files.add_standard_output() : files.add_file(settings.output);
    // One matrix without the column FILE is written bare, so a single JSON document is not wrapped
    // in an array.
    if (!several && !file_column) {
      results.write(out, analyses.front(), matrices.front().matrix, matrices.front().source);
    } else if (settings.format == Format::json) {
      out.write("[\n");
      for (std::size_t i = 0; i < matrices.size(); ++i) {
        // Each document gets a wrapper of its own, while the brackets and separators go straight
        // to `out`: a comma after every document but the last.
        formats::OpenEndedStream document(out);
        results.write(document, analyses[i], matrices[i].matrix, matrices[i].source);
        out.write(i + 1 < matrices.size() ? ",\n" : "\n");
      }
      out.write("]\n");
    } else {
      // Only CSV arrives here, as text with several matrices was refused above. The header is
      // asked for with the first matrix alone, so the tables read as one.
      for (std::size_t i = 0; i < matrices.size(); ++i) write_result(out, analyses[i], matrices[i], i == 0);
    }
  }
  // Nothing has its final name before this call; an exception earlier leaves the old files as they
  // were.
  files.commit();
  return status;
}

}  // namespace batch
