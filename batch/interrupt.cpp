// The signal handlers of the batch commands.
#include "batch/interrupt.h"

#include <signal.h>

#include "batch/failures.h"

namespace batch {

namespace {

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

}  // namespace

void install_signal_handling() {
  struct sigaction action {};
  action.sa_handler = on_interrupt;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a read of standard input that waits is interrupted, so
  // that Ctrl-C ends a command still waiting for its matrix.
  action.sa_flags = 0;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
}

const std::atomic<bool>& interrupt_flag() { return requested; }

int interrupted_exit_status() { return first_signal.load() == SIGTERM ? kExitTerminated : kExitInterrupted; }

}  // namespace batch
