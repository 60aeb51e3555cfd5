// A channel owns every byte that reaches one destination: a disk file, which
// receives plain lines, or a carriage-control device (the console, the printer,
// the serial line), which takes the first character of each record as its
// control character. CR LF, the end-of-file byte, the pending line end and the
// console's skip of a blank control character all live here.
//
// Every record is written through to the operating system when it is handed
// over, so that no fault or interrupt can lose what was reported.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace recordio {

enum class ConsolePhase { fresh_start, after_record, after_input };

// Thrown when the destination does not take a write (the disk is full).
struct WriteFailed {};

// Raw output to a file descriptor: the whole buffer, retried on interrupted
// system calls. Returns false when the destination refuses the bytes.
bool write_all(int fd, std::string_view bytes);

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

  // Characters of the current record; the first piece of a record that starts
  // at record start carries the control character. Throws WriteFailed.
  void put_piece(std::string_view chars);
  // The last characters of the record, then its end.
  void end_record(std::string_view last_chars);
  // The last characters of a statement that leaves its record open ("\").
  void leave_open(std::string_view last_chars);
  // The end of a write statement to this channel.
  void statement_done();

  // Before a read from the console: the line end the answer needs.
  void line_end_before_input();
  // The plain stop's line: an open record is ended, the stop text stands on a
  // line of its own and its line end is sent at once.
  void stop_line(std::string_view text);

  // Sends the line end that waits for the next record (or ends a record left
  // open), so that what follows starts on a fresh line.
  void finish_line();

  // Closes the channel: a disk file gets the line end of a record left open
  // and its end-of-file byte; a device gets only the line end still pending
  // after its last record (a record left open by "\" has none). Throws
  // WriteFailed (the channel is closed all the same).
  void close();

 private:
  void send(std::string_view bytes);
  void deliver(std::string_view chars, bool ends_record);

  Kind kind_;
  int fd_;
  ConsolePhase* console_phase_;
  std::string* memory_ = nullptr;
  bool at_record_start_ = true;
  bool line_end_pending_ = false;
  bool record_open_ = false;
};

}  // namespace recordio
