// The shared frame of kadris-batch and veltor-batch.
#include "batch/front_end.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <new>
#include <optional>
#include <utility>

#include "batch/atomic_output.h"
#include "batch/failures.h"
#include "batch/interrupt.h"
#include "os/files.h"
#include "os/signals.h"
#include "formats/text_escape.h"
#include "core/arithmetic_fault.h"

namespace batch {

namespace {

// A competition matrix of the largest size with long names is a few
// kilobytes; anything beyond this is not one.
constexpr std::size_t kLargestSource = 16 * 1024 * 1024;

}  // namespace

void report(std::string_view program, std::string_view message) {
  const std::string line = fmt::format("{}: {}\n", program, formats::printable_text(message));
  write_fully(STDERR_FILENO, line);
}

namespace {

// Before any file is opened: a closed standard input reads as empty; a
// closed standard output or error is refused, since the first file opened
// would take its number and receive what was meant for it.
std::optional<int> check_standard_streams(std::string_view program) {
  if (!os::descriptor_open(STDIN_FILENO) && !os::open_null_as_standard_input()) {
    return kExitUsageError;  // nothing to report on
  }
  for (const auto& [fd, name] : {std::pair{STDOUT_FILENO, "output"}, std::pair{STDERR_FILENO, "error"}}) {
    if (os::descriptor_open(fd)) continue;
    report(program, fmt::format("the standard {} is closed; expected it open (redirect it to {} to discard it)",
                                name, os::kNullDeviceName));
    return kExitUsageError;
  }
  return std::nullopt;
}

}  // namespace

int guarded_main(std::string_view program, const std::function<int()>& body) {
  if (const auto refused = check_standard_streams(program)) return *refused;
  os::use_binary_standard_streams();
  try {
    const int status = body();
    // A signal that came too late to stop the run still ends the process,
    // so that a calling shell loop stops.
    if (interrupt_requested()) die_of_signal(interrupting_signal());
    return status;
  } catch (const BrokenPipe&) {
    die_of_signal(broken_pipe_signal());
    return kExitRunFailure;
  } catch (const UsageError& e) {
    report(program, e.what());
    return kExitUsageError;
  } catch (const core::Cancelled&) {
    report(program, "interrupted; nothing was written");
    die_of_signal(interrupting_signal());
    return interrupted_exit_status();
  } catch (const core::ArithmeticFault& e) {
    report(program, fmt::format("the computation failed: {}", e.what()));
    return kExitRunFailure;
  } catch (const RunFailure& e) {
    report(program, e.what());
    return kExitRunFailure;
  } catch (const std::bad_alloc&) {
    report(program, "out of memory");
    return kExitRunFailure;
  } catch (const std::exception& e) {
    report(program, fmt::format("failed: {}", e.what()));
    return kExitRunFailure;
  }
}

std::string source_name(const std::string& path) { return path == "-" ? "<stdin>" : path; }

std::string read_source(const std::string& path) {
  const bool standard_input = path == "-";
  int fd = STDIN_FILENO;
  // The open of a FIFO waits for its writer; an interrupt ends the wait.
  while (!standard_input && (fd = os::open_for_reading(path)) < 0 && errno == EINTR) {
    if (interrupt_requested()) throw core::Cancelled();
  }
  if (fd < 0) throw UsageError(fmt::format("{}: cannot be read: {}", path, std::strerror(errno)));
  std::string bytes;
  char buffer[65536];
  while (true) {
    // A pipe or a terminal may keep the read waiting: the wait looks at the
    // interrupt flag every slice (and ends the command through Cancelled);
    // should the wait itself fail, the read names the fault. (Where the
    // system cannot say whether a read would wait, the read itself is left
    // for the flag to end.)
    (void)wait_until_readable(fd);
    const std::ptrdiff_t n = os::read_unless_stopped(fd, buffer, sizeof buffer, interrupt_requested);
    if (n < 0 && errno == EINTR && !interrupt_requested()) continue;
    if (n < 0) {
      const int saved = errno;
      if (!standard_input) ::close(fd);
      if (interrupt_requested()) throw core::Cancelled();
      throw UsageError(fmt::format("{}: cannot be read: {}", source_name(path), std::strerror(saved)));
    }
    if (n == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
    if (bytes.size() > kLargestSource) {
      if (!standard_input) ::close(fd);
      throw UsageError(fmt::format("{}: expected a competition matrix, found more than {} MiB of text",
                                   source_name(path), kLargestSource >> 20));
    }
  }
  if (!standard_input) ::close(fd);
  if (interrupt_requested()) throw core::Cancelled();
  return bytes;
}

WatchedRun::WatchedRun(std::string_view program, int threads, int32_t iterations, std::string label,
                       std::string before)
    : line_(STDERR_FILENO, std::string(program), iterations, std::move(label), std::move(before)) {
  control_.threads = threads;
  control_.progress = [this](int32_t iteration) { line_.update(iteration); };
  control_.counting = [this](int64_t done, int64_t total) { line_.update_before(done, total); };
  control_.poll = [this] { line_.tick(); };
  control_.cancel = &interrupt_flag();
}

void deliver_outputs(const RunSettings& settings, const std::string& result, const std::string& picture) {
  deliver_outputs(settings, [&result](OutputStream& out) { out.write(result); }, picture);
}

void deliver_outputs(const RunSettings& settings, const std::function<void(OutputStream&)>& write_result,
                     const std::string& picture) {
  OutputSet outputs(&interrupt_flag());
  if (!settings.plot.empty()) outputs.add_file(settings.plot).write(picture);
  write_result(settings.output.empty() ? outputs.add_standard_output() : outputs.add_file(settings.output));
  outputs.commit();
}

}  // namespace batch
