// The run control of the analyses: the parallel engine's own (thread count,
// progress callback, poll, cancellation flag), under the core's names.
#pragma once

#include <cstdint>

#include "compute/run_control.h"

namespace core {

// The seed of the programs' own runs.
inline constexpr int32_t kProgramSeed = -1;

using RunControl = compute::RunControl;
using Cancelled = compute::Cancelled;

}  // namespace core
