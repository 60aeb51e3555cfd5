// Write and read statements: the format walk, the edit routines and the
// channels put together (see records.h).
#include "recordio/records.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "recordio/edit_input.h"
#include "recordio/edit_output.h"
#include "recordio/format_walk.h"
#include "recordio/fp_faults.h"
#include "recordio/program_end.h"
#include "recordio/runtime.h"

namespace recordio {
namespace {
constexpr int kPieceSize = 128;  // long records reach the channel in pieces of this size
// Reported by a write to a unit that has no channel, and by a read from a unit other than the
// console.
constexpr int kUnitNotOpen = 1297;
// Reported when the end-of-input character opens a typed line, or when an earlier line already
// carried it after some text.
constexpr int kEndOfInput = 1298;
}  // namespace

// ----------------------------------------------------------------- writing

struct WriteStatement::State final : FormatActions, TextSink {
  int unit = 0;
  Channel* channel = nullptr;
  // Set by channel_for_unit and used in error reports. For the result file it views the name
  // stored in the runtime, so it holds only while that unit is open.
  std::string_view name;
  std::optional<FormatWalk> walk;
  // Bytes of the current record that the channel has not had yet; `length` says how many are
  // valid, from 0 to kPieceSize.
  std::array<char, kPieceSize> piece{};
  int length = 0;
  // Records count from 1. The item number is 0 until the first item asks for its descriptor, so a
  // report with item 0 points at the format string itself.
  uint16_t record = 1;
  uint16_t item_number = 0;
  bool active = false;

  Place place() const {
    const Runtime& r = runtime();
    return Place{r.routine, r.step, static_cast<uint16_t>(unit), record, item_number};
  }

  [[noreturn]] void fail(IoClass error_class, int code) { fail_at(error_class, code, place()); }

  // Takes the place from its caller because a WriteFailed brings its own, which can differ from
  // the statement's current position.
  [[noreturn]] void fail_at(IoClass error_class, int code, const Place& at) {
    active = false;
    io_error(error_class, code, name, at);
  }

  void put(std::string_view text) override {
    while (!text.empty()) {
      // The piece is flushed only when it is full and more text is waiting, so a record of exactly
      // 128 bytes stays here for finish_record. For example, 300 bytes put into an empty piece
      // send two pieces of 128 and leave 44.
      if (length == kPieceSize) flush_piece();
      const std::size_t n = std::min<std::size_t>(text.size(), kPieceSize - length);
      std::memcpy(piece.data() + length, text.data(), n);
      length += static_cast<int>(n);
      text.remove_prefix(n);
    }
  }
  void put_repeated(char c, int count) override {
    // A count of zero or less adds nothing.
    while (count > 0) {
      if (length == kPieceSize) flush_piece();
      const int n = std::min(count, kPieceSize - length);
      std::memset(piece.data() + length, c, static_cast<std::size_t>(n));
      length += n;
      count -= n;
    }
  }
  void flush_piece() {
    try {
      channel->put_piece(std::string_view(piece.data(), static_cast<std::size_t>(length)), place());
    } catch (const WriteFailed& e) {
      fail_at(IoClass::DeviceFull, kDiskFullCode, e.place);
    }
    // Reached only after the channel took the piece, since fail_at does not return.
    length = 0;
  }
  // Hands the channel the unflushed tail of the record, possibly empty, together with the way the
  // line ends. `last` still views the bytes in `piece` after `length` is cleared, so nothing may
  // be put before the channel call is over.
  void finish_record(bool leave_open) {
    const std::string_view last(piece.data(), static_cast<std::size_t>(length));
    length = 0;
    try {
      if (leave_open) {
        channel->leave_open(last, place());
      } else {
        channel->end_record(last, place());
      }
    } catch (const WriteFailed& e) {
      fail_at(IoClass::DeviceFull, kDiskFullCode, e.place);
    }
    // Counted after the channel call, so that a failed write is reported under the record being
    // ended and not the next one.
    ++record;
    // Ctrl-C takes effect here between records, once the channel has the whole record. A line left
    // open skips the check.
    if (!leave_open) poll_interrupt();
  }

