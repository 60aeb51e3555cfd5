// The console on Linux: standard input and standard output.
//
// When standard input is a terminal, the terminal's own echo shows what is
// typed, and Enter's echo already ends the line. When it is a file or a pipe,
// the console echoes each line it reads itself, followed by CR LF, so that
// standard output holds byte for byte what the screen would show.
// CR, LF and CR LF each end a typed line. The end of standard input reads as
// the end-of-input character. Waiting for input is interrupted by Ctrl-C.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "recordio/channel.h"

namespace recordio {

inline constexpr char kEndOfInputChar = 26;  // Ctrl-Z

class Console {
 public:
  static constexpr int kMaxLine = 126;

  Console(int input_fd, int output_fd);

  int output_fd() const { return output_fd_; }
  bool input_is_terminal() const { return input_is_terminal_; }
  ConsolePhase& phase() { return phase_; }

  // Text straight to the screen, outside any channel.
  void show(std::string_view bytes);

  // One typed line of at most `max_chars` characters (the rest of a longer line
  // is dropped), echoed as the keyboard would show it. The end of input before
  // any character gives a line holding only the end-of-input character.
  std::string_view read_line(int max_chars);

 private:
  bool next_byte(char& c);  // false at the end of input

  int input_fd_;
  int output_fd_;
  bool input_is_terminal_;
  ConsolePhase phase_ = ConsolePhase::fresh_start;
  std::array<char, 4096> input_{};
  std::size_t input_pos_ = 0;
  std::size_t input_len_ = 0;
  bool input_ended_ = false;
  bool skip_lf_ = false;  // a CR ended the last line; an LF right after it belongs to it
  std::array<char, kMaxLine + 1> line_{};
};

}  // namespace recordio
