// The two kinds of failure a batch command reports, each with the exit
// status it ends with: a usage or input error (2), which is found before
// anything is computed or written, and a failure while running (1), such as a
// result that cannot be written; and a pipe that nobody reads any more.
#pragma once

#include <stdexcept>

#include "formats/usage_error.h"

namespace batch {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitRunFailure = 1;
inline constexpr int kExitUsageError = 2;
// --keep-going with no input file that could be read: nothing was written.
// (2 with --keep-going says that some were skipped and the rest written.)
inline constexpr int kExitNothingRead = 3;

// Refusals of files and settings by the readers are the same error.
using formats::UsageError;

struct RunFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A write to a pipe (standard output or a FIFO) whose reader has gone: the
// command ends silently, as a filter does.
struct BrokenPipe : std::runtime_error {
  BrokenPipe() : std::runtime_error("the reader of the output has gone") {}
};

}  // namespace batch
