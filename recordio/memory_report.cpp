// Result files laid out in memory (see memory_report.h).
#include "recordio/memory_report.h"

#include <fcntl.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

#include "os/files.h"
#include "recordio/program_end.h"
#include "recordio/runtime.h"

namespace recordio {

void stream_result_file(int unit, const std::function<void(const std::function<void()>& drain)>& write_records,
                        const std::function<void(std::string_view bytes)>& take) {
  // The console of this run is the null device: an error report, should a
  // statement fail, goes nowhere, and the failure comes back as an exception.
  const int null_fd = ::open(os::kNullDeviceName, O_RDWR | os::kPrivateOpenFlags);
  if (null_fd < 0) throw std::runtime_error(std::string("cannot open ") + os::kNullDeviceName);
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{null_fd};
  std::string bytes;
  const std::function<void()> drain = [&bytes, &take] {
    if (bytes.empty()) return;
    take(bytes);
    bytes.clear();
  };
  try {
    start_runtime(null_fd, null_fd, "");
    ResultFile& file = runtime().result;
    file.unit = unit;
    file.reported_name.assign("MEMORY");
    file.channel.emplace(bytes);
    write_records(drain);
    close_result_unit();
  } catch (const RunEnded&) {
    throw std::runtime_error("a record of the report could not be laid out");
  }
  drain();
}

std::string render_result_file(int unit, const std::function<void()>& write_records) {
  std::string whole;
  stream_result_file(
      unit, [&write_records](const std::function<void()>&) { write_records(); },
      [&whole](std::string_view bytes) { whole.append(bytes); });
  return whole;
}

}  // namespace recordio
