// The signal handlers of the batch commands and the interruptible waits.
#include "batch/interrupt.h"

#include <signal.h>

#include <cerrno>
#include <poll.h>
#if defined(__EMSCRIPTEN__)
#include <chrono>
#include <thread>
#endif

#include "batch/failures.h"
#include "core/run_control.h"

namespace batch {

namespace {

constexpr int kSliceMilliseconds = 20;

std::atomic<bool> requested{false};
std::atomic<int> first_signal{0};
static_assert(std::atomic<bool>::is_always_lock_free, "the flag is set from a signal handler");
static_assert(std::atomic<int>::is_always_lock_free, "the signal number is set from a signal handler");

extern "C" {
// Internal linkage, so that it meets no handler of the same name elsewhere.
static void on_interrupt(int signal_number) {
  int none = 0;
  first_signal.compare_exchange_strong(none, signal_number);
  requested.store(true);
}
}

void throw_if_interrupted() {
  if (requested.load()) throw core::Cancelled();
}

}  // namespace

void install_signal_handling() {
  struct sigaction action {};
  action.sa_handler = on_interrupt;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a read of standard input that waits is interrupted, so
  // that Ctrl-C ends a command still waiting for its matrix.
  action.sa_flags = 0;
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal_number, &action, nullptr);
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
}

const std::atomic<bool>& interrupt_flag() { return requested; }

int interrupting_signal() {
  const int seen = first_signal.load();
  return seen != 0 ? seen : SIGINT;
}

int interrupted_exit_status() { return 128 + interrupting_signal(); }

int broken_pipe_signal() { return SIGPIPE; }

void die_of_signal(int signal_number) {
  signal(signal_number, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal_number);
  pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal_number);
}

namespace {

// Polls `fd` for `events` in slices until it is ready, looking at the flag
// between the slices.
bool wait_until(int fd, short events) {
#if defined(__EMSCRIPTEN__)
  // No poll there: a short sleep for a write, after which it is tried
  // again; a read goes ahead and waits in node.
  (void)fd;
  if (events == POLLOUT) pause_a_slice();
  return true;
#else
  while (true) {
    throw_if_interrupted();
    pollfd watched{fd, events, 0};
    const int ready = ::poll(&watched, 1, kSliceMilliseconds);
    if (ready > 0) return true;  // ready, or an error the call will name
    if (ready < 0 && errno != EINTR) return false;
  }
#endif
}

}  // namespace

bool wait_until_writable(int fd) { return wait_until(fd, POLLOUT); }

bool wait_until_readable(int fd) { return wait_until(fd, POLLIN); }

void pause_a_slice() {
  throw_if_interrupted();
#if defined(__EMSCRIPTEN__)
  std::this_thread::sleep_for(std::chrono::milliseconds(kSliceMilliseconds));
#else
  ::poll(nullptr, 0, kSliceMilliseconds);
#endif
  throw_if_interrupted();
}

}  // namespace batch
