// The runs of the page over the readers, fill check, listings, tables, JSON
// document, picture and result-file text of formats/, as the batch commands
// use them.
#include "web/module/run_outputs.h"

#include <fmt/format.h>

#include <atomic>
#include <cctype>
#include <cstdint>
#include <exception>
#include <functional>
#include <limits>
#include <new>
#include <optional>
#include <nlohmann/json.hpp>

#include "formats/output_stream.h"
#include "formats/csv_tables.h"
#include "formats/file_column_stream.h"
#include "formats/usage_error.h"
#include "formats/fill_check.h"
#include "formats/index_tables.h"
#include "formats/json_document.h"
#include "formats/listing_stream.h"
#include "formats/matrix_reader.h"
#include "formats/number_options.h"
#include "formats/observed_input.h"
#include "formats/picture_file.h"
#include "formats/plot_options.h"
#include "formats/output_format.h"
#include "formats/svg_plot.h"
#include "formats/version.h"
#include "formats/open_ended_stream.h"
#include "core/arithmetic_fault.h"
#include "core/competition_table.h"
#include "core/dominance_indices.h"
#include "core/loop_analysis.h"
#include "core/pair_census.h"
#include "core/path_analysis.h"
#include "veltor/result_report.h"

namespace web {

namespace {

// The fewest paths kadris-batch lists, other than none: every path of a
// matrix of up to 13 species, so that only larger communities can have a
// listing cut short.
constexpr int64_t kFewestListedPaths = 8178;

// A document collected in memory from the batch commands' writers.
class Collected : public formats::OutputStream {
 public:
  void write(std::string_view bytes) override { text.append(bytes); }
  std::string text;
};

template <class Write>
std::string collected(Write&& write) {
  Collected out;
  write(out);
  return std::move(out.text);
}

RunOutputs refusal(Outcome outcome, std::string message) {
  RunOutputs outputs;
  outputs.outcome = outcome;
  outputs.message = std::move(message);
  return outputs;
}

// Runs `body` and turns what it throws into the outcome and message a batch
// command would end with.
template <class Body>
RunOutputs guarded(Body&& body) {
  try {
    return body();
  } catch (const formats::UsageError& e) {
    return refusal(Outcome::refused, e.what());
  } catch (const core::Cancelled&) {
    return refusal(Outcome::cancelled, "interrupted; nothing was written");
  } catch (const core::ArithmeticFault& e) {
    return refusal(Outcome::failed, fmt::format("the computation failed: {}", e.what()));
  } catch (const std::bad_alloc&) {
    return refusal(Outcome::failed, "out of memory");
  } catch (const std::exception& e) {
    return refusal(Outcome::failed, fmt::format("failed: {}", e.what()));
  }
}

// The observed matrix as kadris-batch reads a file with --input and --rule,
// its fill checked: a text that does not read is refused with
// "SOURCE:LINE:COLUMN: MESSAGE"; the fill's warning, and how a contest
// list's first line was taken, go to `notices`.
formats::MatrixInput matrix_of(std::string_view bytes, std::string_view source, const Observations& observations,
                             std::string& notices) {
  formats::MatrixInput matrix;
  try {
    matrix = formats::read_observed(bytes, formats::input_form_named(observations.form),
                                  formats::dominance_rule_named(observations.rule));
  } catch (const formats::MatrixError& error) {
    throw formats::UsageError(formats::describe(error, source));
  }
  if (!matrix.note.empty()) notices += std::string(source) + ": " + matrix.note + "\n";
  if (const auto warning = formats::check_fill(matrix.table, source)) notices += *warning + "\n";
  return matrix;
}

int32_t whole_number(const std::string& text, int64_t lowest, int64_t highest, std::string_view label) {
  return static_cast<int32_t>(formats::read_whole_number(text, lowest, highest, label));
}

formats::PlotOptions picture_options(const PictureSettings& settings) {
  formats::PlotOptions options;
  if (settings.titled) options.title = settings.title;
  options.no_title = settings.no_title;
  options.no_caption = settings.no_caption;
  if (!settings.max_length.empty()) {
    options.max_length = whole_number(settings.max_length, 1, core::kMostSpecies - 1, "Lengths drawn up to");
  }
  options.all_panels = settings.all_panels;
  return options;
}

// The generator and seed of the settings (see KadrisSettings).
core::Sampling sampling_of(const std::string& generator, const std::string& seed) {
  core::Sampling sampling;
  if (!generator.empty()) {
    const auto named = core::generator_named(generator);
    if (!named) throw formats::UsageError(fmt::format("Generator: expected philox or classic, found \"{}\"", generator));
    sampling.generator = *named;
  }
  if (sampling.generator == core::Generator::classic) {
    if (!seed.empty()) sampling.classic_seed = whole_number(seed, INT32_MIN, INT32_MAX, "Seed");
  } else if (!seed.empty()) {
    sampling.counter_seed = formats::read_unsigned_number(seed, "Seed", " with the generator philox");
  }
  return sampling;
}

// The null model of the settings; none means each matrix's by its form.
std::optional<core::NullModel> null_of(const std::string& name) {
  if (name.empty()) return std::nullopt;
  const auto null = core::null_model_named(name);
  if (!null) throw formats::UsageError(fmt::format("Null model: expected cells or dyads, found \"{}\"", name));
  return null;
}

// The null model a matrix is drawn under: the one chosen, else dyads for
// counts and edges and cells for a 0/1 matrix, as the batch command does.
core::NullModel null_for(const std::optional<core::NullModel>& chosen, const formats::MatrixInput& matrix) {
  if (chosen) return *chosen;
  return matrix.form == formats::InputForm::matrix ? core::NullModel::cells : core::NullModel::dyads;
}


// The index settings read with kadris-batch's rules; the seed of the run
// goes to the counter-based generator as the batch command's --seed does.
core::IndexSettings index_settings(const IndexSettings& settings, int32_t path_iterations, uint64_t seed) {
  core::IndexSettings s;
  s.iterations =
      settings.iterations.empty() ? path_iterations : whole_number(settings.iterations, 1, INT32_MAX, "Index iterations");
  s.seed = seed;
  const auto method = core::score_method_named(settings.scores);
  if (!method) {
    throw formats::UsageError(fmt::format("Dominance scores: expected pij or dij, found \"{}\"", settings.scores));
  }
  s.method = *method;
  return s;
}

// The page stops a run by ending its worker, so no listing is ever asked
// to stop.
const std::atomic<bool> kNeverCancelled{false};

// The counts of the last veltor run, from which its long documents and its
// pictures are made when asked for, and the longest length it counted.
std::optional<core::LoopDistribution> last_distribution;
std::optional<int32_t> last_veltor_longest;

// What the pictures of the last kadris run that ended well are drawn from:
// each file's analysis, name and form, and the longest length counted.
struct KeptPicture {
  core::PathAnalysis analysis;
  std::string source;
  formats::InputForm form = formats::InputForm::matrix;
};
std::vector<KeptPicture> last_pictures;
std::optional<int32_t> last_kadris_longest;

// The figure's size as the settings give it, read as the batch commands
// read --width (the number with the unit chosen beside it, unless it holds
// its own) and --font-size, each named by its label on the page.
void size_options(const FigureSettings& settings, formats::PlotOptions& options) {
  if (!settings.font_size.empty()) {
    options.font_points =
        formats::read_points(settings.font_size, formats::kSmallestFontPoints, formats::kLargestFontPoints, "Font size");
  }
  if (!settings.width.empty()) {
    const bool unit_given = std::isalpha(static_cast<unsigned char>(settings.width.back())) != 0;
    const formats::Length width = formats::read_length(
        unit_given ? settings.width : settings.width + settings.width_unit, formats::kWidestPicturePoints, "Width");
    options.width_points = width.points;
    options.width_unit = width.unit;
    formats::check_figure_width(options, "Width");
  }
}

// The rows of veltor's result file, CSV and JSON, counted as formats::loop_rows
// makes them: every number of loops from 0 to the count possible, or for
// more than the dialogue's species to the largest that occurred.
int64_t document_rows(const core::LoopDistribution& distribution) {
  int64_t rows = 0;
  for (const core::LoopLength& l : distribution.lengths) {
    const bool wide = distribution.species > core::kDialogueMostSpecies;
    rows += 1 + (!wide ? static_cast<int64_t>(l.possible) : l.with_loops.empty() ? 0 : l.with_loops.back().count);
  }
  return rows;
}

// A count as a JSON number: its digits up to 2^64 - 1, beyond that the
// nearest double (which is what the page reads any number as).
nlohmann::ordered_json count_json(const core::ExactCount& count) {
  if (count <= std::numeric_limits<uint64_t>::max()) return nlohmann::ordered_json(static_cast<uint64_t>(count));
  return nlohmann::ordered_json(core::to_double(count));
}

// What was recognised of the observations, and their pairs as the counts
// give them.
nlohmann::ordered_json observed_form(const formats::MatrixInput& matrix) {
  nlohmann::ordered_json form = {{"form", formats::form_name(matrix.form)},
                                 {"rule", matrix.rule ? nlohmann::ordered_json(formats::rule_name(*matrix.rule))
                                                      : nlohmann::ordered_json()}};
  if (matrix.wins.species() > 0) {
    const core::PairCensus census = core::pair_census(matrix.wins);
    form["census"] = {{"individuals", census.individuals}, {"contests", count_json(census.contests)},
                      {"pairs", census.pairs},             {"known_pairs", census.known_pairs},
                      {"unknown_pairs", census.unknown_pairs}, {"tied_pairs", census.tied_pairs},
                      {"decided_pairs", census.decided_pairs}};
  }
  return form;
}

}  // namespace

RunOutputs check_matrix(std::string_view bytes, std::string_view source, const Observations& observations) {
  return guarded([&] {
    std::string notices;
    const formats::MatrixInput matrix = matrix_of(bytes, source, observations, notices);
    nlohmann::ordered_json cells = nlohmann::ordered_json::array();
    for (int32_t i = 1; i <= matrix.table.species(); ++i) {
      nlohmann::ordered_json row = nlohmann::ordered_json::array();
      for (int32_t j = 1; j <= matrix.table.species(); ++j) row.push_back(matrix.table(i, j));
      cells.push_back(std::move(row));
    }
    nlohmann::ordered_json document = {{"species", matrix.table.species()},
                                       {"names", matrix.names},
                                       {"names_from_file", matrix.named},
                                       {"matrix", std::move(cells)}};
    document.update(observed_form(matrix));
    RunOutputs outputs;
    outputs.documents.emplace_back("matrix", document.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    outputs.documents.emplace_back("notices", notices);
    return outputs;
  });
}

// The settings every kadris run reads alike, checked in this order.
struct KadrisPlan {
  int32_t iterations = 0;
  core::Sampling sampling;
  std::optional<core::NullModel> null;  // none: by the form read
  std::size_t max_paths = 0;
  formats::PlotOptions picture;
  core::IndexSettings index_run;
  // The longest length drawn is also the longest counted, as in the batch command.
  int32_t longest = core::kEveryLength;
};

KadrisPlan kadris_plan(const KadrisSettings& settings) {
  KadrisPlan plan;
  plan.iterations = whole_number(settings.iterations, 1, INT32_MAX, "Iterations");
  plan.sampling = sampling_of(settings.generator, settings.seed);
  plan.null = null_of(settings.null);
  plan.max_paths = static_cast<std::size_t>(formats::read_zero_or_whole_number(
      settings.max_paths, kFewestListedPaths, INT64_MAX, "Paths listed at most", "no listing"));
  plan.picture = picture_options(settings.picture);
  plan.index_run = index_settings(settings.indices, plan.iterations, plan.sampling.index_test_seed());
  plan.longest = plan.picture.max_length.value_or(core::kEveryLength);
  return plan;
}

RunOutputs run_kadris(std::string_view bytes, std::string_view source, const KadrisSettings& settings,
                      const core::RunControl& control) {
  return guarded([&] {
    KadrisPlan plan = kadris_plan(settings);
    std::string notices;
    const formats::MatrixInput matrix = matrix_of(bytes, source, settings.observations, notices);

    // The analysis holds the counts; each document that lists the paths
    // finds them anew, as the batch command writes it.
    plan.sampling.null = null_for(plan.null, matrix);
    core::PathAnalysis analysis =
        core::analyse_paths(matrix.table, plan.iterations, plan.sampling, control, 0, plan.longest);
    const formats::Listing listing{&matrix.table, plan.max_paths, &kNeverCancelled, plan.longest};
    analysis.listing_complete = listing.complete(analysis.paths_found);
    for (const std::string& line : formats::listing_notices(formats::Format::text, analysis, matrix.names, listing)) {
      notices += line + "\n";
    }
    std::optional<core::IndexAnalysis> indices;
    if (settings.indices.wanted) indices = core::analyse_indices(matrix.wins, plan.index_run, control);
    std::function<void(formats::JsonWriter&)> index_members;
    if (indices) index_members = [&](formats::JsonWriter& json) { formats::write_index_members(json, *indices, matrix.names); };
    RunOutputs outputs;
    outputs.documents.emplace_back("json", collected([&](auto& out) {
                                     formats::write_kadris_json(out, analysis, matrix, source, listing, index_members);
                                   }));
    outputs.documents.emplace_back("text", collected([&](auto& out) {
                                     out.write(formats::sampling_header(analysis.sampling, analysis.p_global));
                                     formats::write_result_text(out, analysis, listing);
                                     if (indices) out.write(formats::indices_text(*indices, matrix.names));
                                   }));
    // The tables begin with FILE, as the batch command writes them.
    const auto table = [&source](auto&& write) {
      return collected([&](formats::OutputStream& out) {
        formats::FileColumnStream with_file(out, source, true);
        write(with_file);
      });
    };
    outputs.documents.emplace_back(
        "summary.csv", table([&](auto& out) { out.write(formats::kadris_summary_csv(analysis, matrix)); }));
    outputs.documents.emplace_back("null.csv", table([&](auto& out) { out.write(formats::kadris_null_csv(analysis)); }));
    outputs.documents.emplace_back(
        "paths.csv", table([&](auto& out) { formats::write_paths_csv(out, analysis, matrix.names, listing); }));
    if (indices) {
      outputs.documents.emplace_back("indices.csv", table([&](auto& out) { out.write(formats::indices_csv(*indices)); }));
      outputs.documents.emplace_back(
          "scores.csv", table([&](auto& out) { out.write(formats::scores_csv(*indices, matrix.names)); }));
    }
    outputs.documents.emplace_back("svg", formats::kadris_plot(analysis, source, plan.picture, matrix.form));
    outputs.documents.emplace_back("notices", notices);
    last_pictures.clear();
    last_pictures.push_back({std::move(analysis), std::string(source), matrix.form});
    last_kadris_longest = plan.picture.max_length;
    return outputs;
  });
}

RunOutputs run_veltor(const VeltorSettings& settings, const core::RunControl& control) {
  return guarded([&] {
    const int32_t species = whole_number(settings.species, core::kFewestSpecies, core::kMostSpecies, "Species");
    const int32_t iterations = whole_number(settings.iterations, 1, INT32_MAX, "Iterations");
    const float theta = formats::read_theta(settings.theta, "THETA");
    const core::Sampling sampling = sampling_of(settings.generator, settings.seed);
    const formats::PlotOptions picture = picture_options(settings.picture);
    last_distribution.reset();
    last_veltor_longest = picture.max_length;
    core::LoopDistribution distribution = core::simulate_loops(species, iterations, theta, sampling, control,
                                                               picture.max_length.value_or(core::kEveryLength));
    // The rows with matrices only, as lines of text (a run of many species
    // lists millions of numbers of loops that no matrix held, and even these
    // rows are too many for the page to read as JSON at once).
    std::string rows = "L,LOOPS,COUNT,MATRICES,PROBABILITY\n";
    for (const core::LoopLength& l : distribution.lengths) {
      const std::string count = core::to_decimal(l.possible);
      const auto row = [&](int64_t loops, int64_t matrices) {
        const float p = core::loop_probability(matrices, iterations, 0, l.length, static_cast<int32_t>(loops));
        rows += fmt::format("{},{},{},{},{}\n", l.length, loops, count, matrices, static_cast<double>(p));
      };
      if (l.without_loops > 0) row(0, l.without_loops);
      for (const core::Occurrence& o : l.with_loops) row(o.count, o.matrices);
    }
    const nlohmann::ordered_json table = {
        {"version", formats::version()},
        {"input", {{"species", species}, {"iterations", iterations}, {"theta", static_cast<double>(theta)},
                   {"seed", sampling.generator == core::Generator::philox
                                ? nlohmann::ordered_json(sampling.counter_seed)
                                : nlohmann::ordered_json(sampling.classic_seed)},
                   {"generator", core::generator_name(sampling.generator)},
                   {"threads", distribution.threads}}},
        {"rows", document_rows(distribution)}};
    RunOutputs outputs;
    outputs.documents.emplace_back("table", table.dump());
    outputs.documents.emplace_back("rows", std::move(rows));
    outputs.documents.emplace_back("svg", formats::veltor_plot(distribution, picture));
    last_distribution = std::move(distribution);
    return outputs;
  });
}

RunOutputs veltor_document(std::string_view name, double memory) {
  return guarded([&] {
    if (!last_distribution) throw formats::UsageError("no veltor run to make a document of");
    // A row as the documents hold it and while they are made: its place in
    // the list of rows and its text (the JSON's rows are the longest).
    const double row_bytes = sizeof(formats::LoopRow) + (name == "json" ? 140 : name == "text" ? 48 : 32);
    const double needed = 2 * row_bytes * static_cast<double>(document_rows(*last_distribution));
    if (needed > memory) {
      throw formats::UsageError(fmt::format(
          "this document has {} rows, about {} MB to make, more than the page's memory for it ({} MB); "
          "veltor-batch writes it to a file",
          document_rows(*last_distribution), static_cast<int64_t>(needed / 1e6), static_cast<int64_t>(memory / 1e6)));
    }
    RunOutputs outputs;
    if (name == "json") {
      outputs.documents.emplace_back("json", formats::veltor_json(*last_distribution));
    } else if (name == "text") {
      outputs.documents.emplace_back("text", formats::sampling_header(last_distribution->sampling) +
                                               veltor::result_file_text(*last_distribution));
    } else if (name == "csv") {
      outputs.documents.emplace_back("csv", formats::veltor_csv(*last_distribution));
    } else {
      throw formats::UsageError(fmt::format("no veltor document {}", name));
    }
    return outputs;
  });
}

RunOutputs run_kadris_files(const std::vector<SourceFile>& files, const KadrisSettings& settings,
                            const core::RunControl& control, const std::function<void(int, int)>& starting) {
  return guarded([&] {
    KadrisPlan plan = kadris_plan(settings);

    // Every file is read before anything is computed; those that do not
    // read are reported and skipped.
    struct Read {
      const SourceFile* file;
      formats::MatrixInput matrix;
    };
    std::vector<Read> read;
    std::string notices;
    nlohmann::ordered_json skipped = nlohmann::ordered_json::array();
    std::string refusals;
    for (const SourceFile& f : files) {
      try {
        read.push_back({&f, matrix_of(f.bytes, f.source, settings.observations, notices)});
      } catch (const formats::UsageError& e) {
        skipped.push_back({{"source", f.source}, {"message", e.what()}});
        refusals += std::string(e.what()) + "\n";
      }
    }
    if (read.empty()) throw formats::UsageError(refusals + "no matrix was read; nothing was written");

    std::vector<core::PathAnalysis> analyses;
    std::vector<formats::Listing> listings;
    std::vector<core::IndexAnalysis> indices;
    for (std::size_t i = 0; i < read.size(); ++i) {
      starting(static_cast<int>(i + 1), static_cast<int>(read.size()));
      plan.sampling.null = null_for(plan.null, read[i].matrix);
      core::PathAnalysis& analysis =
          analyses.emplace_back(core::analyse_paths(read[i].matrix.table, plan.iterations, plan.sampling, control, 0,
                                                    plan.longest));
      const formats::Listing& listing = listings.emplace_back(
          formats::Listing{&read[i].matrix.table, plan.max_paths, &kNeverCancelled, plan.longest});
      analysis.listing_complete = listing.complete(analysis.paths_found);
      for (const std::string& line :
           formats::listing_notices(formats::Format::text, analysis, read[i].matrix.names, listing)) {
        notices += read[i].file->source + ": " + line + "\n";
      }
      if (settings.indices.wanted) {
        indices.push_back(core::analyse_indices(read[i].matrix.wins, plan.index_run, control));
      }
    }

    RunOutputs outputs;
    outputs.documents.emplace_back("json", collected([&](formats::OutputStream& out) {
      out.write("[\n");
      for (std::size_t i = 0; i < read.size(); ++i) {
        formats::OpenEndedStream document(out);
        std::function<void(formats::JsonWriter&)> index_members;
        if (!indices.empty()) {
          index_members = [&](formats::JsonWriter& json) {
            formats::write_index_members(json, indices[i], read[i].matrix.names);
          };
        }
        formats::write_kadris_json(document, analyses[i], read[i].matrix, read[i].file->source, listings[i],
                                   index_members);
        out.write(i + 1 < read.size() ? ",\n" : "\n");
      }
      out.write("]\n");
    }));
    // The tables with the file of each row first, as the batch command
    // writes them for several files.
    const auto table = [&](auto&& write) {
      return collected([&](formats::OutputStream& out) {
        for (std::size_t i = 0; i < read.size(); ++i) {
          formats::FileColumnStream rows(out, read[i].file->source, i == 0);
          write(rows, i);
        }
      });
    };
    outputs.documents.emplace_back("summary.csv", table([&](formats::OutputStream& out, std::size_t i) {
      out.write(formats::kadris_summary_csv(analyses[i], read[i].matrix));
    }));
    outputs.documents.emplace_back("null.csv", table([&](formats::OutputStream& out, std::size_t i) {
      out.write(formats::kadris_null_csv(analyses[i]));
    }));
    outputs.documents.emplace_back("paths.csv", table([&](formats::OutputStream& out, std::size_t i) {
      formats::write_paths_csv(out, analyses[i], read[i].matrix.names, listings[i]);
    }));
    if (!indices.empty()) {
      outputs.documents.emplace_back("indices.csv", table([&](formats::OutputStream& out, std::size_t i) {
        out.write(formats::indices_csv(indices[i]));
      }));
      outputs.documents.emplace_back("scores.csv", table([&](formats::OutputStream& out, std::size_t i) {
        out.write(formats::scores_csv(indices[i], read[i].matrix.names));
      }));
    }
    for (std::size_t i = 0; i < read.size(); ++i) {
      outputs.documents.emplace_back(
          fmt::format("svg:{}", i),
          formats::kadris_plot(analyses[i], read[i].file->source, plan.picture, read[i].matrix.form));
    }
    outputs.documents.emplace_back("skipped", skipped.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    outputs.documents.emplace_back("notices", notices);
    last_pictures.clear();
    for (std::size_t i = 0; i < read.size(); ++i) {
      last_pictures.push_back({std::move(analyses[i]), read[i].file->source, read[i].matrix.form});
    }
    last_kadris_longest = plan.picture.max_length;
    return outputs;
  });
}

RunOutputs figure(const FigureSettings& settings, const formats::FigureFonts& fonts) {
  return guarded([&] {
    const auto format = formats::picture_format_named(settings.format);
    if (!format) throw formats::UsageError(fmt::format("no picture format {}", settings.format));
    formats::PlotOptions options = picture_options(settings.picture);
    const double resolution =
        settings.resolution.empty()
            ? formats::kDefaultPixelsPerInch
            : static_cast<double>(formats::read_whole_number(settings.resolution, formats::kLowestResolution,
                                                             formats::kHighestResolution, "PNG resolution"));
    size_options(settings, options);
    // The lengths drawn are those the run counted.
    const auto drawn = [&](formats::PlotOptions o) {
      if (settings.program == "kadris") {
        if (settings.file < 0 || static_cast<std::size_t>(settings.file) >= last_pictures.size()) {
          throw formats::UsageError("no kadris run to draw: run it first");
        }
        const KeptPicture& kept = last_pictures[static_cast<std::size_t>(settings.file)];
        o.max_length = last_kadris_longest;
        return formats::kadris_figure(kept.analysis, kept.source, o, kept.form);
      }
      if (settings.program != "veltor") throw formats::UsageError(fmt::format("no program {}", settings.program));
      if (!last_distribution) throw formats::UsageError("no veltor run to draw: run it first");
      o.max_length = last_veltor_longest;
      return formats::veltor_figure(*last_distribution, o);
    };
    RunOutputs outputs;
    // A figure that cannot be laid out or drawn (the panels too narrow for
    // the font size, an image of too many pixels) is refused with the
    // writer's reason.
    try {
      outputs.documents.emplace_back("figure", formats::picture_file(drawn(options), *format, fonts, resolution));
    } catch (const std::invalid_argument& e) {
      throw formats::UsageError(e.what());
    }
    if (settings.screen) {
      options.width_points.reset();
      options.font_points.reset();
      outputs.documents.emplace_back("screen", formats::picture_file(drawn(options), formats::PictureFormat::svg, fonts));
    }
    return outputs;
  });
}

}  // namespace web
