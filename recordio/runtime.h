// The record I/O layer's state for one run: the console and its channel
// (unit 0), the result file (unit 7), the name source of the blank-name
// procedure, and the program step that error reports name. Internal to the
// layer; programs use records.h, result_file.h and program_end.h.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "recordio/channel.h"
#include "recordio/console.h"
#include "recordio/place.h"

namespace recordio {

inline constexpr std::size_t kMaxReportedName = 21;

struct FixedName {
  std::array<char, 84> text{};
  std::size_t length = 0;
  std::string_view view() const { return std::string_view(text.data(), length); }
  void assign(std::string_view s) {
    length = std::min(s.size(), text.size());
    for (std::size_t i = 0; i < length; ++i) text[i] = s[i];
  }
};

struct ResultFile {
  int unit = 0;
  std::optional<Channel> channel;
  FixedName reported_name;  // as typed, trimmed, cut to 21 characters
  FixedName path;           // the file on disk (empty for a device)
  bool owns_fd = false;
  bool scratch = false;     // deleted at the program end
};

struct NameSource {
  FixedName text;
  std::size_t position = 0;
  bool empty = true;
  bool command_line_used = false;
};

struct Runtime {
  Console console;
  Channel console_channel;
  ResultFile result;
  NameSource names;
  FixedName command_line;
  bool command_line_too_long = false;
  bool end_of_input_pending = false;  // a Ctrl-Z ended the last line after other characters
  uint16_t routine = 0;
  uint16_t step = 0;
  bool report_given = false;
  bool ended = false;

  Runtime(int input_fd, int output_fd);
};

// The current run; start_runtime must have been called.
Runtime& runtime();
bool runtime_started();

// Begins a run on the given console descriptors with the command-line text.
void start_runtime(int input_fd, int output_fd, std::string_view command_line);

// Closes the result file if it is open: the records it holds are written, a
// record left open gets its line end, a disk file its end-of-file byte, a
// scratch file is deleted. When the disk refuses some of those bytes, returns
// the place of the statement that wrote the first of them, or `closing` for
// the closing bytes.
std::optional<Place> close_result_unit(const Place& closing = Place{});

// Writes the records the result file holds, before the run shows or reads
// anything on the console. When the disk refuses them, the run ends there
// with the Device full report of the statement that wrote the first byte
// refused, as it would have ended at that statement had every record been
// written the moment it ended.
void write_held_result();

// The same without the report: the place of that statement, if any. For the
// error report, which gives that failure instead of its own.
std::optional<Place> write_held_result_or_refusal();

// The channel of a unit that takes write statements, with the name its error
// reports give; nullptr when the unit is not open.
Channel* channel_for_unit(int unit, std::string_view& name);

}  // namespace recordio
