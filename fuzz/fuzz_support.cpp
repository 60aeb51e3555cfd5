// Shared pieces of the fuzz targets (see fuzz_support.h).
#include "fuzz/fuzz_support.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "recordio/program_end.h"
#include "recordio/result_file.h"
#include "recordio/runtime.h"

namespace fuzzing {
namespace {

// The constant carries its own CR LF, so ending_at can compare it with the tail of the screen as
// it stands. Line ends sent after it are not part of the match; read_ending takes those off one
// pair at a time.
constexpr std::string_view kStopLine = "Stop - Program terminated.\r\n";
constexpr std::string_view kLineEnd = "\r\n";

// The scratch directory: made on first use, removed when the process exits.
class ScratchDirectory {
 public:
  static ScratchDirectory& instance() {
    // A function-local static is built once, on the first call, so every run of a process shares
    // one directory. Its destructor runs at a normal exit; std::abort, which ends fault(), does
    // not run static destructors.
    static ScratchDirectory directory;
    return directory;
  }
  const std::string& path() const { return path_; }

  void clear() {
    DIR* d = ::opendir(path_.c_str());
    require(d != nullptr, "cannot open the scratch directory", path_);
    // The names are gathered before anything is removed, because POSIX leaves open whether readdir
    // still returns entries that are deleted while the directory is being walked.
    std::vector<std::string> names;
    while (dirent* e = ::readdir(d)) {
      const std::string_view name = e->d_name;
      if (name != "." && name != "..") names.emplace_back(name);
    }
    ::closedir(d);
    for (const std::string& name : names) {
      const std::filesystem::path p = std::filesystem::path(path_) / name;
      std::error_code ignored;
      std::filesystem::remove_all(p, ignored);
    }
  }

