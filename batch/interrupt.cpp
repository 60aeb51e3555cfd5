// The signal handlers of the batch commands.
#include "batch/interrupt.h"

#include <csignal>

#include "batch/failures.h"
#include "batch/platform_signals.h"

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
  catch_stop_requests(on_interrupt);
  ignore_write_signals();
}

const std::atomic<bool>& interrupt_flag() { return requested; }

int interrupted_exit_status() { return first_signal.load() == SIGTERM ? kExitTerminated : kExitInterrupted; }

}  // namespace batch
