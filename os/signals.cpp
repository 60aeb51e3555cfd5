// Requests to stop on POSIX systems and on Windows (see signals.h).
#include "os/signals.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <vector>

#if !defined(_WIN32)
#if !defined(__EMSCRIPTEN__)
#include <poll.h>
#endif
#include <pthread.h>
#include <chrono>
#include <thread>
#else
#include <io.h>
#include <process.h>
#include <windows.h>

#include <algorithm>
#include <memory>
#include <system_error>
#include <vector>
#endif

namespace os {

#if !defined(_WIN32)

namespace {

void (*stop_handler)(int) = nullptr;

// The faults a program may cause itself: one the kernel raised for a faulty
// instruction (si_code above 0) gets its default action back, so that the
// instruction faults again and ends the process as it would have; one sent
// by another process (kill, raise, sigqueue) is a request to stop.
extern "C" {
static void on_fault_signal(int signal_number, siginfo_t* info, void*) {
  if (info != nullptr && info->si_code > 0) {
    std::signal(signal_number, SIG_DFL);
    return;
  }
  stop_handler(signal_number);
}
}

bool is_fault_signal(int signal_number) {
  for (const int fault : {SIGABRT, SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP, SIGSYS}) {
    if (signal_number == fault) return true;
  }
  return false;
}

}  // namespace

std::vector<int> stop_signals() {
  std::vector<int> numbers{SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU, SIGVTALRM,
                           SIGPROF, SIGABRT, SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP, SIGSYS};
#if defined(SIGPOLL)
  numbers.push_back(SIGPOLL);
#elif defined(SIGIO)
  numbers.push_back(SIGIO);
#endif
#if defined(SIGPWR)
  numbers.push_back(SIGPWR);
#endif
#if defined(SIGSTKFLT)
  numbers.push_back(SIGSTKFLT);
#endif
#if defined(SIGEMT)
  numbers.push_back(SIGEMT);
#endif
#if defined(SIGLOST)
  numbers.push_back(SIGLOST);
#endif
#if defined(SIGRTMIN) && defined(SIGRTMAX)
  for (int n = SIGRTMIN; n <= SIGRTMAX; ++n) numbers.push_back(n);
#endif
  return numbers;
}

void catch_stop_requests(void (*handler)(int)) {
  stop_handler = handler;
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a read of standard input that waits is interrupted, so
  // that Ctrl-C ends a command still waiting for its matrix.
  action.sa_flags = 0;
  for (const int signal_number : stop_signals()) {
    if (is_fault_signal(signal_number)) {
      action.sa_flags = SA_SIGINFO;
      action.sa_sigaction = on_fault_signal;
    } else {
      action.sa_flags = 0;
      action.sa_handler = handler;
    }
    sigaction(signal_number, &action, nullptr);
  }
}

void ignore_write_signals() {
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
}

std::ptrdiff_t read_unless_stopped(int fd, char* buffer, std::size_t size, bool (*stopped)()) {
  if (stopped()) {
    errno = EINTR;
    return -1;
  }
  return ::read(fd, buffer, size);
}

#if !defined(__EMSCRIPTEN__)
int wait_ready(int fd, bool writing, int milliseconds) {
  pollfd watched{fd, static_cast<short>(writing ? POLLOUT : POLLIN), 0};
  return ::poll(&watched, 1, milliseconds);
}
#else
// No poll in WebAssembly: a short sleep before a write, after which it is
// tried again; a read goes ahead and waits in node.
int wait_ready(int, bool writing, int milliseconds) {
  if (writing) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  return 1;
}
#endif

const int kBrokenPipeSignal = SIGPIPE;

[[noreturn]] void exit_as_signalled(int signal_number) {
  std::signal(signal_number, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal_number);
  pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  std::raise(signal_number);
  std::_Exit(128 + signal_number);
}

#else

namespace {

constexpr DWORD kSliceMilliseconds = 10;
void (*stop_handler)(int) = nullptr;

BOOL WINAPI on_console_event(DWORD event) {
  const bool closing = event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT;
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && !closing) return FALSE;
  stop_handler(closing ? SIGTERM : SIGINT);
  // After a close the system ends the process once this returns: the main
  // thread is given the time to remove its temporaries and end by itself.
  if (closing) Sleep(4000);
  return TRUE;
}

}  // namespace

