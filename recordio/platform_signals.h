// The signals that end a dialogue's run, and the wait for a typed line that
// they interrupt, on each system. POSIX: SIGINT, SIGTERM and SIGHUP, caught
// with sigaction without restart, SIGPIPE ignored, and the wait done in ppoll
// with the ending signals deliverable only there. Elsewhere (Windows): SIGINT
// (Ctrl-C, Ctrl-Break) and SIGTERM through std::signal, and a plain read.
#pragma once

#include <csignal>
#include <cstddef>

namespace recordio {

// The signals that end a run the way Ctrl-C does: SIGINT itself, SIGTERM (a
// stop asked by another program) and, where it exists, SIGHUP (the terminal
// closed).
#if defined(SIGHUP)
inline constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};
#else
inline constexpr int kEndingSignals[] = {SIGINT, SIGTERM};
#endif

// Calls `handler` for every ending signal; a wait for input that one
// interrupts is not restarted.
void catch_ending_signals(void (*handler)(int));

// Where writing to a closed pipe raises SIGPIPE, ignores it: the write then
// fails and its caller decides.
void ignore_broken_pipes();

// Waits for input on `fd` and reads what is there, at most `size` bytes.
// Returns the count, 0 at the end of input, or -1 with errno set (EINTR when
// an ending signal came). Where signals can be blocked, one that arrives just
// before the wait cannot be missed: `arrived` is asked with them blocked, and
// they are let through only inside the wait.
std::ptrdiff_t read_unless_ended(int fd, char* buffer, std::size_t size, bool (*arrived)());

}  // namespace recordio
