// The requests to stop on this system: which signals count as one, that a
// wait they interrupt is not restarted, that a fault the program causes
// itself still ends it, the read and the wait that look at the flag, and a
// death by the signal that was asked for.
#include "os/signals.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>

namespace os {
namespace {

std::atomic<int> caught{0};
extern "C" void note_signal(int signal_number) { caught.store(signal_number); }

bool never() { return false; }
bool always() { return true; }

TEST(StopSignals, EveryEndingSignalIsARequestAndNoneOfTheOthers) {
  const std::vector<int> signals = stop_signals();
  const auto has = [&](int n) { return std::find(signals.begin(), signals.end(), n) != signals.end(); };
  for (const int n : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU, SIGSEGV, SIGABRT}) {
    EXPECT_TRUE(has(n)) << n;
  }
#if defined(SIGRTMIN)
  EXPECT_TRUE(has(SIGRTMIN) && has(SIGRTMAX));
#endif
  // Ignored (a failed write tells them), not catchable, or harmless by default.
  for (const int n : {SIGPIPE, SIGXFSZ, SIGKILL, SIGSTOP, SIGCHLD, SIGCONT, SIGWINCH, SIGURG}) {
    EXPECT_FALSE(has(n)) << n;
  }
}

// In a child process of its own, since the handlers stay.
TEST(StopSignals, ASignalSentIsHandedToTheHandlerWithItsNumber) {
  for (const int n : {SIGINT, SIGTERM, SIGHUP, SIGUSR1, SIGSEGV, SIGFPE}) {
    EXPECT_EXIT(
        {
          catch_stop_requests(note_signal);
          std::raise(n);
          std::_Exit(caught.load() == n ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "")
        << n;
  }
}

TEST(StopSignals, AFaultTheProgramCausesItselfStillEndsIt) {
  EXPECT_EXIT(
      {
        catch_stop_requests(note_signal);
        void* page = ::mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (page == MAP_FAILED) std::_Exit(2);
        *static_cast<volatile char*>(page) = 1;
        std::_Exit(caught.load() == 0 ? 3 : 4);
      },
      ::testing::KilledBySignal(SIGSEGV), "");
}

TEST(StopSignals, AReadThatWaitsEndsWhenARequestComes) {
  EXPECT_EXIT(
      {
        catch_stop_requests(note_signal);
        int ends[2];
        if (::pipe(ends) != 0) std::_Exit(2);
        itimerval soon{};
        soon.it_value.tv_usec = 50000;
        ::setitimer(ITIMER_REAL, &soon, nullptr);
        char byte = 0;
        const std::ptrdiff_t n = read_unless_stopped(ends[0], &byte, 1, never);
        std::_Exit(n == -1 && errno == EINTR && caught.load() == SIGALRM ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(Reads, AReadReadsUnlessStoppedAlreadyAndThenLeavesTheBytes) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  ASSERT_EQ(::write(ends[1], "ab", 2), 2);
  char buffer[4] = {};
  errno = 0;
  EXPECT_EQ(read_unless_stopped(ends[0], buffer, sizeof buffer, always), -1);
  EXPECT_EQ(errno, EINTR);
  EXPECT_EQ(read_unless_stopped(ends[0], buffer, sizeof buffer, never), 2);
  EXPECT_EQ(std::string(buffer, 2), "ab");
  ::close(ends[1]);
  EXPECT_EQ(read_unless_stopped(ends[0], buffer, sizeof buffer, never), 0);
  ::close(ends[0]);
}

TEST(Waits, AWaitEndsWhenThePipeIsReadyOrTheTimeIsUp) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  EXPECT_EQ(wait_ready(ends[0], false, 10), 0);
  EXPECT_GT(wait_ready(ends[1], true, 0), 0);
  ASSERT_EQ(::write(ends[1], "a", 1), 1);
  EXPECT_GT(wait_ready(ends[0], false, 0), 0);
  ::close(ends[0]);
  ::close(ends[1]);
}

TEST(Deaths, TheProcessEndsAsTheSignalAskedForEndsIt) {
  for (const int n : {SIGINT, SIGTERM, SIGPIPE}) {
    EXPECT_EXIT(
        {
          catch_stop_requests(note_signal);
          ignore_write_signals();
          exit_as_signalled(n);
        },
        ::testing::KilledBySignal(n), "")
        << n;
  }
  EXPECT_EQ(kBrokenPipeSignal, SIGPIPE);
}

}  // namespace
}  // namespace os
