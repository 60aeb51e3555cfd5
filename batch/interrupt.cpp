// The signal handlers of the batch commands and the interruptible waits;
// what differs between systems is in os/signals.cpp.
#include "batch/interrupt.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <thread>

#include "batch/failures.h"
#include "os/signals.h"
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
  os::catch_stop_requests(on_interrupt);
  os::ignore_write_signals();
}

const std::atomic<bool>& interrupt_flag() { return requested; }

int interrupting_signal() {
  const int seen = first_signal.load();
  return seen != 0 ? seen : SIGINT;
}

int interrupted_exit_status() { return 128 + interrupting_signal(); }

int broken_pipe_signal() { return os::kBrokenPipeSignal; }

void die_of_signal(int signal_number) { os::exit_as_signalled(signal_number); }

namespace {

enum class Readiness { readable, writable };

// Waits in slices until `fd` is ready for `events`, looking at the flag
// between the slices.
bool wait_until(int fd, Readiness events) {
  while (true) {
    throw_if_interrupted();
    const int ready = os::wait_ready(fd, events == Readiness::writable, kSliceMilliseconds);
    if (ready > 0) return true;  // ready, or an error the call will name
    if (ready < 0 && errno != EINTR) return false;
  }
}

}  // namespace

bool wait_until_writable(int fd) { return wait_until(fd, Readiness::writable); }

bool wait_until_readable(int fd) { return wait_until(fd, Readiness::readable); }

void pause_a_slice() {
  throw_if_interrupted();
  std::this_thread::sleep_for(std::chrono::milliseconds(kSliceMilliseconds));
  throw_if_interrupted();
}

}  // namespace batch
