// The ending signals and the interruptible wait for input (see platform_signals.h).
#include "recordio/platform_signals.h"

#include <cerrno>
#include <unistd.h>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <poll.h>
#include <pthread.h>
#endif

namespace recordio {

#if !defined(_WIN32)  // POSIX: sigaction

void catch_ending_signals(void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no restart: a wait for input ends at once
  for (const int signal_number : kEndingSignals) sigaction(signal_number, &action, nullptr);
}

void ignore_broken_pipes() { std::signal(SIGPIPE, SIG_IGN); }

#else  // std::signal; Windows has no SIGPIPE

void catch_ending_signals(void (*handler)(int)) {
  for (const int signal_number : kEndingSignals) std::signal(signal_number, handler);
}

void ignore_broken_pipes() {}

#endif

#if defined(__linux__) && !defined(__EMSCRIPTEN__)  // ppoll: the signals let through only inside the wait

std::ptrdiff_t read_unless_ended(int fd, char* buffer, std::size_t size, bool (*arrived)()) {
  sigset_t block, previous;
  sigemptyset(&block);
  for (const int signal_number : kEndingSignals) sigaddset(&block, signal_number);
  pthread_sigmask(SIG_BLOCK, &block, &previous);
  if (arrived()) {
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    errno = EINTR;
    return -1;
  }
  pollfd p{fd, POLLIN, 0};
  const int ready = ::ppoll(&p, 1, nullptr, &previous);
  ssize_t n = -1;
  if (ready > 0) n = ::read(fd, buffer, size);
  const int saved_errno = errno;
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  errno = saved_errno;
  return n;
}

#else  // a plain read, asked after a look at the flag (no signal reaches WebAssembly)

std::ptrdiff_t read_unless_ended(int fd, char* buffer, std::size_t size, bool (*arrived)()) {
  if (arrived()) {
    errno = EINTR;
    return -1;
  }
  return ::read(fd, buffer, static_cast<unsigned>(size));
}

#endif

}  // namespace recordio
