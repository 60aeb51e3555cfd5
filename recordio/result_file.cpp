// Opening the result file (see result_file.h).
#include "recordio/result_file.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

#include "os/files.h"
#include "recordio/program_end.h"
#include "recordio/runtime.h"

namespace recordio {
namespace {
// Chooses the result unit's name and destination, opens it and stores it in the shared runtime()
// state. open_result_file first empties and closes the previous file, then takes the name from the
// caller's variable or, when that is blank, from next_name_from_source, which keeps its place in
// r.names between calls. The name is checked and split, device_for picks the destination from its
// base, and a ResultFile built locally moves into r.result once its channel exists. Bad names and
// failed opens go to name_error, which does not return, so later steps can rely on the checks
// before them.
constexpr uint16_t kOpenRoutine = 0x4220;
constexpr int kNameTooLongOrBadCharacter = 1007;
constexpr int kBadBaseName = 1005;
constexpr int kBadExtension = 1002;
constexpr int kCannotCreate = 1003;
constexpr char kScratchRequest = static_cast<char>(255);
constexpr std::string_view kBlankNameMessage = "File name missing or blank - Please enter name\r\n";

enum class Destination { disk_file, console, printer, serial_line };

// Dot and colon pass because open_result_file later uses them as separators. Bytes 253 to 255
// fail, so a 255 in the name variable ends in error 1007.
bool allowed_in_name(unsigned char c) {
  if (c >= 128) return c <= 252;
  if (c <= 32 || c >= 127) return false;
  switch (c) {
    case '"': case '*': case '+': case ',': case '/': case ';': case '=': case '?':
      return false;
    default:
      return true;
  }
}

Place open_place(int unit, uint16_t step) {
  const Runtime& r = runtime();
  return Place{r.routine, r.step, static_cast<uint16_t>(unit), kOpenRoutine, step};
}

// The code selects the report class: 1003 is reported as DeviceFull, the other codes as FileName.
[[noreturn]] void name_error(int code, std::string_view name, int unit, uint16_t step) {
  io_error(code == kCannotCreate ? IoClass::DeviceFull : IoClass::FileName, code,
           name.substr(0, kMaxReportedName), open_place(unit, step));
}

// The blank-name procedure: the next name from the command line or the keyboard.
std::string_view next_name_from_source(int unit) {
  Runtime& r = runtime();
  NameSource& source = r.names;
  while (true) {
    // A refill happens only when the previous text is used up, so one line can name several files.
    // With "A.DAT, B.DAT" the first call returns "A.DAT" and leaves position 6, after the comma;
    // the second skips the blank, returns "B.DAT" and marks the source empty.
    if (source.empty) {
      if (!source.command_line_used && !r.command_line_too_long) {
        source.command_line_used = true;
        source.text = r.command_line;
      } else {
        // Also set when the command line was too long, so the keyboard serves all later refills.
        source.command_line_used = true;
        if (r.console.phase() == ConsolePhase::after_record && r.console_channel.at_record_start()) {
          r.console.show("\r\n");
        }
        std::array<char, 16> prompt;
        const int n = std::snprintf(prompt.data(), prompt.size(), "UNIT %d? ", unit);
        r.console.show(std::string_view(prompt.data(), static_cast<std::size_t>(n)));
        const std::string_view typed = r.console.read_line(79);
        r.console.phase() = ConsolePhase::after_input;
        const std::size_t eof = typed.find(kEndOfInputChar);
        if (eof == 0) {
          io_error(IoClass::Operation, 1298, "USER", open_place(unit, 8));
        }
        // An end-of-input character after other characters just cuts the line there; without one,
        // eof is npos and the whole line is kept.
        source.text.assign(typed.substr(0, eof));
      }
      source.position = 0;
      source.empty = false;
    }
    const std::string_view text = source.text.view();
    std::size_t p = source.position;
    while (p < text.size() && text[p] == ' ') ++p;
    const std::size_t start = p;
    while (p < text.size() && text[p] != ' ' && text[p] != ',') ++p;
    const std::string_view name = text.substr(start, p - start);
    if (p < text.size() && text[p] == ',') ++p;
    source.position = p;
    if (p >= text.size()) source.empty = true;
    if (!name.empty()) return name;
    // A blank name discards the rest of the text: after "A" is taken from "A,,B", the next call
    // finds nothing between the commas, drops "B" and prompts. An empty command line reaches this
    // point too, so the message then precedes the first prompt.
    source.empty = true;
    r.console.show(kBlankNameMessage);
  }
}

Destination device_for(std::string_view base) {
  if (base.size() > 4) return Destination::disk_file;
  // Padding to four characters lets "con" match as "CON ". The extension is not looked at, so
  // "CON.TXT" is the console as well.
  std::array<char, 4> padded{' ', ' ', ' ', ' '};
  for (std::size_t i = 0; i < base.size(); ++i) {
    padded[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(base[i])));
  }
  const std::string_view p(padded.data(), 4);
  if (p == "USER" || p == "CON ") return Destination::console;
  if (p == "LINE") return Destination::serial_line;
  if (p == "LPT1" || p == "PRN ") return Destination::printer;
  return Destination::disk_file;
}

}  // namespace

