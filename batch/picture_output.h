// The picture a batch command writes: its figure in the form chosen, the
// text of a PNG or PDF drawn in the faces the programs carry.
#pragma once

#include <string>

#include "batch/plot_option_text.h"
#include "formats/figure.h"

namespace batch {

// The bytes of the picture `path` (for messages) is to hold. Throws
// RunFailure when a PNG would have more pixels than a picture may have.
std::string picture_bytes(const formats::Figure& figure, const PictureForm& form, const std::string& path);

}  // namespace batch
