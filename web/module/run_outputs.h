// What the page gets from one run: every download the batch commands would
// write for the same input and settings (the result file text, the CSV
// tables, the JSON document, the picture), made by the batch commands' own
// code, or the one message a batch command would print for an input it
// refuses.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/run_control.h"
#include "formats/figure_fonts.h"

namespace web {

// How a run ended, with the exit statuses of the batch commands.
enum class Outcome { done = 0, failed = 1, refused = 2, cancelled = 130 };

struct RunOutputs {
  Outcome outcome = Outcome::done;
  std::string message;  // for failed and refused: the line a batch command prints after "PROGRAM: "
  // Named documents in a fixed order: for kadris "json", "text",
  // "summary.csv", "null.csv", "paths.csv", with the dominance indices
  // "indices.csv" and "scores.csv", then "svg", "notices"; for veltor
  // "json", "text", "csv", "svg"; for a matrix check "matrix", "notices".
  // "notices" holds the warnings kadris-batch writes to standard error, one
  // a line.
  std::vector<std::pair<std::string, std::string>> documents;
};

// What the observations are and how they become the 0/1 matrix, as
// kadris-batch's --input (matrix, counts, edges or auto) and --rule
// (majority or any) take them.
struct Observations {
  std::string form = "matrix";
  std::string rule = "majority";
};

// The picture as the batch commands' --title (none when `titled` is false),
// --no-title, --no-caption, --max-length (empty: every length) and
// --all-panels make it.
struct PictureSettings {
  bool titled = false;
  std::string title;
  bool no_title = false;
  bool no_caption = false;
  std::string max_length;
  bool all_panels = false;
};

// A picture of the last run as a file for a paper: the run's ("kadris" or
// "veltor"; for several files the `file`-th read), in `format` (svg, png or
// pdf), with the picture settings (their longest length aside: that is the
// run's) and the figure's size as --width (`width` in `width_unit`, mm or
// in; empty: the screen's layout), --font-size (points; empty: the default)
// and --resolution (pixels an inch, PNG; empty: 300) take them.
struct FigureSettings {
  std::string program;
  int file = 0;
  std::string format = "svg";
  PictureSettings picture;
  std::string width;
  std::string width_unit = "mm";
  std::string font_size;
  std::string resolution;
  // Also the picture for the page, "screen": an SVG of the screen's layout
  // with the title, caption and panels chosen.
  bool screen = false;
};

// The settings as typed on the page, read with the batch commands' rules
// for their options, so that a refusal says what was expected; each message
// names the setting by its label on the page.
// The dominance indices as kadris-batch's --indices, --index-iterations
// (empty: the iterations of the path test) and --scores (pij or dij) take
// them; their tests draw from the counter-based generator with the seed.
struct IndexSettings {
  bool wanted = false;
  std::string iterations;
  std::string scores = "pij";
};

// The random numbers: "generator" philox or classic, "seed" (empty: the
// generator's own default, 1 for philox, -1 for classic) and, for kadris,
// "null" cells or dyads (empty: dyads for counts and contests, cells for a
// 0/1 matrix). A page that names no generator is one made before there was a
// choice: its runs stay the classic ones it was made for.
struct KadrisSettings {
  std::string iterations = "1000";
  std::string seed;
  std::string generator;
  std::string null;
  std::string max_paths = "100000";
  Observations observations;
  PictureSettings picture;
  IndexSettings indices;
};

struct VeltorSettings {
  std::string species;
  std::string iterations;
  std::string theta;
  std::string seed;
  std::string generator;
  PictureSettings picture;
};

// Reads the file's bytes as kadris-batch reads them; the document "matrix"
// gives the species count, the names, whether the file named them, and the
// cells of the 0/1 matrix row by row, as JSON.
RunOutputs check_matrix(std::string_view bytes, std::string_view source, const Observations& observations);

// kadris-batch on the file's bytes, named `source` in messages and in the
// JSON document and the picture.
RunOutputs run_kadris(std::string_view bytes, std::string_view source, const KadrisSettings& settings,
                      const core::RunControl& control);

// veltor-batch with the species, iterations, THETA and seed given: the
// documents "table" (the run's settings and the rows of the long documents,
// as JSON), "rows" (the rows with matrices, for the page's table, as CSV
// with the shortest digits of each probability) and "svg". The run's counts are kept for veltor_document, which
// makes the long ones only when they are asked for.
RunOutputs run_veltor(const VeltorSettings& settings, const core::RunControl& control);

// The document `name` ("json", "text" or "csv") of the last veltor run, as
// veltor-batch writes it; refused when there was none, or at once, with
// the reason, when making it would take more than `memory` bytes.
RunOutputs veltor_document(std::string_view name, double memory);

// One of several files of a call.
struct SourceFile {
  std::string source;
  std::string_view bytes;
};

// kadris-batch --keep-going on several files: the files that do not read
// are skipped (document "skipped": the JSON array of their sources and
// messages) and the others analysed one after the other, `starting(i, n)`
// called before the i-th of n; the documents are the batch command's
// combined ones ("json", "summary.csv", "null.csv", "paths.csv", with the
// dominance indices "indices.csv" and "scores.csv", with a first column
// FILE), "svg:K" the picture of the K-th file read, and
// "notices". Refused when no file reads.
RunOutputs run_kadris_files(const std::vector<SourceFile>& files, const KadrisSettings& settings,
                            const core::RunControl& control, const std::function<void(int, int)>& starting);

// The picture of the last run that ended well ("figure", and "screen" when
// asked for), refused with the reason when there is none, when the
// settings do not read, when the panels do not fit the width at the font
// size, or when the image would have too many pixels.
RunOutputs figure(const FigureSettings& settings, const formats::FigureFonts& fonts);

}  // namespace web