  void literal(std::string_view text) override { put(text); }
  void skip(int count) override { put_repeated(' ', count); }
  void record_mark() override { finish_record(false); }

  DataDescriptor next() {
    // Counted before the walk moves, so that a format error names the item that asked for a
    // descriptor. On the way to that descriptor the walk calls literal, skip and record_mark on
    // this object, which puts fixed text and record ends in their proper order around the items.
    ++item_number;
    try {
      return walk->next_for_item(*this);
    } catch (const FormatError& e) {
      fail(IoClass::DataFormat, e.code);
    }
  }
};

namespace {
// All write statements share this one object. Constructing a second statement before the first has
// ended would overwrite the first one's piece, walk and counters.
WriteStatement::State* write_state() {
  static WriteStatement::State state;
  return &state;
}
}  // namespace

WriteStatement::WriteStatement(int unit, std::string_view format) : state_(write_state()) {
  // Nothing reaches the screen before the result file's held records.
  if (unit == kConsoleUnit) write_held_result();
  // The shared state still holds the previous statement's values, so the counters and the piece
  // length have to be reset before anything can fail or be put.
  State& s = *state_;
  s.unit = unit;
  s.length = 0;
  s.record = 1;
  s.item_number = 0;
  s.active = true;
  s.channel = channel_for_unit(unit, s.name);
  if (s.channel == nullptr) {
    // channel_for_unit leaves the name alone when it finds no channel, so without this the report
    // would show the name from an earlier statement.
    s.name = "USER";
    s.fail(IoClass::Operation, kUnitNotOpen);
  }
  try {
    s.walk.emplace(format);
  } catch (const FormatError& e) {
    s.fail(IoClass::DataFormat, e.code);
  }
}

WriteStatement::~WriteStatement() { state_->active = false; }

void WriteStatement::item(int32_t value) {
  const DataDescriptor d = state_->next();
  if (d.kind == 'I') {
    edit_integer(*state_, value, d.width);
  } else if (d.kind == 'A') {
    // Under an A descriptor the number's four bytes go out as characters in memory order. On a
    // little-endian machine 0x20202041 prints as "A" and three blanks. The descriptor's width is
    // not passed on.
    edit_text(*state_, std::string_view(reinterpret_cast<const char*>(&value), sizeof value));
  } else {
    state_->fail(IoClass::DataFormat, kFormatItemMismatch);
  }
}

void WriteStatement::item(double value) {
  const DataDescriptor d = state_->next();
  if (d.kind == 'F') {
    // Values that are not finite never get this far: the arithmetic that made
    // them has ended the run already. This is the last line of that defence.
    if (!std::isfinite(value)) {
      Runtime& r = runtime();
      check_fp_faults(Place{r.routine, r.step, static_cast<uint16_t>(state_->unit), state_->record,
                            state_->item_number},
                      {compute::Extended(value)});
    }
    // The digit cap follows the type of the item, not the descriptor: the same F field gets a
    // different cap for a double than for a float.
    edit_real(*state_, value, d.width, d.decimals, kDoubleDigitCap);
  } else if (d.kind == 'A') {
    edit_text(*state_, std::string_view(reinterpret_cast<const char*>(&value), sizeof value));
  } else {
    state_->fail(IoClass::DataFormat, kFormatItemMismatch);
  }
}

void WriteStatement::item(float value) {
  const DataDescriptor d = state_->next();
  if (d.kind == 'F') {
    if (!std::isfinite(value)) {
      Runtime& r = runtime();
      check_fp_faults(Place{r.routine, r.step, static_cast<uint16_t>(state_->unit), state_->record,
                            state_->item_number},
                      {compute::Extended(value)});
    }
    // Widening a float to double is exact, so both types can share edit_real; the single-precision
    // cap is what keeps the float's limit on digits.
    edit_real(*state_, static_cast<double>(value), d.width, d.decimals, kSingleDigitCap);
  } else if (d.kind == 'A') {
    edit_text(*state_, std::string_view(reinterpret_cast<const char*>(&value), sizeof value));
  } else {
    state_->fail(IoClass::DataFormat, kFormatItemMismatch);
  }
}

void WriteStatement::item(std::string_view text) {
  const DataDescriptor d = state_->next();
  if (d.kind != 'A') state_->fail(IoClass::DataFormat, kFormatItemMismatch);
  edit_text(*state_, text);
}

void WriteStatement::end() {
  State& s = *state_;
  FormatWalk::Stop stop;
  try {
    // Runs the walk on past the last item, which can still put literals, blanks or whole records.
    // It therefore has to come before finish_record sends the tail.
    stop = s.walk->finish(s);
  } catch (const FormatError& e) {
    s.fail(IoClass::DataFormat, e.code);
  }
  // A format that stops with NoRecordEnd leaves the line open, as a prompt needs when the answer
  // is typed after it.
  s.finish_record(stop == FormatWalk::Stop::NoRecordEnd);
  s.channel->statement_done();
  s.active = false;
}

// ----------------------------------------------------------------- reading

struct ReadStatement::State final : FormatActions {
  int unit = 0;
  std::optional<FormatWalk> walk;
  // A copy of the typed line, so that the fields do not depend on the console's own buffer.
  std::array<char, Console::kMaxLine> line{};
  std::size_t length = 0;
  // May move beyond `length` through skips and wide fields; the field readers compare it with
  // `length` before they touch `line`.
  std::size_t cursor = 0;
  bool past_end = false;  // a field has run past the end of the line
  uint16_t record = 1;
  uint16_t item_number = 0;

