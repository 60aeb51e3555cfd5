// A channel owns every byte that reaches one destination: a disk file, which
// receives plain lines, or a carriage-control device (the console, the printer,
// the serial line), which takes the first character of each record as its
// control character. CR LF, the end-of-file byte, the pending line end and the
// console's skip of a blank control character all live here.
//
// A device gets every record when it is handed over. A disk file can hold
// what it is handed and write it in large blocks (hold_output): a report of
// thousands of short records then costs a few system calls instead of one
// each. Each held piece keeps the place of the statement that wrote it, so a
// disk that does not take a block names the statement whose bytes it refused
// first, as if every record had been written the moment it ended. The record
// I/O layer writes the held bytes before anything is shown or read on the
// console, before an error report and at the program end, so that nothing
// the user can see happens between a record and its write.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "recordio/place.h"

namespace recordio {

enum class ConsolePhase { fresh_start, after_record, after_input };

// Thrown when the destination does not take a write (the disk is full):
// `place` is that of the piece that holds the first byte it refused.
struct WriteFailed {
  Place place;
};

// Raw output to a file descriptor: the whole buffer, retried on interrupted
// system calls. Returns false when the destination refuses the bytes.
bool write_all(int fd, std::string_view bytes);

// The same, returning how many bytes the destination took before it refused
// the rest (bytes.size() when it took them all).
std::size_t write_until_refused(int fd, std::string_view bytes);

class Channel {
 public:
  enum class Kind { disk_file, carriage_control };

  // `console_phase` is given for unit 0 only: its blank control character is
  // skipped outside `after_record`, and every record written moves the phase.
  Channel(Kind kind, int fd, ConsolePhase* console_phase = nullptr);
  // A disk-file channel whose bytes are appended to `memory` instead: a
  // result file laid out in one piece, for a command that writes it itself.
  explicit Channel(std::string& memory);

  Kind kind() const { return kind_; }
  int fd() const { return fd_; }
  bool at_record_start() const { return at_record_start_; }
  bool line_end_pending() const { return line_end_pending_; }
  bool record_open() const { return record_open_; }

  // From now on a disk file holds up to kHeldBytes of what it is handed
  // before it writes them. No effect on a device or a channel in memory.
  void hold_output();
  static constexpr std::size_t kHeldBytes = 64 * 1024;
  // Whether bytes are held that the destination has not been given yet.
  bool holds_output() const { return !held_.empty(); }

  // Characters of the current record; the first piece of a record that starts
  // at record start carries the control character. `from` is the place of the
  // statement that hands them over. Throws WriteFailed.
  void put_piece(std::string_view chars, const Place& from);
  // The last characters of the record, then its end.
  void end_record(std::string_view last_chars, const Place& from);
  // The last characters of a statement that leaves its record open ("\").
  void leave_open(std::string_view last_chars, const Place& from);
  // The end of a write statement to this channel.
  void statement_done();

  // Writes the bytes held. When the destination refuses some, the rest of
  // what is held is dropped (the run ends at the statement that wrote them)
  // and WriteFailed names that statement.
  void write_held();

  // Before a read from the console: the line end the answer needs.
  void line_end_before_input();
  // The plain stop's line: an open record is ended, the stop text stands on a
  // line of its own and its line end is sent at once.
  void stop_line(std::string_view text);

  // Sends the line end that waits for the next record (or ends a record left
  // open), so that what follows starts on a fresh line.
  void finish_line();

  // Closes the channel: the bytes held are written, then a disk file gets the
  // line end of a record left open and its end-of-file byte; a device gets
  // only the line end still pending after its last record (a record left open
  // by "\" has none). `closing` is the place of the closing bytes. Throws
  // WriteFailed (the channel is closed all the same).
  void close(const Place& closing = Place{});

 private:
  // Where each run of held bytes came from: the bytes before offset `end` of
  // held_ and after the run before it. Consecutive pieces from one place
  // share a run.
  struct HeldRun {
    std::size_t end;
    Place place;
  };

  void send(std::string_view bytes, const Place& from);
  void deliver(std::string_view chars, bool ends_record, const Place& from);

  Kind kind_;
  int fd_;
  ConsolePhase* console_phase_;
  std::string* memory_ = nullptr;
  bool holding_ = false;
  std::string held_;
  std::vector<HeldRun> held_runs_;
  bool at_record_start_ = true;
  bool line_end_pending_ = false;
  bool record_open_ = false;
};

}  // namespace recordio
