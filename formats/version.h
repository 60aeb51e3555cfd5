// The version the batch commands report (--version and in their JSON), set by
// the build.
#pragma once

#include <string_view>

namespace formats {

std::string_view version();

}  // namespace formats
