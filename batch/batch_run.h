// kadris-batch over one matrix file or several in one call: every file read
// (and, with --keep-going, the ones that do not read reported and skipped),
// every matrix analysed with the same seed and iteration count, so that each
// result is its single run's, and the outputs delivered together:
// - CSV tables begin with a column FILE (the path as given) unless
//   --no-file-column (one file only);
// - one matrix: the result, the picture to --plot FILE.svg;
// - several: the CSV tables one after the other under one header, JSON as an
//   array of the single runs' documents, in the order given;
// - --output-dir DIR: one result per matrix in DIR, named after the matrix
//   file's base name with the format's ending (NAME.txt, NAME.TABLE.csv such
//   as NAME.summary.csv, NAME.json), and with several matrices or
//   --output-dir, --plot names a folder that gets one picture per matrix
//   (NAME.svg, or NAME.png or NAME.pdf by --plot-format).
// The outputs of a call are replaced all together or not at all, except with
// --output-dir, where each matrix's own outputs are committed as soon as it
// is done, so that an interrupt or a failure keeps the matrices finished.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "batch/atomic_output.h"
#include "formats/edge_reader.h"
#include "formats/file_column_stream.h"
#include "formats/open_ended_stream.h"
#include "formats/matrix_reader.h"
#include "batch/plot_option_text.h"
#include "batch/run_options.h"
#include "formats/plot_options.h"
#include "core/dominance.h"
#include "core/path_analysis.h"

namespace batch {

struct MatrixCall {
  std::vector<std::string> paths;  // as given; "-" for standard input
  std::optional<formats::InputForm> form = formats::InputForm::matrix;  // none: recognised file by file
  core::DominanceRule rule = core::DominanceRule::majority;
  formats::ContestLayout layout;
  std::string table = "summary";  // the CSV table, which names the results in a folder: NAME.summary.csv
  bool file_column = true;        // CSV tables begin with the column FILE
  bool keep_going = false;
  std::string output_dir;   // empty: none
  std::string plot_folder;  // with several matrices or --output-dir: where the pictures go
  formats::PlotOptions plot;
  PictureForm picture;  // of the --plot file or of every picture in plot_folder
};

// The result of one matrix in the chosen format and table, as the single run
// writes it: `prepare` completes the analysis (which holds the counts only)
// and says on standard error what the single run says of its listing;
// `write` writes the result, listing the paths as it goes.
struct MatrixResults {
  std::function<void(core::PathAnalysis& analysis, const formats::MatrixInput& matrix, const std::string& source)> prepare;
  std::function<void(OutputStream& out, const core::PathAnalysis& analysis, const formats::MatrixInput& matrix,
                     const std::string& source)>
      write;
};

// Whether the call writes per matrix (several matrices or --output-dir); in
// that case --plot names a folder.
bool per_matrix_outputs(const std::vector<std::string>& paths, const std::string& output_dir);

// The generator, seed and null model of a matrix's run: --null when given,
// else dyads for win counts and contests, cells for a 0/1 matrix.
core::Sampling sampling_for(const RunSettings& settings, const formats::MatrixInput& matrix);

// Checks the combination of options and the names every output will have
// before anything is read (UsageError), runs every matrix and delivers the
// outputs. Returns the exit status: 0, 2 when --keep-going skipped a matrix
// and wrote the others, kExitNothingRead when it skipped every one.
int run_matrix_call(std::string_view program, const MatrixCall& call, const RunSettings& settings,
                    const MatrixResults& results);

// The name of a matrix's output in a folder: its base name with `extension`
// in place of its own ("data/meadow.csv", ".json" gives "meadow.json";
// standard input is "stdin").
std::string per_matrix_name(const std::string& path, std::string_view extension);

}  // namespace batch
