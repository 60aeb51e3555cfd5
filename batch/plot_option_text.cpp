// Reading the picture options of the batch commands.
#include "batch/plot_option_text.h"

#include <CLI/CLI.hpp>

#include "core/competition_table.h"
#include "formats/number_options.h"

namespace batch {

void add_plot_options(CLI::App& app, PlotOptionText& text, bool panels) {
  text.title_option = app.add_option("--title", text.title, "the title of the picture (default: the run)")
                          ->type_name("TEXT");
  app.add_option("--max-length", text.max_length,
                 "count, tabulate and draw the lengths 1 to L only (observed and random)")
      ->type_name("L");
  if (panels) {
    app.add_flag("--all-panels", text.all_panels, "also draw the lengths where M = 0 and no random matrix had a path");
  }
}

formats::PlotOptions resolve_plot_options(const PlotOptionText& text) {
  formats::PlotOptions options;
  if (text.title_option != nullptr && text.title_option->count() > 0) options.title = text.title;
  if (!text.max_length.empty()) {
    options.max_length =
        static_cast<int32_t>(formats::read_whole_number(text.max_length, 1, core::kMostSpecies - 1, "--max-length"));
  }
  options.all_panels = text.all_panels;
  return options;
}

}  // namespace batch