 private:
  ScratchDirectory() {
    // mkdtemp overwrites the six X characters in place. It therefore needs a writable buffer, and
    // the path can be taken from the pattern only after the call.
    std::string pattern = (std::filesystem::temp_directory_path() / "fuzz-run-XXXXXX").string();
    require(::mkdtemp(pattern.data()) != nullptr, "cannot make a scratch directory", pattern);
    path_ = pattern;
  }
  ~ScratchDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  std::string path_;
};

// Gives an open descriptor on anonymous memory, which the caller must close. The name is only a
// label: no directory entry appears, so these files never turn up among the result files of a run.
int memory_file(const char* name) {
  const int fd = ::memfd_create(name, MFD_CLOEXEC);
  require(fd >= 0, "memfd_create failed");
  return fd;
}

// Rewinds before reading, because the descriptor's offset is wherever its last use left it. A
// signal that interrupts a read is retried, and a read of zero bytes marks the end.
std::string read_whole(int fd) {
  std::string out;
  ::lseek(fd, 0, SEEK_SET);
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    require(n >= 0, "cannot read back a memory file");
    if (n == 0) break;
    out.append(buffer, static_cast<std::size_t>(n));
  }
  return out;
}

// A write may take only part of the bytes, so the loop drops what was taken and goes on. A return
// of zero counts as a failure; otherwise the loop could spin without progress.
void write_whole(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    require(n > 0, "cannot fill a memory file");
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

bool is_upper_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

bool hex_value_field(std::string_view text) {
  if (text.size() != 4) return false;
  for (char c : text) {
    if (!is_upper_hex(c)) return false;
  }
  return true;
}

// "PC = XXXX: XXXX; SS = XXXX, FP = XXXX, SP = XXXX"
bool is_place_line(std::string_view line) {
  // Each piece must be followed by exactly four upper-case hexadecimal digits. The position moves
  // on only after a full match, so it never passes the end of the line, where substr would throw.
  constexpr std::string_view pieces[] = {"PC = ", ": ", "; SS = ", ", FP = ", ", SP = "};
  std::size_t p = 0;
  for (std::string_view piece : pieces) {
    if (line.substr(p, piece.size()) != piece) return false;
    p += piece.size();
    if (!hex_value_field(line.substr(p, 4))) return false;
    p += 4;
  }
  return p == line.size();
}

// "  Error Code" with the code in five columns, then ", Status " and a blank
// with four hexadecimal digits when there is a status.
bool read_code_line(std::string_view line, Report& report) {
  constexpr std::string_view head = "  Error Code";
  if (line.substr(0, head.size()) != head) return false;
  line.remove_prefix(head.size());
  if (line.size() < 5) return false;
  const std::string_view columns = line.substr(0, 5);
  std::size_t first_digit = columns.find_first_not_of(' ');
  if (first_digit == std::string_view::npos) return false;
  // The code fills five columns, so it stays at or below 99999 and cannot overflow. For " 1274"
  // the first digit is at index 1 and the loop builds 1, 12, 127, 1274; a blank after the first
  // digit makes the line invalid.
  int code = 0;
  for (char c : columns.substr(first_digit)) {
    if (c < '0' || c > '9') return false;
    code = code * 10 + (c - '0');
  }
  // Index 4 is exempt so that a lone zero passes: "    0" gives code 0, while " 0127" is refused.
  if (columns[first_digit] == '0' && first_digit != 4) return false;  // right-aligned, no leading zeros
  report.code = code;
  line.remove_prefix(5);
  if (line.empty()) {
    report.status.reset();
    return true;
  }
  constexpr std::string_view status_head = ", Status  ";
  if (line.substr(0, status_head.size()) != status_head) return false;
  line.remove_prefix(status_head.size());
  if (!hex_value_field(line)) return false;
  report.status = static_cast<int>(std::strtol(std::string(line).c_str(), nullptr, 16));
  return true;
}

// The line that ends at `end` (which points just past its CR LF): its start.
std::optional<std::size_t> line_start(std::string_view text, std::size_t end) {
  if (end < 2 || text.substr(end - 2, 2) != kLineEnd) return std::nullopt;
  const std::size_t body_end = end - 2;
  // An empty first line needs its own answer: body_end - 1 would wrap around to the largest size,
  // and rfind would then search the whole text.
  if (body_end == 0) return std::size_t{0};
  // The search starts before this line's own CR LF, so it finds the one that closes the line
  // above. In "ab\r\ncd\r\n" with end 8, body_end is 6, the match is at 2 and the line starts at
  // 4.
  const std::size_t previous = text.rfind(kLineEnd, body_end - 1);
  if (previous == std::string_view::npos) return std::size_t{0};
  return previous + 2;
}

// Looks for the stop line first, then reads a report backwards: place line, code line, message
// line and the line end that opens it. Each step starts where the line below begins, so typed text
// higher up cannot stand in for a part of the report.
std::optional<Ending> ending_at(std::string_view text) {
  if (text.size() >= kStopLine.size() && text.substr(text.size() - kStopLine.size()) == kStopLine) {
    Ending e;
    e.stopped = true;
    e.start = text.size() - kStopLine.size();
    e.on_own_line = e.start == 0 || text[e.start - 1] == '\n';
    return e;
  }
  const auto place_start = line_start(text, text.size());
  if (!place_start || !is_place_line(text.substr(*place_start, text.size() - 2 - *place_start))) return std::nullopt;
  const auto code_start = line_start(text, *place_start);
  if (!code_start) return std::nullopt;
  Ending e;
  if (!read_code_line(text.substr(*code_start, *place_start - 2 - *code_start), e.report)) return std::nullopt;
  const auto message_start = line_start(text, *code_start);
  if (!message_start) return std::nullopt;
  constexpr std::string_view head = "? Error: ";
  const std::string_view message_line = text.substr(*message_start, *code_start - 2 - *message_start);
  if (message_line.substr(0, head.size()) != head) return std::nullopt;
  // The report opens with a line end of its own.
  if (*message_start < 2 || text.substr(*message_start - 2, 2) != kLineEnd) return std::nullopt;
  e.report.message = std::string(message_line.substr(head.size()));
  // The start includes the report's opening CR LF, so that everything before it is what the screen
  // showed earlier and can be compared with the expected echo.
  e.start = *message_start - 2;
  return e;
}

struct IoClassName {
  std::string_view name;
  int status;
};
// The status numbers are decimal here but hexadecimal on the screen: 14 for "Data format" is
// matched by the digits 000E. The names must be spelled as in code_belongs_to, which refuses a
// name it does not know.
constexpr IoClassName kIoClasses[] = {{"Operation", 3}, {"File name", 7}, {"Device full", 8}, {"Data format", 14}};

bool code_belongs_to(std::string_view class_name, int code) {
  if (class_name == "Operation") return code == 1298;
  if (class_name == "File name") return code == 1007 || code == 1005 || code == 1002;
  if (class_name == "Device full") return code == 1003 || code == 1008;
  if (class_name == "Data format") return code == 1274 || code == 1236 || (code >= 1200 && code <= 1250);
  return false;
}

// Floating-point messages must match in full and carry no status. I/O messages match by their
// head, and the rest is the file name: "Data format error in file USER" leaves "USER" and then
// needs status 14 and a code of that class. A message that fits neither table is itself a fault.
void check_report(const Report& r) {
  struct Fault {
    std::string_view message;
    int code;
  };
  constexpr Fault kFaults[] = {{"REAL divide by zero", 2100},
                               {"REAL math overflow", 2101},
                               {"REAL Indefinite (uninitialized or previous error)", 2136}};
  for (const Fault& f : kFaults) {
    if (r.message == f.message) {
      require(r.code == f.code && !r.status, "floating-point report with the wrong code or a status", r.message);
      return;
    }
  }
  for (const IoClassName& c : kIoClasses) {
    const std::string head = std::string(c.name) + " error in file ";
    if (r.message.compare(0, head.size(), head) != 0) continue;
    const std::string_view file = std::string_view(r.message).substr(head.size());
    require(!file.empty() && file.size() <= recordio::kMaxReportedName, "report names no file or a name too long",
            r.message);
    require(r.status && *r.status == c.status, "I/O report whose status is not its class", r.message);
    require(code_belongs_to(c.name, r.code), "I/O report with a code of another class",
            [&] { return r.message + " code " + std::to_string(r.code); });
    return;
  }
  fault("report with an unknown message", r.message);
}

}  // namespace

void fault(std::string_view what, std::string_view detail) {
  std::fprintf(stderr, "\n*** invariant broken: %.*s\n", static_cast<int>(what.size()), what.data());
  if (!detail.empty()) {
    // Long details keep their start and their end, where a screen's ending is.
    constexpr std::size_t kShown = 3000;
    // Up to 6000 bytes are shown whole; of 6001, the first and last 3000. The cut is made on the
    // raw bytes, before visible() lengthens them. The temporary strings live until the full
    // expression ends, so join can read them through views.
    const std::string shown =
        detail.size() <= 2 * kShown
            ? visible(detail)
            : join({visible(detail.substr(0, kShown)), "\n[...]\n", visible(detail.substr(detail.size() - kShown))});
    std::fprintf(stderr, "%s\n", shown.c_str());
  }
  std::fflush(stderr);
  std::abort();
}

std::string join(std::initializer_list<std::string_view> parts) {
  std::string out;
  for (std::string_view p : parts) out.append(p);
  return out;
}

std::string visible(std::string_view bytes) {
  std::string out;
  // Going through unsigned char makes high bytes print as 128 to 255 instead of negative numbers,
  // and keeps them out of the "below 32" test by sign.
  for (unsigned char c : bytes) {
    if (c == '\n') {
      out += "<LF>\n";
    } else if (c < 32 || c >= 127) {
      char b[8];
      std::snprintf(b, sizeof b, "<%d>", c);
      out += b;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

void prepare_environment() {
  ::setenv("MONTE_CARLO_THREADS", "1", 1);
  ::setenv(recordio::kPrinterVariable, "/dev/null", 1);
  ::setenv(recordio::kSerialLineVariable, "/dev/null", 1);
}

// Feeds the typed bytes through one memory file and collects the screen in another. The input has
// to be rewound after filling, or the routine would begin at its end. Working inside the scratch
// directory makes files created under relative names land where result_files looks for them.
RunOutcome run_in_process(std::string_view typed, std::string_view command_line, void (*routine)()) {
  ScratchDirectory& scratch = ScratchDirectory::instance();
  scratch.clear();
  const int in_fd = memory_file("typed");
  const int out_fd = memory_file("screen");
  write_whole(in_fd, typed);
  ::lseek(in_fd, 0, SEEK_SET);

  // The old directory is held as a descriptor, so the way back does not depend on its path. It
  // must be opened before chdir, since "." means another place afterwards.
  const int home = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  require(home >= 0, "cannot hold the current directory");
  require(::chdir(scratch.path().c_str()) == 0, "cannot enter the scratch directory");
  RunOutcome outcome;
  outcome.status = recordio::run_dialogue(in_fd, out_fd, command_line, routine, &outcome.interrupted);
  outcome.report_given = recordio::runtime().report_given;
  require(::fchdir(home) == 0, "cannot return to the current directory");
  ::close(home);

  outcome.screen = read_whole(out_fd);
  ::close(in_fd);
  ::close(out_fd);
  return outcome;
}

std::vector<FileLeft> result_files() {
  const std::string& dir = ScratchDirectory::instance().path();
  std::vector<FileLeft> files;
  DIR* d = ::opendir(dir.c_str());
  require(d != nullptr, "cannot open the scratch directory", dir);
  while (dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    FileLeft f;
    f.name = name;
    const std::string path = dir + "/" + name;
    struct stat st {};
    // lstat does not follow symbolic links, so a link counts as not regular. Such entries are
    // still listed, with empty contents, and check_closed_disk_file refuses them.
    f.regular = ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    if (f.regular) {
      const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
      require(fd >= 0, "cannot read a result file", name);
      f.contents = read_whole(fd);
      ::close(fd);
    }
    files.push_back(std::move(f));
  }
  ::closedir(d);
  return files;
}

std::size_t occurrences(std::string_view text, std::string_view word) {
  std::size_t n = 0;
  // The search resumes one character after each match, so overlapping matches count too: "aa"
  // occurs twice in "aaa".
  for (std::size_t p = text.find(word); p != std::string_view::npos; p = text.find(word, p + 1)) ++n;
  return n;
}

void check_single_report(const RunOutcome& outcome, const Ending& ending, std::string_view typed) {
  // The program's own text says "Error: " only in its one report, at the end;
  // before it the screen may show it only in the echo of something typed.
  constexpr std::string_view word = "Error: ";
  const std::string_view before = std::string_view(outcome.screen).substr(0, ending.start);
  // Only counts are compared: if the word was typed once, the screen may show it once before the
  // ending. The final report's own "Error: " lies after the start and is not counted.
  require(occurrences(before, word) <= occurrences(typed, word), "more than one error report on the screen",
          outcome.screen);
}

// Tries the whole screen first, then removes one CR LF per round, so a maximum of 0 still gives
// one try. Only the tail is cut, which keeps the ending's start valid as an offset into the full
// screen.
std::optional<Ending> read_ending(std::string_view screen, int max_line_ends_after) {
  std::string_view text = screen;
  for (int after = 0; after <= max_line_ends_after; ++after) {
    if (auto e = ending_at(text)) {
      e->line_ends_after = after;
      return e;
    }
    if (text.size() < 2 || text.substr(text.size() - 2) != kLineEnd) break;
    text.remove_suffix(2);
  }
  return std::nullopt;
}

Ending check_run_ending(const RunOutcome& outcome, int max_line_ends_after) {
  require(!outcome.interrupted, "a run ended as interrupted", outcome.screen);
  const std::optional<Ending> e = read_ending(outcome.screen, max_line_ends_after);
  // fault() does not return, so the ending can be dereferenced from here on.
  if (!e) fault("the screen ends neither with the stop line nor with one error report", outcome.screen);
  // Three accounts of the run must agree: the exit status, the text on the screen and the layer's
  // own record of a report. The report's contents are checked only once the status says that there
  // is one.
  if (outcome.status == 0) {
    require(e->stopped, "status 0 without the stop line", outcome.screen);
    require(!outcome.report_given, "status 0 after an error report", outcome.screen);
    // Only a result file on the screen, whose own line end comes at the
    // program end, can leave the cursor after a record at the stop.
    require(e->on_own_line || e->line_ends_after > 0, "the stop line does not stand on a line of its own",
            outcome.screen);
  } else if (outcome.status == 1) {
    require(!e->stopped, "status 1 with the stop line", outcome.screen);
    require(outcome.report_given, "status 1 without an error report", outcome.screen);
    check_report(e->report);
  } else {
    fault("exit status other than 0 or 1", std::to_string(outcome.status));
  }
  return *e;
}

void check_closed_disk_file(const FileLeft& file) {
  require(file.regular, "the scratch directory holds something that is not a file", file.name);
  const std::string& c = file.contents;
  // The size test comes before the subtraction, which would wrap for shorter contents. A file
  // holding "x" and byte 26 fails, because the CR LF is missing.
  const bool closed = c == "\x1a" || (c.size() >= 3 && c.compare(c.size() - 3, 3, "\r\n\x1a") == 0);
  require(closed, "a disk result file not closed with CR LF and byte 26", [&] { return file.name + ": " + c; });
}

// ---------------------------------------------------------------- typed input

bool TypedLines::exhausted() const {
  // Applies the same LF skip as next(), but on a copy of the position, so asking changes nothing.
  // After the first line of "ab\r\n" only the LF is left; it belongs to the CR, and the input
  // counts as exhausted.
  std::size_t p = pos_;
  if (skip_lf_ && p < bytes_.size() && bytes_[p] == '\n') ++p;
  return p >= bytes_.size();
}

std::string TypedLines::next(std::size_t max_chars) {
  // The LF of a CR LF is dropped at the start of the following call. This must happen before the
  // end test, or input ending in CR LF would deliver one more, empty line.
  if (skip_lf_) {
    skip_lf_ = false;
    if (pos_ < bytes_.size() && bytes_[pos_] == '\n') ++pos_;
  }
  at_end_ = pos_ >= bytes_.size();
  if (at_end_) return std::string(1, kCtrlZ);
  std::string line;
  while (pos_ < bytes_.size()) {
    const char c = bytes_[pos_++];
    if (c == '\r' || c == '\n') {
      skip_lf_ = c == '\r';
      break;
    }
    // Characters beyond the limit are consumed and dropped; they do not spill into the next line.
    if (line.size() < max_chars) line.push_back(c);
  }
  return line;
}

// Collects one numeric field. Typed blanks become zeros, but positions past the end of the record
// add nothing: with width 2, "7" keeps "7" while "7 " keeps "70". A comma ends the field early and
// is consumed, so the next field starts right after it.
std::string RecordCursor::kept_characters(int width) {
  std::string kept;
  for (int i = 0; i < width; ++i) {
    if (cursor_ >= record_.size()) {
      ++cursor_;  // past the end of the line: nothing
      continue;
    }
    char c = record_[cursor_++];
    if (c == ',') break;
    if (c == ' ' || c == '\t') c = '0';
    kept.push_back(c);
  }
  return kept;
}

FieldReading RecordCursor::integer_field(int width) { return integer_from_kept(kept_characters(width)); }

FieldReading RecordCursor::real_field(int width, int decimals) {
  return real_from_kept(kept_characters(width), decimals);
}

// Takes the characters as they are, commas and tabs included, and leaves blanks where the record
// is too short. The cursor moves by the full length and may end up past the record, so each read
// tests the position first.
std::string RecordCursor::text_field(std::size_t length) {
  std::string value(length, ' ');
  for (std::size_t i = 0; i < length; ++i) {
    if (cursor_ + i < record_.size()) value[i] = record_[cursor_ + i];
  }
  cursor_ += length;
  return value;
}

// Leading zeros go before the sign is looked for, because blanks in front of it have become zeros:
// "  -5" arrives as "00-5" and reads as -5. An empty field, or one of zeros alone, reads as 0.
FieldReading integer_from_kept(std::string_view kept) {
  FieldReading error{FieldReading::Kind::error};
  FieldReading open{FieldReading::Kind::open};
  std::size_t i = 0;
  while (i < kept.size() && kept[i] == '0') ++i;
  std::string_view s = kept.substr(i);
  bool negative = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  int base = 10;
  // Digits before a '#' give the base, and none mean 16, so "16#FF" and "#FF" both read as 255.
  // Leaving as soon as the base passes 36 also keeps r from overflowing.
  if (const std::size_t hash = s.find('#'); hash != std::string_view::npos) {
    int r = 0;
    for (char c : s.substr(0, hash)) {
      if (c < '0' || c > '9') return error;
      r = r * 10 + (c - '0');
      if (r > 36) return error;
    }
    base = r == 0 ? 16 : r;
    s.remove_prefix(hash + 1);
    if (s.empty()) return open;
  }
  long long value = 0;
  for (char c : s) {
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (c >= 'A' && c <= 'Z') {
      digit = c - 'A' + 10;
    } else if (c >= 'a' && c <= 'z') {
      digit = c - 'a' + 10;
    } else {
      return error;
    }
    if (digit >= base) return error;
    value = value * base + digit;
    // The bound is one above the largest int32_t so that -2147483648 can still be built; the test
    // after the sign refuses the positive case. Checking at each digit keeps the next
    // multiplication well inside long long.
    if (value > 2147483648LL) return error;
  }
  if (negative) value = -value;
  if (value > 2147483647LL) return error;
  return FieldReading{FieldReading::Kind::value, static_cast<int32_t>(value), 0};
}

FieldReading real_from_kept(std::string_view kept, int decimals) {
  FieldReading error{FieldReading::Kind::error};
  FieldReading open{FieldReading::Kind::open};
  std::size_t i = 0;
  while (i < kept.size() && kept[i] == '0') ++i;
  const std::string_view s = kept.substr(i);
  if (s.empty()) return FieldReading{FieldReading::Kind::value, 0, 0.0f};

  std::size_t p = 0;
  std::string mantissa;
  if (s[p] == '+' || s[p] == '-') mantissa.push_back(s[p++]);
  bool point = false;
  int digits = 0;
  for (; p < s.size(); ++p) {
    if (s[p] >= '0' && s[p] <= '9') {
      mantissa.push_back(s[p]);
      ++digits;
    } else if (s[p] == '.' && !point) {
      point = true;
      mantissa.push_back('.');
    } else {
      break;
    }
  }
  long exponent = 0;
  if (p < s.size()) {
    const char c = s[p];
    bool negative_exponent = false;
    if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
      ++p;
      if (p < s.size() && (s[p] == '+' || s[p] == '-')) negative_exponent = s[p++] == '-';
    } else if (c == '+' || c == '-') {
      // A sign alone can open the exponent, without a letter: "1.5+2" reads as 150.
      negative_exponent = c == '-';
      ++p;
    } else {
      return error;
    }
    int exponent_digits = 0;
    for (; p < s.size(); ++p) {
      if (s[p] < '0' || s[p] > '9') return error;
      // Digits are no longer added once the exponent reaches 1000000, so a long run of them cannot
      // overflow; the remaining ones are still checked and counted.
      if (exponent < 1000000) exponent = exponent * 10 + (s[p] - '0');
      ++exponent_digits;
    }
    if (exponent_digits == 0) return open;  // a marker without digits
    if (negative_exponent) exponent = -exponent;
  }
  // Tested after the exponent, so a wrong character wins over missing digits: "-X" is an error,
  // while "-E5" is left open.
  if (digits == 0) return open;  // a sign or a point alone, or an exponent alone
  // Without a typed point the last digits are taken as decimals, even when an exponent is given.
  // With three decimals "12345" becomes 12345e-3, or 12.345, and "12E2" becomes 12e-1, or 1.2.
  if (!point) exponent -= decimals;
  const std::string text = mantissa + "e" + std::to_string(exponent);
  const double nearest = std::strtod(text.c_str(), nullptr);
  // The limit lies slightly above the largest float, so values that round down to that maximum are
  // still accepted. The infinity strtod returns on overflow is caught here as well.
  if (std::fabs(nearest) > 3.4028235677973362e+38) return error;
  return FieldReading{FieldReading::Kind::value, 0, static_cast<float>(nearest)};
}

std::string KeyboardModel::take_line(std::size_t max_chars) {
  std::string line = lines_.next(max_chars);
  // The flag describes the line just taken, so it is read after next(). It tells a typed Ctrl-Z,
  // echoed as ^Z, from the one that stands for the end of the input, which shows nothing. The echo
  // holds the line after its cut to max_chars.
  if (!lines_.at_end_of_input()) {
    for (char c : line) {
      if (c == kCtrlZ) {
        echo_ += "^Z";
      } else {
        echo_ += c;
      }
    }
    echo_ += "\r\n";
  }
  return line;
}

// With "12", Ctrl-Z, "34" on one line, this statement gets the record "12", and the next one fails
// without taking or echoing a line. The whole line has been echoed before the cut. A Ctrl-Z in
// first place fails at once and leaves nothing pending.
std::optional<RecordCursor> KeyboardModel::read_statement() {
  if (end_of_input_pending_) return std::nullopt;
  std::string line = take_line(kMaxTypedLine);
  const std::size_t z = line.find(kCtrlZ);
  if (z == 0) return std::nullopt;
  if (z != std::string::npos) {
    end_of_input_pending_ = true;
    line.resize(z);
  }
  return RecordCursor(std::move(line));
}

bool reads_as_large_count(const RecordCursor& record, int32_t limit) {
  // Reading moves the cursor, so the test works on a copy and the caller's record stays at its
  // position. Errors and open readings give false, as does a value equal to the limit.
  RecordCursor copy = record;
  const FieldReading r = copy.integer_field(6);
  return r.kind == FieldReading::Kind::value && r.integer > limit;
}

}  // namespace fuzzing