  [[noreturn]] void fail(IoClass error_class, int code) {
    Runtime& r = runtime();
    io_error(error_class, code, "USER", Place{r.routine, r.step, static_cast<uint16_t>(unit), record, item_number});
  }

  // Takes the next typed line. Held result records are written and an open console line is dealt
  // with first, so both are done before the wait for the keyboard starts.
  void read_record() {
    Runtime& r = runtime();
    write_held_result();
    r.console_channel.line_end_before_input();
    // A line such as "12" followed by the end-of-input character still delivers "12"; the next
    // attempt to read a line fails here.
    if (r.end_of_input_pending) fail(IoClass::Operation, kEndOfInput);
    const std::string_view typed = r.console.read_line(Console::kMaxLine);
    const std::size_t eof = typed.find(kEndOfInputChar);
    if (eof == 0) fail(IoClass::Operation, kEndOfInput);
    // Without an end-of-input character `eof` is npos, the largest size, so the minimum is the
    // whole line.
    length = std::min(typed.size(), eof);
    if (eof != std::string_view::npos) r.end_of_input_pending = true;
    std::memcpy(line.data(), typed.data(), length);
    cursor = 0;
  }

  void literal(std::string_view) override { fail(IoClass::DataFormat, kFormatLiteralInInput); }
  void skip(int count) override { cursor += static_cast<std::size_t>(count); }
  void record_mark() override {
    // Moves to a new line and drops what was left of the old one. Counting first makes a failure
    // in read_record name the new record.
    ++record;
    read_record();
  }

  DataDescriptor next() {
    ++item_number;
    try {
      return walk->next_for_item(*this);
    } catch (const FormatError& e) {
      fail(IoClass::DataFormat, e.code);
    }
  }

