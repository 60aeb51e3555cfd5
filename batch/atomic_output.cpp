// Temporaries beside the final names, renamed once everything is written.
#include "batch/atomic_output.h"

#include <chrono>
#include <thread>
#if !defined(__EMSCRIPTEN__)
#include <poll.h>
#endif

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "batch/failures.h"
#include "core/run_control.h"

namespace batch {

namespace {

std::string folder_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string base_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The name the output finally has: a symbolic link is followed, so that the
// file it points to is replaced and the link kept.
std::string final_name(const std::string& path) {
  if (path.starts_with("/dev/")) return path;
  struct stat info {};
  if (::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
    if (resolved) return resolved.get();
  }
  return path;
}

// Devices, pipes and the names under /dev (such as /dev/stdout, which may
// stand for a regular file) are written directly.
bool is_replaceable(const std::string& given, const std::string& target) {
  if (given.starts_with("/dev/")) return false;
  struct stat info {};
  return ::stat(target.c_str(), &info) != 0 || S_ISREG(info.st_mode);
}

std::string reason() { return std::strerror(errno); }

// One output on its way: the temporary it is written to, or the device.
struct Pending {
  std::string shown;      // the name as given, for messages
  std::string target;     // the final name
  std::string temporary;  // empty when the target is written directly
  const std::string* contents = nullptr;
};

class Temporaries {
 public:
  ~Temporaries() {
    for (const std::string& name : names_) ::unlink(name.c_str());
  }
  void keep(const std::string& name) { names_.push_back(name); }
  void renamed(const std::string& name) { std::erase(names_, name); }

 private:
  std::vector<std::string> names_;
};

// Creates a fresh temporary beside `target`, with the permissions a new file
// gets (the umask applies).
int create_temporary(const std::string& target, std::string& name) {
  static int counter = 0;
  const std::string folder = folder_of(target);
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = fmt::format("{}/.{}.{}-{}.tmp", folder, base_of(target), ::getpid(), counter++);
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

void write_to_temporary(Pending& p, Temporaries& temporaries) {
  const int fd = create_temporary(p.target, p.temporary);
  if (fd < 0) throw RunFailure(fmt::format("cannot write {}: {}", p.shown, reason()));
  temporaries.keep(p.temporary);
  const bool written = write_fully(fd, *p.contents) && ::fsync(fd) == 0;
  const int saved = errno;
  const bool closed = ::close(fd) == 0;
  if (!written) errno = saved;
  if (!written || !closed) throw RunFailure(fmt::format("cannot write {}: {}", p.shown, reason()));
}

void write_directly(const std::string& shown, const std::string& target, const std::string& contents) {
  const int fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_APPEND);
  if (fd < 0) throw RunFailure(fmt::format("cannot write {}: {}", shown, reason()));
  const bool written = write_fully(fd, contents);
  const int saved = errno;
  ::close(fd);
  errno = saved;
  if (!written) throw RunFailure(fmt::format("cannot write {}: {}", shown, reason()));
}

}  // namespace

// A destination opened non-blocking (node's pipes for a WebAssembly build,
// or a shell that left O_NONBLOCK on a shared descriptor) takes no more for
// the moment: wait until it does.
void wait_until_writable(int fd) {
#if defined(__EMSCRIPTEN__)
  (void)fd;
  std::this_thread::sleep_for(std::chrono::milliseconds(1));
#else
  pollfd p{fd, POLLOUT, 0};
  ::poll(&p, 1, 100);
#endif
}

bool write_fully(int fd, std::string_view data) {
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        wait_until_writable(fd);
        continue;
      }
      return false;
    }
    if (n == 0) {
      errno = EIO;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

void check_output_path(std::string_view given, std::string_view option) {
  const std::string path(given);
  if (path.empty()) throw UsageError(fmt::format("{}: expected a file name, found an empty one", option));
  const std::string target = final_name(path);
  struct stat info {};
  if (::stat(target.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) throw UsageError(fmt::format("{} {}: expected a file name, found a folder", option, path));
    if (!is_replaceable(path, target)) {
      if (::access(target.c_str(), W_OK) != 0) {
        throw UsageError(fmt::format("{} {}: cannot be written: {}", option, path, reason()));
      }
      return;
    }
  }
  if (path.starts_with("/dev/")) throw UsageError(fmt::format("{} {}: cannot be written: {}", option, path, reason()));
  if (path.back() == '/') throw UsageError(fmt::format("{} {}: expected a file name, found a folder name", option, path));
  const std::string folder = folder_of(target);
  if (::stat(folder.c_str(), &info) != 0) {
    throw UsageError(fmt::format("{} {}: the folder {} cannot be used: {}", option, path, folder, reason()));
  }
  if (!S_ISDIR(info.st_mode)) throw UsageError(fmt::format("{} {}: {} is not a folder", option, path, folder));
  if (::access(folder.c_str(), W_OK | X_OK) != 0) {
    throw UsageError(fmt::format("{} {}: the folder {} may not be written: {}", option, path, folder, reason()));
  }
}

void deliver(const std::vector<OutputFile>& files, const std::string* standard_output,
             const std::atomic<bool>* cancel) {
  Temporaries temporaries;
  std::vector<Pending> pending;
  for (const OutputFile& file : files) {
    Pending p;
    p.shown = file.path;
    p.target = final_name(file.path);
    p.contents = &file.contents;
    pending.push_back(std::move(p));
  }
  for (Pending& p : pending) {
    if (is_replaceable(p.shown, p.target)) write_to_temporary(p, temporaries);
  }
  if (cancel != nullptr && cancel->load()) throw core::Cancelled();
  for (const Pending& p : pending) {
    if (p.temporary.empty()) write_directly(p.shown, p.target, *p.contents);
  }
  if (standard_output != nullptr && !write_fully(STDOUT_FILENO, *standard_output)) {
    throw RunFailure(fmt::format("cannot write the standard output: {}", reason()));
  }
  for (const Pending& p : pending) {
    if (p.temporary.empty()) continue;
    if (::rename(p.temporary.c_str(), p.target.c_str()) != 0) {
      throw RunFailure(fmt::format("cannot write {}: {}", p.shown, reason()));
    }
    temporaries.renamed(p.temporary);
  }
}

}  // namespace batch