std::vector<int> stop_signals() { return {SIGINT, SIGTERM}; }

void catch_stop_requests(void (*handler)(int)) {
  stop_handler = handler;
  SetConsoleCtrlHandler(on_console_event, TRUE);
}

void ignore_write_signals() {}

// A read that runs on a thread of its own, with what it brings. The thread
// holds one reference and the caller another, so that a read the caller
// leaves keeps its buffer until it ends.
struct PendingRead {
  PendingRead(int fd, std::size_t size) : fd(fd), bytes(size) {}
  int fd;
  std::vector<char> bytes;
  std::ptrdiff_t count = -1;
  int error = 0;
};

unsigned __stdcall run_pending_read(void* argument) {
  const std::unique_ptr<std::shared_ptr<PendingRead>> held(static_cast<std::shared_ptr<PendingRead>*>(argument));
  PendingRead& pending = **held;
  pending.count = ::read(pending.fd, pending.bytes.data(), static_cast<unsigned>(pending.bytes.size()));
  pending.error = errno;
  return 0;
}

std::ptrdiff_t read_unless_stopped(int fd, char* buffer, std::size_t size, bool (*stopped)()) {
  if (stopped()) {
    errno = EINTR;
    return -1;
  }
  const DWORD type = GetFileType(reinterpret_cast<HANDLE>(_get_osfhandle(fd)));
  if (type == FILE_TYPE_DISK) return ::read(fd, buffer, static_cast<unsigned>(size));
  // A pipe or the console may keep the read waiting, and nothing interrupts
  // it (wine's pipes do not even say whether they hold anything): it runs on
  // a thread of its own while this one looks at the flag. A read abandoned
  // so goes with the process, which ends soon after. The thread is started
  // by the C runtime, not as a detached std::thread, and its end is the
  // signal of its handle: MinGW-w64's threads library now and then starts a
  // detached thread without running its function when the one before has
  // just ended, and the wait for what it was to bring never ended.
  const auto pending = std::make_shared<PendingRead>(fd, size);
  auto* held = new std::shared_ptr<PendingRead>(pending);
  const uintptr_t started = _beginthreadex(nullptr, 0, run_pending_read, held, 0, nullptr);
  if (started == 0) {
    const int error = errno;
    delete held;
    throw std::system_error(error, std::generic_category(), "cannot start the thread that reads");
  }
  const HANDLE thread = reinterpret_cast<HANDLE>(started);
  DWORD waited;
  while ((waited = WaitForSingleObject(thread, kSliceMilliseconds)) == WAIT_TIMEOUT) {
    if (stopped()) {
      CloseHandle(thread);
      errno = EINTR;
      return -1;
    }
  }
  CloseHandle(thread);
  if (waited != WAIT_OBJECT_0) {
    errno = EIO;
    return -1;
  }
  // Ctrl-C ends a read of the console by itself, before the handler's thread
  // has run: give it a moment, so that the end of the read is not taken for
  // the end of the input.
  if (type == FILE_TYPE_CHAR && pending->count <= 0) Sleep(5 * kSliceMilliseconds);
  if (pending->count <= 0 && stopped()) {
    errno = EINTR;
    return -1;
  }
  if (pending->count < 0) {
    errno = pending->error;
    return -1;
  }
  std::copy_n(pending->bytes.data(), pending->count, buffer);
  return pending->count;
}

int wait_ready(int, bool, int) { return 1; }

const int kBrokenPipeSignal = 13;

[[noreturn]] void exit_as_signalled(int signal_number) { std::_Exit(128 + signal_number); }

#endif

}  // namespace os