  // The characters a numeric field keeps: blanks and tabs inside the line are
  // zeros, positions past its end are nothing, a comma ends the field.
  std::string_view numeric_field(int width, std::array<char, Console::kMaxLine + 1>& kept) {
    // With width 5 on "1 2,7" the field keeps "102", and the cursor ends on the 7. With width 5 on
    // "12" it keeps "12", not "12000". Each kept character uses up one position of the line, so
    // `kept` cannot overflow. The result views `kept`, which must outlive it.
    std::size_t n = 0;
    for (int i = 0; i < width; ++i, ++cursor) {
      if (cursor >= length) {
        past_end = true;
        continue;
      }
      char c = line[cursor];
      if (c == ',') {
        // The break skips the loop's own increment, so the comma is stepped over here; otherwise
        // the next field would start on it and come out empty.
        ++cursor;
        break;
      }
      if (c == ' ' || c == '\t') {
        if (past_end) continue;
        c = '0';
      }
      kept[n++] = c;
    }
    return std::string_view(kept.data(), n);
  }
};

namespace {
ReadStatement::State* read_state() {
  static ReadStatement::State state;
  return &state;
}
}  // namespace

ReadStatement::ReadStatement(int unit, std::string_view format) : state_(read_state()) {
  State& s = *state_;
  s.unit = unit;
  s.record = 1;
  s.item_number = 0;
  s.past_end = false;
  if (unit != kConsoleUnit) s.fail(IoClass::Operation, kUnitNotOpen);
  try {
    // The format is parsed before a line is read, so a bad string ends the run without asking the
    // user for anything.
    s.walk.emplace(format);
  } catch (const FormatError& e) {
    s.fail(IoClass::DataFormat, e.code);
  }
  // A line is taken even when the statement has no items, so such a read simply waits for Enter.
  s.read_record();
}

ReadStatement::~ReadStatement() = default;

void ReadStatement::item(int32_t& value) {
  const DataDescriptor d = state_->next();
  if (d.kind != 'I') state_->fail(IoClass::DataFormat, kFormatItemMismatch);
  std::array<char, Console::kMaxLine + 1> kept;
  const std::optional<int32_t> v = read_integer_field(state_->numeric_field(d.width, kept));
  if (!v) state_->fail(IoClass::DataFormat, kIntegerInputError);
  // The variable is assigned only after the field converted; a field that does not read ends the
  // run first.
  value = *v;
}

void ReadStatement::item(float& value) {
  const DataDescriptor d = state_->next();
  if (d.kind != 'F') state_->fail(IoClass::DataFormat, kFormatItemMismatch);
  std::array<char, Console::kMaxLine + 1> kept;
  // The descriptor's decimals go to the conversion along with the kept characters.
  const std::optional<float> v = read_real_field(state_->numeric_field(d.width, kept), d.decimals);
  if (!v) state_->fail(IoClass::DataFormat, kRealInputError);
  value = *v;
}

void ReadStatement::item(std::span<char> text) {
  State& s = *state_;
  const DataDescriptor d = s.next();
  if (d.kind != 'A') s.fail(IoClass::DataFormat, kFormatItemMismatch);
  const std::size_t size = text.size();
  std::size_t take = size;
  if (d.width > 0) {
    const std::size_t w = static_cast<std::size_t>(d.width);
    if (w > size) {
      // A field wider than the variable delivers its rightmost characters: width 6 into 4
      // characters skips 2 and takes 4.
      s.cursor += w - size;
    } else {
      // A narrower field is left-justified: width 2 into 4 characters takes 2 and adds 2 blanks.
      // With no positive width the variable's own size is the width.
      take = w;
    }
  }
  for (std::size_t i = 0; i < size; ++i) {
    const std::size_t at = s.cursor + i;
    // Positions outside the field or past the end of the line become blanks. Unlike in a numeric
    // field, a comma is an ordinary character here.
    text[i] = (i < take && at < s.length) ? s.line[at] : ' ';
  }
  s.cursor += take;
}

void ReadStatement::end() {
  // The rest of the line is ignored.
}

}  // namespace recordio
