// The picture options of the batch commands' command lines: --title,
// --max-length and --all-panels, read as text and then checked.
#pragma once

#include <string>

#include "formats/plot_options.h"

namespace CLI {
class App;
class Option;
}  // namespace CLI

namespace batch {

// The picture options as typed, checked by resolve_plot_options.
struct PlotOptionText {
  std::string title;
  std::string max_length;
  bool all_panels = false;
  const CLI::Option* title_option = nullptr;
};

// Adds --title and --max-length, and with `panels` --all-panels.
void add_plot_options(CLI::App& app, PlotOptionText& text, bool panels);

// Throws UsageError naming the option.
formats::PlotOptions resolve_plot_options(const PlotOptionText& text);

}  // namespace batch
