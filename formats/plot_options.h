// What the user chooses of a picture: its title, the lengths drawn, and
// whether panels that show nothing are kept, and what the members are called.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace formats {

struct PlotOptions {
  std::optional<std::string> title;   // --title; none: the command, file and run
  // --max-length: the lengths 1 to L only, counted (observed and random),
  // tabulated and drawn.
  std::optional<int32_t> max_length;
  // --all-panels: keep the panels where M = 0 and no random matrix held a
  // path (kadris-batch leaves them out by default and says which).
  bool all_panels = false;
  // --unit: what the N members of a group are called in the picture; none:
  // "individuals" for win counts and contest lists, "species" otherwise.
  std::optional<std::string> unit;
};

}  // namespace formats
