// Ctrl-C (SIGINT), SIGTERM, SIGHUP and every other signal whose default
// action ends the process (see os/signals.h) as a flag that a run
// watches through core::RunControl::cancel and that every wait for an
// output looks at, so that the run stops within a tenth of a second and the
// command can remove its temporaries; the command then dies of the same signal, so that a
// calling shell loop stops too. SIGPIPE and SIGXFSZ are ignored, so that a
// closed pipe or a file size limit shows as a failed write: the temporaries
// are removed and the command then dies of SIGPIPE (a closed pipe, silently,
// as a filter ends) or reports the failure.
//
// The batch commands' waits live here: in slices, so that no blocked write
// or open outlasts an interrupt. How each system catches the signals (on
// Windows: the console control handler, with the same numbers) and waits is
// in os/signals.h.
#pragma once

#include <atomic>

namespace batch {

void install_signal_handling();

// Set by the first of those signals.
const std::atomic<bool>& interrupt_flag();

inline bool interrupt_requested() { return interrupt_flag().load(); }

// The signal that set the flag; SIGINT when none came (a cancelled run
// counts as interrupted).
int interrupting_signal();

// 128 plus interrupting_signal(): the status a shell shows for a command the
// signal ended, returned should the signal not end the process.
int interrupted_exit_status();

// Restores the default action of `signal_number` and raises it, so that the
// process ends as the signal ends it. Returns only if it did not.
void die_of_signal(int signal_number);

// The number of SIGPIPE, for a write to a pipe that nobody reads any more.
int broken_pipe_signal();

// Waits until `fd` takes a write, in slices of at most 20 ms, throwing
// core::Cancelled once the flag is set. Returns false when the wait itself
// fails (errno set).
bool wait_until_writable(int fd);

// The same for a read: waits until `fd` has something to read (or its end).
bool wait_until_readable(int fd);

// Sleeps for a slice of the same length, throwing core::Cancelled once the
// flag is set; for an open that must be tried again.
void pause_a_slice();

}  // namespace batch
