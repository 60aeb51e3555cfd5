// How a program learns that it is asked to stop, on each system, and the
// reads and waits that such a request ends. This layer includes nothing of
// the project; the batch commands' interrupt is written over it. (The
// dialogues end on fewer signals, and wait for a typed line otherwise: their
// own mapping is recordio/platform_signals.h.)
//
// POSIX: every signal whose default action ends the process (SIGINT, SIGTERM,
// SIGHUP, SIGQUIT, SIGUSR1, SIGALRM, a CPU time limit's SIGXCPU, the
// real-time signals, ...), caught with sigaction without restart, so that a
// read that waits returns at once; SIGPIPE and SIGXFSZ ignored, so that a
// closed pipe or a file size limit shows as a failed write. The signals of
// faults (SIGSEGV, SIGFPE, SIGABRT, ...) are requests only when another
// process sent them; a real fault still ends the process at once.
// Windows: the console control handler. Ctrl-C and Ctrl-Break count as
// SIGINT; closing the console window, logging off and shutting down as
// SIGTERM (the system ends the process a few seconds later, which leaves
// the program that long to remove its temporaries). No signal interrupts a
// read there: a read of a pipe or the console runs on a thread of its own,
// and the wait for it looks at the flag in between.
#pragma once

#include <cstddef>
#include <vector>

namespace os {

// Calls `handler` with the signal's number for every request to stop. On
// Windows it runs on a thread of its own, elsewhere as a signal handler: it
// may only set atomic flags.
void catch_stop_requests(void (*handler)(int));

// The signals caught as requests to stop (see above).
std::vector<int> stop_signals();

// Where writes can raise signals (SIGPIPE, SIGXFSZ), ignores them.
void ignore_write_signals();

// Reads at most `size` bytes of `fd` into `buffer`, waiting for them unless
// `stopped()` is true or turns true during the wait: then -1 with errno
// EINTR. Otherwise the count, 0 at the end, or -1 with errno.
std::ptrdiff_t read_unless_stopped(int fd, char* buffer, std::size_t size, bool (*stopped)());

// Waits at most `milliseconds` until `fd` takes a write (`writing`) or has
// something to read: more than 0 when it does (or has an error that the call
// will name), 0 when the time is up, -1 with errno. Windows cannot ask this
// of a pipe or a device, nor WebAssembly of anything: there it is always
// more than 0 (WebAssembly after a sleep before a write), a write that
// cannot go on waits in the write, and a read in read_unless_stopped.
int wait_ready(int fd, bool writing, int milliseconds);

// The number of SIGPIPE (13 on Windows, which has no such signal), for the
// end of a program whose reader has gone.
extern const int kBrokenPipeSignal;

// Ends the process as `signal_number` ends it: POSIX raises the signal with
// its default action; Windows, which has no such death, exits with 128 plus
// the number, the status a POSIX shell shows for it.
[[noreturn]] void exit_as_signalled(int signal_number);

}  // namespace os
