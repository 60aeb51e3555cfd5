// The version the batch commands report (--version) and every JSON document
// carries, set by the build.
#pragma once

#include <string_view>

namespace formats {

std::string_view version();

}  // namespace formats
