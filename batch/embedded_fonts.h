// The faces the batch commands draw a PNG's and a PDF's text in, carried in
// the programs themselves (taken from the build machine's DejaVu Sans at
// build time), so that a picture is the same wherever the command runs.
#pragma once

#include "formats/figure_fonts.h"

namespace batch {

formats::FigureFonts embedded_fonts();

}  // namespace batch
