// The faces a figure's text is drawn in, for the writers that draw or embed
// glyphs (PNG, PDF): the bytes of a regular and a bold TrueType file. The
// batch commands carry them in their programs; the web page fetches them
// beside its module when a figure is asked for. SVG names the generic
// sans-serif family instead and needs none.
#pragma once

#include <span>

namespace formats {

struct FigureFonts {
  std::span<const unsigned char> regular;
  std::span<const unsigned char> bold;
};

}  // namespace formats
