// Runs a main routine in process as a whole run of the record I/O layer: the
// answers come from a string, the screen is captured, and the result files go
// to a fresh temporary directory that is the current directory for the run.
#pragma once

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <utility>

#include "recordio/program_end.h"

namespace testing_support {

struct RunOutcome {
  std::string screen;
  int status = -1;
  bool interrupted = false;
};

class TempDirectory {
 public:
  TempDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "dialogue-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
  }
  ~TempDirectory() {
    std::filesystem::current_path(previous_);
    std::error_code ignored;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

  std::string read(const std::string& name) const {
    std::ifstream in(path_ / name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  bool exists(const std::string& name) const { return std::filesystem::exists(path_ / name); }

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
};

inline std::string read_fd_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs `routine` with `answers` as standard input (not a terminal).
inline RunOutcome run_dialogue_with(const std::string& answers, void (*routine)(),
                                    const std::string& command_line = "") {
  const std::filesystem::path io_dir = std::filesystem::temp_directory_path();
  std::string in_name = (io_dir / "answers-XXXXXX").string();
  std::string out_name = (io_dir / "screen-XXXXXX").string();
  const int in_fd = mkstemp(in_name.data());
  const int out_fd = mkstemp(out_name.data());
  if (::write(in_fd, answers.data(), answers.size()) != static_cast<ssize_t>(answers.size())) std::abort();
  ::lseek(in_fd, 0, SEEK_SET);
  RunOutcome outcome;
  outcome.status = recordio::run_dialogue(in_fd, out_fd, command_line, routine, &outcome.interrupted);
  ::close(in_fd);
  ::close(out_fd);
  outcome.screen = read_fd_file(out_name);
  std::filesystem::remove(in_name);
  std::filesystem::remove(out_name);
  return outcome;
}

// Keeps an environment variable for a scope and puts its old value back, or
// unsets it again, when the scope ends.
class ScopedVariable {
 public:
  explicit ScopedVariable(std::string name) : name_(std::move(name)) {
    if (const char* old = std::getenv(name_.c_str())) saved_ = old;
  }
  ScopedVariable(std::string name, const std::string& value) : ScopedVariable(std::move(name)) {
    setenv(name_.c_str(), value.c_str(), 1);
  }
  ~ScopedVariable() {
    if (saved_) {
      setenv(name_.c_str(), saved_->c_str(), 1);
    } else {
      unsetenv(name_.c_str());
    }
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  std::string name_;
  std::optional<std::string> saved_;
};

// Shows CR, LF and other control bytes visibly, for readable failure messages.
inline std::string visible(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c == '\r') out += "<CR>";
    else if (c == '\n') out += "<LF>\n";
    else if (c < 32 || c >= 127) { char b[8]; std::snprintf(b, sizeof b, "<%d>", c); out += b; }
    else out += static_cast<char>(c);
  }
  return out;
}

}  // namespace testing_support
