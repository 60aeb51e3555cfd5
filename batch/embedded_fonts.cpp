// The embedded faces: the arrays written at build time by embed_file.cmake.
#include "batch/embedded_fonts.h"

#include <cstddef>

extern const unsigned char sans_regular[];
extern const std::size_t sans_regular_size;
extern const unsigned char sans_bold[];
extern const std::size_t sans_bold_size;

namespace batch {

formats::FigureFonts embedded_fonts() {
  return {{sans_regular, sans_regular_size}, {sans_bold, sans_bold_size}};
}

}  // namespace batch
