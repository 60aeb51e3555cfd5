// Temporaries beside the final names, renamed once everything is written.
// The POSIX calls that write and replace files are kept in this file.
#include "batch/atomic_output.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#if !defined(__EMSCRIPTEN__)
#include <poll.h>
#else
#include <chrono>
#include <thread>
#endif

#include "batch/failures.h"
#include "batch/interrupt.h"
#include "batch/output_paths.h"
#include "core/run_control.h"

namespace batch {

namespace {

constexpr std::size_t kBlock = 64 * 1024;

std::string reason() { return std::strerror(errno); }

std::string folder_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The temporary's name in the folder of `target` (an absolute name):
// ".NAME.PID-N.tmp", NAME cut before a character so that the whole fits the
// folder's limit on the length of a name.
std::string temporary_name(const std::string& target, int counter) {
  const std::string folder = folder_of(target);
  const std::string base = target.substr(target.rfind('/') + 1);
  const long limit = ::pathconf(folder.c_str(), _PC_NAME_MAX);
  const std::size_t longest = limit > 0 ? static_cast<std::size_t>(limit) : 255;
  const std::string suffix = fmt::format(".{}-{}.tmp", ::getpid(), counter);
  std::size_t keep = base.size();
  if (1 + keep + suffix.size() > longest) {
    keep = longest > 1 + suffix.size() ? longest - 1 - suffix.size() : 0;
    while (keep > 0 && (static_cast<unsigned char>(base[keep]) & 0xC0) == 0x80) --keep;
  }
  return fmt::format("{}/.{}{}", folder == "/" ? "" : folder, base.substr(0, keep), suffix);
}

void throw_if(const std::atomic<bool>* cancel) {
  if (cancel != nullptr && cancel->load()) throw core::Cancelled();
}

// A destination opened non-blocking (node's pipes for a WebAssembly build,
// or a shell that left O_NONBLOCK on a shared descriptor) takes no more for
// the moment: wait until it does. For messages, which no interrupt stops.
void wait_for_room(int fd) {
#if defined(__EMSCRIPTEN__)
  (void)fd;
  std::this_thread::sleep_for(std::chrono::milliseconds(1));
#else
  pollfd p{fd, POLLOUT, 0};
  ::poll(&p, 1, 100);
#endif
}

}  // namespace

// One output: a temporary on its way to its name, a device, or standard output.
class OutputSet::Output : public OutputStream {
 public:
  Output(std::string shown, const std::atomic<bool>* cancel) : shown_(std::move(shown)), cancel_(cancel) {
    held_.reserve(kBlock);
  }
  ~Output() override {
    if (fd_ >= 0 && owned_) ::close(fd_);
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
  }

  void open_place(const OutputPlace& place) {
    target_ = place.target;
    if (place.kind == OutputPlace::Kind::replaced) {
      open_temporary(place.exists);
    } else {
      open_directly();
    }
    owned_ = true;
    note_kind();
  }

  void use_standard_output() {
    fd_ = STDOUT_FILENO;
    note_kind();
  }

  void write(std::string_view bytes) override {
    if (held_.size() + bytes.size() > kBlock) flush();
    if (bytes.size() >= kBlock) {
      throw_if(cancel_);
      send(bytes);
    } else {
      held_.append(bytes);
    }
  }

  void flush() {
    throw_if(cancel_);
    send(held_);
    held_.clear();
  }

  // Flushes, then makes the temporary's bytes durable before the rename.
  void finish() {
    flush();
    if (temporary_.empty()) return;
    const bool synced = ::fsync(fd_) == 0;
    const int saved = errno;
    const bool closed = ::close(fd_) == 0;
    fd_ = -1;
    if (!synced) errno = saved;
    if (!synced || !closed) fail();
  }

  void rename_over_target() {
    if (temporary_.empty()) return;
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) fail();
    temporary_.clear();
  }

 private:
  [[noreturn]] void fail() const {
    if (shown_ == "-") throw RunFailure(fmt::format("cannot write the standard output: {}", reason()));
    throw RunFailure(fmt::format("cannot write {}: {}", shown_, reason()));
  }

