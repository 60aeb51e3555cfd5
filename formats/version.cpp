// The version string given by the build (formats/CMakeLists.txt).
#include "formats/version.h"

#ifndef COMPETITION_VERSION
#error "COMPETITION_VERSION is set by formats/CMakeLists.txt"
#endif

namespace formats {

std::string_view version() { return COMPETITION_VERSION; }

}  // namespace formats
