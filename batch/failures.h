// The two kinds of failure a batch command reports, each with the exit
// status it ends with: a usage or input error (2), which is found before
// anything is computed or written, and a failure while running (1), such as a
// result that cannot be written; and the statuses of an interrupted run.
#pragma once

#include <stdexcept>

namespace batch {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitRunFailure = 1;
inline constexpr int kExitUsageError = 2;
inline constexpr int kExitInterrupted = 130;  // 128 + SIGINT
inline constexpr int kExitTerminated = 143;   // 128 + SIGTERM

struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct RunFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace batch
