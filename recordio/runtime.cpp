// The state of one run of the record I/O layer (see runtime.h).
#include "recordio/runtime.h"

#include <unistd.h>

#include <memory>

#include "recordio/program_end.h"
#include "recordio/records.h"

namespace recordio {
namespace {
// Null until start_runtime has run; runtime() dereferences it without a check, so callers that may
// come earlier must ask runtime_started() first.
std::unique_ptr<Runtime> current;
}  // namespace

// The console channel keeps the address of the console's phase, so both work from one value and
// the object must not be moved.
Runtime::Runtime(int input_fd, int output_fd)
    : console(input_fd, output_fd),
      console_channel(Channel::Kind::carriage_control, output_fd, &console.phase()) {}

Runtime& runtime() { return *current; }
bool runtime_started() { return current != nullptr; }

void start_runtime(int input_fd, int output_fd, std::string_view command_line) {
  // The old run's state is destroyed before the new one is built, so the two never exist together.
  current.reset();
  current = std::make_unique<Runtime>(input_fd, output_fd);
  // Remembered separately because the stored text is cut to 80 characters; the flag keeps the name
  // procedure from using the cut text.
  current->command_line_too_long = command_line.size() > 80;
  current->command_line.assign(command_line.substr(0, 80));
}

Channel* channel_for_unit(int unit, std::string_view& name) {
  Runtime& r = runtime();
  if (unit == kConsoleUnit) {
    name = "USER";
    return &r.console_channel;
  }
  if (r.result.channel && r.result.unit == unit) {
    name = r.result.reported_name.view();
    return &*r.result.channel;
  }
  // `name` is left unchanged on this path.
  return nullptr;
}

std::optional<Place> close_result_unit(const Place& closing) {
  ResultFile& file = runtime().result;
  if (!file.channel) return std::nullopt;
  std::optional<Place> refused;
  try {
    file.channel->close(closing);
  } catch (const WriteFailed& e) {
    // A refused close does not stop the clean-up below; the place is returned for the caller to
    // deal with.
    refused = e.place;
  }
  // The descriptor and the path are used before the reset, which clears both. A scratch file is
  // removed at this point, so it does not outlast its unit.
  if (file.owns_fd) ::close(file.channel->fd());
  if (file.scratch) ::unlink(file.path.text.data());
  file = ResultFile{};
  return refused;
}

// Returns the refusal without ending the run, for callers that must carry on; write_held_result
// turns it into the error report. With no open unit or nothing held it does nothing.
std::optional<Place> write_held_result_or_refusal() {
  ResultFile& file = runtime().result;
  if (!file.channel || !file.channel->holds_output()) return std::nullopt;
  try {
    file.channel->write_held();
  } catch (const WriteFailed& e) {
    return e.place;
  }
  return std::nullopt;
}

void write_held_result() {
  if (const std::optional<Place> refused = write_held_result_or_refusal()) {
    // The result file is still open here, so its reported name is available.
    io_error(IoClass::DeviceFull, kDiskFullCode, runtime().result.reported_name.view(), *refused);
  }
}

}  // namespace recordio

namespace recordio {
void set_program_step(uint16_t routine, uint16_t step) {
  Runtime& r = runtime();
  // These two numbers go into the place of subsequent reports until the next call replaces them.
  r.routine = routine;
  r.step = step;
}
}  // namespace recordio
