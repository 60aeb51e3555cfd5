// The picture options of the batch commands' command lines: --title,
// --max-length, --all-panels and --unit, read as text and then checked.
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
  std::string unit;
  const CLI::Option* title_option = nullptr;
  const CLI::Option* unit_option = nullptr;
};

// Adds --title, --max-length, --all-panels and --unit.
void add_plot_options(CLI::App& app, PlotOptionText& text);

// Throws UsageError naming the option.
formats::PlotOptions resolve_plot_options(const PlotOptionText& text);

}  // namespace batch
