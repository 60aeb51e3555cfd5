// Record delivery to disk files and carriage-control devices (see channel.h).
#include "recordio/channel.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace recordio {
namespace {
constexpr std::string_view kLineEnd = "\r\n";
constexpr char kEndOfFile = 26;

// Bytes sent before a record for its control character.
std::string_view control_sequence(char control) {
  // Whatever the case, the control character is not printed. "+" returns the cursor without a line
  // feed, so the record overprints the current line; "0" adds a second line feed, which leaves a
  // blank line; an unknown character acts like a blank.
  switch (control) {
    case '+': return "\r";
    case '0': return "\r\n\n";
    case '1': return std::string_view("\r\n\f\b \r", 6);
    default: return kLineEnd;
  }
}
}  // namespace

// A write may take only part of the buffer, so the loop resumes at the first byte not yet taken.
// If 4 of 10 bytes go out and the next call fails, the result is 4, which write_held needs to find
// the statement at fault.
std::size_t write_until_refused(int fd, std::string_view bytes) {
  std::size_t taken = 0;
  while (taken < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + taken, bytes.size() - taken);
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    // A write that takes nothing without an error would otherwise repeat forever.
    if (n == 0) break;
    taken += static_cast<std::size_t>(n);
  }
  return taken;
}

bool write_all(int fd, std::string_view bytes) { return write_until_refused(fd, bytes) == bytes.size(); }

Channel::Channel(Kind kind, int fd, ConsolePhase* console_phase)
    : kind_(kind), fd_(fd), console_phase_(console_phase) {}

// The string is borrowed and must outlive the channel. The descriptor -1 is never written to,
// because send appends to memory first.
Channel::Channel(std::string& memory) : kind_(Kind::disk_file), fd_(-1), console_phase_(nullptr), memory_(&memory) {}

void Channel::hold_output() {
  if (kind_ != Kind::disk_file || memory_ != nullptr) return;
  holding_ = true;
  held_.reserve(kHeldBytes);
}

void Channel::send(std::string_view bytes, const Place& from) {
  if (memory_ != nullptr) {
    memory_->append(bytes);
    return;
  }
  if (!holding_) {
    if (!write_all(fd_, bytes)) throw WriteFailed{from};
    return;
  }
  // Written before appending, so pieces never split across blocks: with 65500 bytes held, a piece
  // of 100 would pass 65536 and starts a new block.
  if (held_.size() + bytes.size() > kHeldBytes) write_held();
  held_.append(bytes);
  if (!held_runs_.empty() && held_runs_.back().place == from) {
    held_runs_.back().end = held_.size();
  } else {
    held_runs_.push_back(HeldRun{held_.size(), from});
  }
}

void Channel::write_held() {
  if (held_.empty()) return;
  const std::size_t taken = write_until_refused(fd_, held_);
  Place refused{};
  const bool all_taken = taken == held_.size();
  if (!all_taken) {
    // The count taken is also the offset of the first refused byte. With runs ending at 40 and 90
    // and 40 bytes taken, byte 40 belongs to the second run, hence the strict comparison.
    for (const HeldRun& run : held_runs_) {
      if (taken < run.end) {
        refused = run.place;
        break;
      }
    }
  }
  // Cleared before the throw, so a later write_held or close does not send the refused bytes
  // again.
  held_.clear();
  held_runs_.clear();
  if (!all_taken) throw WriteFailed{refused};
}

void Channel::deliver(std::string_view chars, bool ends_record, const Place& from) {
  // One send per piece: control sequence, characters and line end together.
  std::array<char, 160> buffer;
  std::size_t n = 0;
  auto append = [&](std::string_view s) {
    if (n + s.size() > buffer.size()) {
      send(std::string_view(buffer.data(), n), from);
      n = 0;
      if (s.size() > buffer.size()) {
        send(s, from);
        return;
      }
    }
    std::memcpy(buffer.data() + n, s.data(), s.size());
    n += s.size();
  };

  if (ends_record && chars.empty() && at_record_start_) chars = " ";  // an empty record is one blank
  // Taken before the control character is removed, so a record holding nothing else still counts
  // as open.
  bool began = !chars.empty();
  if (kind_ == Kind::disk_file) {
    append(chars);
    if (ends_record) append(kLineEnd);
    if (!chars.empty()) at_record_start_ = false;
  } else {
    if (at_record_start_ && !chars.empty()) {
      const char control = chars[0];
      chars.remove_prefix(1);
      // At a fresh start or after input the cursor already stands on an empty line, and the CR LF
      // of a blank would leave a gap.
      const bool cursor_on_empty_line =
          console_phase_ != nullptr && control == ' ' && *console_phase_ != ConsolePhase::after_record;
      if (!cursor_on_empty_line) append(control_sequence(control));
      at_record_start_ = false;
      line_end_pending_ = false;
    }
    append(chars);
  }
  if (began) record_open_ = true;
  if (n > 0) send(std::string_view(buffer.data(), n), from);
  if (ends_record) {
    at_record_start_ = true;
    record_open_ = false;
    // A device's line end waits because the next record's control character decides how the line
    // is left.
    if (kind_ == Kind::carriage_control) line_end_pending_ = true;
    if (console_phase_ != nullptr) *console_phase_ = ConsolePhase::after_record;
  }
}

void Channel::put_piece(std::string_view chars, const Place& from) { deliver(chars, false, from); }

void Channel::end_record(std::string_view last_chars, const Place& from) { deliver(last_chars, true, from); }

void Channel::leave_open(std::string_view last_chars, const Place& from) { deliver(last_chars, false, from); }

void Channel::statement_done() {
  if (console_phase_ != nullptr) *console_phase_ = ConsolePhase::after_record;
}

void Channel::line_end_before_input() {
  // Needs a channel with a console phase. A prompt left open fails the second test, so the answer
  // is typed on its line.
  if (*console_phase_ == ConsolePhase::after_record && at_record_start_) {
    send(kLineEnd, Place{});
    at_record_start_ = false;
    line_end_pending_ = false;
  }
  *console_phase_ = ConsolePhase::after_input;
}

void Channel::stop_line(std::string_view text) {
  if (record_open_) {
    record_open_ = false;
    at_record_start_ = true;
    line_end_pending_ = true;
  }
  const bool after_input = console_phase_ != nullptr && *console_phase_ == ConsolePhase::after_input;
  if (!after_input && at_record_start_) send(kLineEnd, Place{});
  send(text, Place{});
  send(kLineEnd, Place{});
  at_record_start_ = true;
  line_end_pending_ = false;
}

void Channel::finish_line() {
  if (!line_end_pending_ && !record_open_) return;
  send(kLineEnd, Place{});
  line_end_pending_ = false;
  record_open_ = false;
  at_record_start_ = true;
}

void Channel::close(const Place& closing) {
  // A disk file's finished records already carry their line end, so only an open one lacks it.
  const bool needs_line_end = kind_ == Kind::disk_file ? record_open_ : line_end_pending_;
  record_open_ = false;
  line_end_pending_ = false;
  if (needs_line_end) send(kLineEnd, closing);
  if (kind_ == Kind::disk_file) send(std::string_view(&kEndOfFile, 1), closing);
  // Comes last because the closing bytes may themselves have been held.
  write_held();
  holding_ = false;
}

}  // namespace recordio
