// The version the batch commands report (--version and in their JSON), set by
// the build.
#pragma once

#include <string_view>

namespace batch {

std::string_view version();

}  // namespace batch
