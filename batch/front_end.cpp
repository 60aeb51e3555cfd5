// The shared frame of kadris-batch and veltor-batch.
#include "batch/front_end.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <new>

#include "batch/atomic_output.h"
#include "batch/failures.h"
#include "batch/interrupt.h"
#include "batch/platform_files.h"
#include "batch/platform_signals.h"
#include "core/arithmetic_fault.h"

namespace batch {

namespace {

// A competition matrix of the largest size with long names is a few
// kilobytes; anything beyond this is not one.
constexpr std::size_t kLargestSource = 16 * 1024 * 1024;

}  // namespace

void report(std::string_view program, std::string_view message) {
  const std::string line = fmt::format("{}: {}\n", program, message);
  write_fully(STDERR_FILENO, line);
}

int guarded_main(std::string_view program, const std::function<int()>& body) {
  use_binary_standard_streams();
  try {
    return body();
  } catch (const UsageError& e) {
    report(program, e.what());
    return kExitUsageError;
  } catch (const core::Cancelled&) {
    report(program, "interrupted; nothing was written");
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
  const int fd = standard_input ? STDIN_FILENO : open_for_reading(path);
  if (fd < 0) throw UsageError(fmt::format("{}: cannot be read: {}", path, std::strerror(errno)));
  std::string bytes;
  char buffer[65536];
  while (true) {
    const std::ptrdiff_t n = read_unless_stopped(fd, buffer, sizeof buffer, interrupt_requested);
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

WatchedRun::WatchedRun(std::string_view program, int threads, int32_t iterations)
    : line_(STDERR_FILENO, std::string(program), iterations) {
  control_.threads = threads;
  control_.progress = [this](int32_t iteration) { line_.update(iteration); };
  control_.poll = [this] { line_.tick(); };
  control_.cancel = &interrupt_flag();
}

void deliver_outputs(const RunSettings& settings, const std::string& result, const std::string& picture) {
  std::vector<OutputFile> files;
  if (!settings.output.empty()) files.push_back({settings.output, result});
  if (!settings.plot.empty()) files.push_back({settings.plot, picture});
  deliver(files, settings.output.empty() ? &result : nullptr, &interrupt_flag());
}

}  // namespace batch
