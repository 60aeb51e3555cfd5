// Reading the picture options of the batch commands.
#include "batch/plot_option_text.h"

#include <CLI/CLI.hpp>

#include "batch/failures.h"
#include "core/competition_table.h"
#include "formats/number_options.h"

namespace batch {

void add_plot_options(CLI::App& app, PlotOptionText& text) {
  text.title_option = app.add_option("--title", text.title, "the title of the picture (default: the run)")
                          ->type_name("TEXT");
  app.add_option("--max-length", text.max_length,
                 "count, tabulate and draw the lengths 1 to L only (observed and random)")
      ->type_name("L");
  app.add_flag("--all-panels", text.all_panels, "also draw the lengths that no matrix, observed or random, has");
  text.unit_option = app.add_option("--unit", text.unit,
                 "what the picture calls the members of a group: individuals or species (default: individuals for "
                 "counts and contests, species for 0/1 matrices and random matrices)")
      ->type_name("UNIT");
}

formats::PlotOptions resolve_plot_options(const PlotOptionText& text) {
  formats::PlotOptions options;
  if (text.title_option != nullptr && text.title_option->count() > 0) options.title = text.title;
  if (!text.max_length.empty()) {
    options.max_length =
        static_cast<int32_t>(formats::read_whole_number(text.max_length, 1, core::kMostSpecies - 1, "--max-length"));
  }
  options.all_panels = text.all_panels;
  if (!text.unit.empty() || (text.unit_option != nullptr && text.unit_option->count() > 0)) {
    if (text.unit != "individuals" && text.unit != "species") {
      throw UsageError("--unit: expected individuals or species, found \"" + text.unit + "\"");
    }
    options.unit = text.unit;
  }
  return options;
}

}  // namespace batch