void open_result_file(int unit, std::span<const char> name_variable) {
  Runtime& r = runtime();
  // Held records must go out before the blank-name procedure may use the console, and the old file
  // must be closed before the same name can be opened again and truncated.
  write_held_result();
  close_result_unit();

  std::string_view name(name_variable.data(), name_variable.size());
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  // Only the blank-name procedure can ask for the scratch file: a typed name
  // that is the byte 255 goes through the name rules like any other.
  bool from_source = false;
  if (name.empty()) {
    name = next_name_from_source(unit);
    from_source = true;
  }

  FixedName path;
  bool scratch = false;
  Destination destination = Destination::disk_file;
  if (from_source && name.size() == 1 && name[0] == kScratchRequest) {
    std::array<char, 16> scratch_name;
    const int n = std::snprintf(scratch_name.data(), scratch_name.size(), "T%d.TMP", unit);
    path.assign(std::string_view(scratch_name.data(), static_cast<std::size_t>(n)));
    // This branch skips the name rules and the device lookup, so the destination stays disk_file.
    scratch = true;
  } else {
    if (name.size() > kMaxReportedName) name_error(kNameTooLongOrBadCharacter, name, unit, 3);
    for (char c : name) {
      if (!allowed_in_name(static_cast<unsigned char>(c))) name_error(kNameTooLongOrBadCharacter, name, unit, 3);
    }
    std::string_view rest = name;
    // "C:RES.DAT" continues as "RES.DAT"; "C:" alone leaves an empty base and ends in error 1005.
    if (rest.size() >= 2 && std::isalpha(static_cast<unsigned char>(rest[0])) && rest[1] == ':') {
      rest.remove_prefix(2);  // a drive letter: every drive is the current directory
    }
    // Whatever follows a colon after the base is dropped, so "LPT1:" still names the printer. A
    // second dot ends the extension: "A.B.C" opens "A.B".
    const std::size_t base_end = rest.find_first_of(".:");
    const std::string_view base = rest.substr(0, base_end);
    if (base.empty() || base.size() > 8) name_error(kBadBaseName, name, unit, 5);
    std::string_view extension;
    if (base_end != std::string_view::npos && rest[base_end] == '.') {
      const std::string_view after = rest.substr(base_end + 1);
      extension = after.substr(0, after.find_first_of(".:"));
      if (extension.size() > 3) name_error(kBadExtension, name, unit, 5);
    }
    destination = device_for(base);
    // The checks above bound the text to 8 + 1 + 3 = 12 characters, which fits the 16. A bare
    // trailing dot is lost: "RES." becomes "RES".
    std::array<char, 16> file_name;
    std::size_t n = 0;
    for (char c : base) file_name[n++] = c;
    if (!extension.empty()) {
      file_name[n++] = '.';
      for (char c : extension) file_name[n++] = c;
    }
    path.assign(std::string_view(file_name.data(), n));
  }

  ResultFile file;
  file.unit = unit;
  file.reported_name.assign(name.substr(0, kMaxReportedName));
  file.scratch = scratch;
  int fd = -1;
  switch (destination) {
    case Destination::console:
      // The screen as a channel of its own, apart from unit 0.
      file.channel.emplace(Channel::Kind::carriage_control, r.console.output_fd());
      break;
    case Destination::printer:
    case Destination::serial_line: {
      const char* variable = destination == Destination::printer ? kPrinterVariable : kSerialLineVariable;
      const char* configured = std::getenv(variable);
      // An empty variable counts as unset. A configured path is created if needed and appended to,
      // while the default device must already exist.
      if (configured != nullptr && *configured != '\0') {
        fd = ::open(configured, O_WRONLY | O_CREAT | O_APPEND | os::kPrivateOpenFlags, 0666);
      } else {
        fd = ::open(destination == Destination::printer ? kDefaultPrinter : kDefaultSerialLine,
                    O_WRONLY | os::kPrivateOpenFlags);
      }
      if (fd < 0) name_error(kCannotCreate, name, unit, 7);
      file.channel.emplace(Channel::Kind::carriage_control, fd);
      file.owns_fd = true;
      break;
    }
    case Destination::disk_file:
      // FixedName tracks a length and assign() writes no terminator, but open() needs a C string.
      path.text[path.length] = '\0';
      fd = ::open(path.text.data(), O_WRONLY | O_CREAT | O_TRUNC | os::kPrivateOpenFlags, 0666);
      if (fd < 0) name_error(kCannotCreate, name, unit, 7);
      file.channel.emplace(Channel::Kind::disk_file, fd);
      file.channel->hold_output();
      file.owns_fd = true;
      file.path = path;
      break;
  }
  r.result = std::move(file);
}

}  // namespace recordio
