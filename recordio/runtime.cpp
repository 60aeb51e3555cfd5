// The state of one run of the record I/O layer (see runtime.h).
#include "recordio/runtime.h"

#include <unistd.h>

#include "recordio/program_end.h"
#include "recordio/records.h"

namespace recordio {
namespace {
std::optional<Runtime> current;
}

Runtime::Runtime(int input_fd, int output_fd)
    : console(input_fd, output_fd),
      console_channel(Channel::Kind::carriage_control, output_fd, &console.phase()) {}

Runtime& runtime() { return *current; }
bool runtime_started() { return current.has_value(); }

void start_runtime(int input_fd, int output_fd, std::string_view command_line) {
  current.reset();
  current.emplace(input_fd, output_fd);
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
  return nullptr;
}

bool close_result_unit() {
  ResultFile& file = runtime().result;
  if (!file.channel) return true;
  bool written = true;
  try {
    file.channel->close();
  } catch (const WriteFailed&) {
    written = false;
  }
  if (file.owns_fd) ::close(file.channel->fd());
  if (file.scratch) ::unlink(file.path.text.data());
  file = ResultFile{};
  return written;
}

}  // namespace recordio

namespace recordio {
void set_program_step(uint16_t routine, uint16_t step) {
  Runtime& r = runtime();
  r.routine = routine;
  r.step = step;
}
}  // namespace recordio
