// Temporaries beside the final names, renamed once everything is written.
// What differs between systems (opening, permissions, the replacement
// itself) is in os/files.cpp.
#include "batch/atomic_output.h"

#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <optional>

#include "batch/failures.h"
#include "batch/interrupt.h"
#include "batch/output_paths.h"
#include "os/files.h"
#include "os/signals.h"
#include "core/run_control.h"

namespace batch {

namespace {

constexpr std::size_t kBlock = 64 * 1024;

std::string reason() { return std::strerror(errno); }

// A name beside `target` (an absolute name) for its temporary (".tmp") or
// the backup of the file it replaces (".old"): ".NAME.PID-N.tmp", NAME cut
// before a character so that the whole fits the folder's limit on the
// length of a name.
std::string name_beside(const std::string& target, std::string_view kind) {
  static int counter = 0;
  const std::filesystem::path folder = std::filesystem::path(target).parent_path();
  const std::string base = std::filesystem::path(target).filename().string();
  const std::size_t longest = os::longest_name_in(folder.string());
  const std::string suffix = fmt::format(".{}-{}.{}", os::process_id(), counter++, kind);
  std::size_t keep = base.size();
  if (1 + keep + suffix.size() > longest) {
    keep = longest > 1 + suffix.size() ? longest - 1 - suffix.size() : 0;
    while (keep > 0 && (static_cast<unsigned char>(base[keep]) & 0xC0) == 0x80) --keep;
  }
  return (folder / fmt::format(".{}{}", base.substr(0, keep), suffix)).string();
}

void throw_if(const std::atomic<bool>* cancel) {
  if (cancel != nullptr && cancel->load()) throw core::Cancelled();
}

// A destination opened non-blocking (node's pipes for a WebAssembly build,
// or a shell that left O_NONBLOCK on a shared descriptor) takes no more for
// the moment: wait until it does. For messages, which no interrupt stops.
void wait_for_room(int fd) { (void)os::wait_ready(fd, true, 20); }

}  // namespace

// One output: a temporary on its way to its name, a device, or standard output.
class OutputSet::Output : public OutputStream {
 public:
  Output(std::string shown, const std::atomic<bool>* cancel) : shown_(std::move(shown)), cancel_(cancel) {
    held_.reserve(kBlock);
  }
  ~Output() override {
    if (fd_ >= 0 && owned_) ::close(fd_);
    if (!temporary_.empty()) os::remove_file(temporary_);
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
    const bool synced = os::flush_to_disk(fd_);
    const int saved = errno;
    const bool closed = ::close(fd_) == 0;
    fd_ = -1;
    if (!synced) errno = saved;
    if (!synced || !closed) fail();
  }

  // The steps of a commit that can be undone: the file it replaces kept
  // under a backup name, then the temporary renamed over the name. False
  // with errno when a step fails.
  bool set_aside() {
    if (temporary_.empty()) return true;
    for (int attempt = 0; attempt < 100; ++attempt) {
      const std::string name = name_beside(target_, "old");
      const std::optional<os::Backup> kept = os::keep_as_backup(target_, name);
      if (!kept && errno == EEXIST) continue;
      if (!kept) return false;
      backup_ = *kept;
      if (backup_ != os::Backup::none) backup_name_ = name;
      return true;
    }
    return false;
  }

  bool rename_over_target() {
    if (temporary_.empty()) return true;
    if (!os::replace_file(temporary_, target_)) return false;
    temporary_.clear();
    renamed_ = true;
    return true;
  }

  // Puts back the file this output replaced (or removes the new one).
  void undo() {
    if (renamed_) {
      if (backup_ == os::Backup::none) {
        os::remove_file(target_);
      } else {
        (void)os::replace_file(backup_name_, target_);
      }
    } else if (backup_ == os::Backup::moved) {
      (void)os::replace_file(backup_name_, target_);
    } else if (backup_ == os::Backup::linked) {
      os::remove_file(backup_name_);
    }
    backup_ = os::Backup::none;
    backup_name_.clear();
  }

  void drop_backup() {
    if (!backup_name_.empty()) os::remove_file(backup_name_);
    backup_name_.clear();
  }

  [[noreturn]] void fail() const {
    if (shown_ == "-") throw RunFailure(fmt::format("cannot write the standard output: {}", reason()));
    throw RunFailure(fmt::format("cannot write {}: {}", shown_, reason()));
  }

 private:
  void open_temporary(bool replacing) {
    for (int attempt = 0; attempt < 100; ++attempt) {
      const std::string name = name_beside(target_, "tmp");
      fd_ = os::create_new_file(name);
      if (fd_ >= 0) {
        temporary_ = name;
        break;
      }
      if (errno != EEXIST) fail();
    }
    if (fd_ < 0) fail();
    if (replacing && !os::keep_permissions_of(target_, fd_)) fail();
  }

  // A FIFO without a reader refuses a non-blocking open (ENXIO): tried again
  // each slice, so that an interrupt is seen while the open waits.
  void open_directly() {
    while (true) {
      throw_if(cancel_);
      fd_ = os::open_device(target_);
      if (fd_ >= 0) break;
      if (errno == ENXIO) {
        pause_a_slice();
      } else if (errno != EINTR) {
        fail();
      }
    }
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
        piece = std::min<std::size_t>(piece, os::kPipePiece);
      }
      const std::ptrdiff_t n = os::write_some(fd_, bytes.data() + done, piece);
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
  std::string backup_name_;  // the replaced file's backup while the commit goes on
  os::Backup backup_ = os::Backup::none;
  bool renamed_ = false;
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
  // All or nothing: each replaced file is kept under a backup name until
  // every temporary has its name; should one rename fail, the ones done are
  // undone, last first, and the old files are back.
  std::size_t done = 0;
  for (; done < outputs_.size(); ++done) {
    Output& output = *outputs_[done];
    if (!output.set_aside() || !output.rename_over_target()) break;
  }
  if (done < outputs_.size()) {
    const int saved = errno;
    for (std::size_t i = done + 1; i-- > 0;) outputs_[i]->undo();
    errno = saved;
    outputs_[done]->fail();
  }
  for (auto& output : outputs_) output->drop_backup();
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
