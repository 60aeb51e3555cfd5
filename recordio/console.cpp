// Standard input and output as the programs' console (see console.h).
#include "recordio/console.h"

#include <cerrno>
#include <csignal>
#include <poll.h>
#include <unistd.h>

#include "recordio/program_end.h"
#include "recordio/terminal.h"

namespace recordio {

Console::Console(int input_fd, int output_fd)
    : input_fd_(input_fd), output_fd_(output_fd), input_is_terminal_(is_terminal(input_fd)) {}

void Console::show(std::string_view bytes) {
  // A screen that has gone away (a closed pipe) is no reason to lose the result
  // file: console output that cannot be written is dropped.
  write_all(output_fd_, bytes);
}

bool Console::next_byte(char& c) {
  while (input_pos_ == input_len_) {
    if (input_ended_) return false;
    // Wait with Ctrl-C (and the other signals that end a run) blocked except
    // inside ppoll, so that one that arrives just before the wait cannot be
    // missed.
    sigset_t block, previous;
    sigemptyset(&block);
    for (const int signal_number : kEndingSignals) sigaddset(&block, signal_number);
    pthread_sigmask(SIG_BLOCK, &block, &previous);
    if (interrupt_requested()) {
      pthread_sigmask(SIG_SETMASK, &previous, nullptr);
      poll_interrupt();
    }
#if defined(__EMSCRIPTEN__)
    // No signal reaches a WebAssembly program: a plain blocking read.
    const int ready = 1;
#else
    pollfd p{input_fd_, POLLIN, 0};
    const int ready = ::ppoll(&p, 1, nullptr, &previous);
#endif
    ssize_t n = -1;
    int saved_errno = errno;
    if (ready > 0) {
      n = ::read(input_fd_, input_.data(), input_.size());
      saved_errno = errno;
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    poll_interrupt();
    if (ready < 0 || n < 0) {
      if (saved_errno == EINTR || saved_errno == EAGAIN) continue;
      input_ended_ = true;
      return false;
    }
    if (n == 0) {
      input_ended_ = true;
      return false;
    }
    input_pos_ = 0;
    input_len_ = static_cast<std::size_t>(n);
  }
  c = input_[input_pos_++];
  return true;
}

std::string_view Console::read_line(int max_chars) {
  int length = 0;
  bool any = false;
  char c;
  while (next_byte(c)) {
    if (skip_lf_) {
      skip_lf_ = false;
      if (c == '\n') continue;
    }
    any = true;
    if (c == '\r' || c == '\n') {
      skip_lf_ = c == '\r';
      break;
    }
    if (length < max_chars) line_[length++] = c;
  }
  if (!any) {
    line_[0] = kEndOfInputChar;
    return std::string_view(line_.data(), 1);
  }
  if (!input_is_terminal_) {
    // The keyboard's echo of the line, with Ctrl-Z shown as ^Z, and Enter.
    std::array<char, 2 * (kMaxLine + 1) + 2> echo;
    std::size_t n = 0;
    for (int i = 0; i < length; ++i) {
      if (line_[i] == kEndOfInputChar) {
        echo[n++] = '^';
        echo[n++] = 'Z';
      } else {
        echo[n++] = line_[i];
      }
    }
    echo[n++] = '\r';
    echo[n++] = '\n';
    show(std::string_view(echo.data(), n));
  }
  return std::string_view(line_.data(), static_cast<std::size_t>(length));
}

}  // namespace recordio
