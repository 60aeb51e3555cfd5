// Ctrl-C (SIGINT) and SIGTERM as a flag that a run watches through
// core::RunControl::cancel, so that the run stops between iterations and the
// command can leave nothing behind; the command then ends with 128 plus the
// number of the signal (130 for SIGINT, 143 for SIGTERM), as a shell reports
// a command the signal ended. SIGPIPE and SIGXFSZ are ignored, so that a
// closed pipe or a file size limit shows as a failed write, which is reported
// and cleaned up, instead of killing the process with temporaries on disk.
#pragma once

#include <atomic>

namespace batch {

void install_signal_handling();

// Set by the first SIGINT or SIGTERM.
const std::atomic<bool>& interrupt_flag();

inline bool interrupt_requested() { return interrupt_flag().load(); }

// The exit status for the signal that set the flag: 130 for SIGINT (also
// when no signal came: a cancelled run counts as interrupted), 143 for SIGTERM.
int interrupted_exit_status();

}  // namespace batch