  void open_temporary(bool replacing) {
    struct stat old {};
    const bool keep_mode = replacing && ::stat(target_.c_str(), &old) == 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
      static int counter = 0;
      const std::string name = temporary_name(target_, counter++);
      fd_ = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd_ >= 0) {
        temporary_ = name;
        break;
      }
      if (errno != EEXIST) fail();
    }
    if (fd_ < 0) fail();
    if (keep_mode) {
      // The owner and group first: changing them may clear set-id bits.
      if (::fchown(fd_, old.st_uid, old.st_gid) != 0) (void)!::fchown(fd_, static_cast<uid_t>(-1), old.st_gid);
      if (::fchmod(fd_, old.st_mode & 07777) != 0) fail();
    }
  }

  // A FIFO without a reader refuses a non-blocking open (ENXIO): tried again
  // each slice, so that an interrupt is seen while the open waits.
  void open_directly() {
    while (true) {
      throw_if(cancel_);
      fd_ = ::open(target_.c_str(), O_WRONLY | O_APPEND | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
      if (fd_ >= 0) break;
      if (errno == ENXIO) {
        pause_a_slice();
      } else if (errno != EINTR) {
        fail();
      }
    }
    const int flags = ::fcntl(fd_, F_GETFL);
    if (flags >= 0) ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK);
  }

  void note_kind() {
    struct stat info {};
    regular_ = ::fstat(fd_, &info) == 0 && S_ISREG(info.st_mode);
  }

  // A regular file takes the bytes at once. Anything else may block: each
  // piece waits until the destination takes a write, looking at the flag,
  // and is no larger than what a pipe that polls writable takes whole.
  void send(std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
      std::size_t piece = bytes.size() - done;
      if (!regular_) {
        if (!wait_until_writable(fd_)) fail();
        piece = std::min<std::size_t>(piece, PIPE_BUF);
      }
      const ssize_t n = ::write(fd_, bytes.data() + done, piece);
      if (n < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
          if (!wait_until_writable(fd_)) fail();
          continue;
        }
        if (errno == EINTR) {
          throw_if(cancel_);
          continue;
        }
        if (errno == EPIPE) throw BrokenPipe();
        fail();
      }
      if (n == 0) {
        errno = EIO;
        fail();
      }
      done += static_cast<std::size_t>(n);
      if (regular_ && done < bytes.size()) throw_if(cancel_);
    }
  }

  std::string shown_;
  const std::atomic<bool>* cancel_;
  std::string target_;
  std::string temporary_;  // empty when written directly, or once renamed
  std::string held_;
  int fd_ = -1;
  bool owned_ = false;
  bool regular_ = false;
};

OutputSet::OutputSet(const std::atomic<bool>* cancel) : cancel_(cancel) {}

OutputSet::~OutputSet() = default;

OutputStream& OutputSet::add_file(const std::string& path) {
  OutputPlace place;
  try {
    place = resolve_output(path, "--output");
  } catch (const UsageError& e) {
    // Checked before the run: something changed the name since.
    throw RunFailure(e.what());
  }
  auto output = std::make_unique<Output>(path, cancel_);
  Output& added = *output;
  outputs_.push_back(std::move(output));
  added.open_place(place);
  return added;
}

OutputStream& OutputSet::add_standard_output() {
  auto output = std::make_unique<Output>("-", cancel_);
  output->use_standard_output();
  outputs_.push_back(std::move(output));
  return *outputs_.back();
}

void OutputSet::commit() {
  for (auto& output : outputs_) output->finish();
  throw_if(cancel_);
  for (auto& output : outputs_) output->rename_over_target();
}

void check_output_path(std::string_view path, std::string_view option) { resolve_output(path, option); }

void deliver(const std::vector<OutputFile>& files, const std::string* standard_output,
             const std::atomic<bool>* cancel) {
  OutputSet outputs(cancel);
  for (const OutputFile& file : files) outputs.add_file(file.path).write(file.contents);
  if (standard_output != nullptr) outputs.add_standard_output().write(*standard_output);
  outputs.commit();
}

bool write_fully(int fd, std::string_view data) {
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        wait_for_room(fd);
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

}  // namespace batch
