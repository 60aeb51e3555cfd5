// The version string given by the build (batch/CMakeLists.txt).
#include "batch/version.h"

#ifndef COMPETITION_VERSION
#error "COMPETITION_VERSION is set by batch/CMakeLists.txt"
#endif

namespace batch {

std::string_view version() { return COMPETITION_VERSION; }

}  // namespace batch
