// Following output names to the files they lead to (see output_paths.h).
#include "batch/output_paths.h"

#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

#include "batch/failures.h"

namespace batch {

namespace {

// As the kernel follows them before it gives up with ELOOP.
constexpr int kMostLinks = 40;

// "out.csv" gives ".", "/out.csv" gives "/", and "a/b/out.csv" gives "a/b".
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

// The root already ends in a slash, so it is not given a second one.
std::string joined(const std::string& folder, const std::string& name) {
  return folder == "/" ? "/" + name : folder + "/" + name;
}

// With a null buffer realpath allocates the result by malloc, hence the free deleter. On failure
// errno is left as realpath set it, and resolve_output chooses its message by it.
std::optional<std::string> canonical_folder(const std::string& folder) {
  std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(folder.c_str(), nullptr), &std::free);
  if (!resolved) return std::nullopt;
  return std::string(resolved.get());
}

// Must be called before any other library call can change errno.
std::string reason() { return std::strerror(errno); }

// The names under /proc/PID/fd (and /dev/stdout, /dev/fd/N, which lead
// there) stand for a descriptor already open, such as a redirection of the
// calling shell, not for a file to be replaced.
bool is_descriptor_folder(const std::string& canonical) { return canonical.starts_with("/proc/"); }

// Builds the error but leaves the throw to the caller. It holds views only, so it must not outlive
// the option and path it was made from.
struct Refusal {
  std::string_view option;
  std::string_view path;
  UsageError operator()(std::string_view what) const { return UsageError(fmt::format("{} {}: {}", option, path, what)); }
};

void set_identity(OutputPlace& place, const struct stat& info) {
  place.device = static_cast<uint64_t>(info.st_dev);
  place.inode = static_cast<uint64_t>(info.st_ino);
}

void require_writable(const Refusal& refuse, const std::string& target) {
  if (::access(target.c_str(), W_OK) != 0) throw refuse(fmt::format("cannot be written: {}", reason()));
}

void require_writable_folder(const Refusal& refuse, const std::string& folder) {
  // Creating or replacing an entry needs both write and search permission on the folder.
  if (::access(folder.c_str(), W_OK | X_OK) != 0) {
    throw refuse(fmt::format("the folder {} may not be written: {}", folder, reason()));
  }
}

}  // namespace

// Follows the last part of the name link by link, while realpath settles the folder part at each
// hop. It ends with a descriptor or device to write into, a file to replace, or a new name in an
// existing folder. Nothing is created or opened here.
OutputPlace resolve_output(std::string_view given, std::string_view option) {
  const std::string path(given);
  if (path.empty()) throw UsageError(fmt::format("{}: expected a file name, found an empty one", option));
  const Refusal refuse{option, given};
  OutputPlace place;
  place.given = path;
  struct stat info {};
  // A trailing slash is refused either way; stat only decides which message fits.
  if (path.back() == '/') {
    if (::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) throw refuse("expected a file name, found a folder");
    throw refuse("expected a file name, found a folder name");
  }
  std::string current = path;
  // Hop 0 is the name as given, so up to 40 links may follow it.
  for (int hop = 0; hop <= kMostLinks; ++hop) {
    const std::string folder = folder_of(current);
    const std::string name = base_of(current);
    const std::optional<std::string> canonical = canonical_folder(folder);
    if (!canonical) {
      if (errno == ELOOP) throw refuse("expected a file, found a loop of symbolic links");
      if (errno == ENOTDIR) throw refuse(fmt::format("{} is not a folder", folder));
      // After the first hop the missing folder is not one the user typed, so the message shows
      // where the link led.
      if (hop > 0 && errno == ENOENT) {
        throw refuse(fmt::format("the symbolic link leads to {}, in a folder that does not exist", current));
      }
      throw refuse(fmt::format("the folder {} cannot be used: {}", folder, reason()));
    }
    const std::string target = joined(*canonical, name);
    // These would name the folder itself or its parent, never an entry that can be written as a
    // file.
    if (name == "." || name == "..") throw refuse("expected a file name, found a folder");
    if (is_descriptor_folder(*canonical)) {
      // Uses stat, not readlink: the link text of a descriptor can be something like pipe:[123],
      // which is no path that could be followed.
      if (::stat(target.c_str(), &info) != 0) throw refuse(fmt::format("cannot be written: {}", reason()));
      if (S_ISDIR(info.st_mode)) throw refuse("expected a file name, found a folder");
      require_writable(refuse, target);
      place.target = target;
      place.kind = S_ISREG(info.st_mode) ? OutputPlace::Kind::descriptor : OutputPlace::Kind::device;
      place.exists = true;
      set_identity(place, info);
      return place;
    }
    // lstat looks at the entry itself, so that a symbolic link is seen as one and followed below.
    if (::lstat(target.c_str(), &info) != 0) {
      if (errno == ENOTDIR) throw refuse(fmt::format("{} is not a folder", folder));
      // ENOENT is the one failure that is acceptable, since the file may be yet to be created. A
      // dangling link also ends here, one hop later, with its target as the new file.
      if (errno != ENOENT) throw refuse(fmt::format("cannot be used: {}", reason()));
      require_writable_folder(refuse, *canonical);
      // A file that does not exist has no inode, so its folder's identity is taken together with
      // the name. Two spellings of the same new file then still compare equal.
      if (::stat(canonical->c_str(), &info) != 0) throw refuse(fmt::format("cannot be used: {}", reason()));
      place.target = target;
      place.kind = OutputPlace::Kind::replaced;
      set_identity(place, info);
      place.name_in_folder = name;
      return place;
    }
    if (S_ISLNK(info.st_mode)) {
      std::string link(PATH_MAX, '\0');
      const ssize_t length = ::readlink(target.c_str(), link.data(), link.size());
      if (length < 0) throw refuse(fmt::format("cannot be used: {}", reason()));
      // readlink adds no terminating null and reports the length, so the buffer is cut to it.
      link.resize(static_cast<std::size_t>(length));
      current = link.starts_with('/') ? link : joined(*canonical, link);
      continue;
    }
    if (S_ISDIR(info.st_mode)) throw refuse("expected a file name, found a folder");
    require_writable(refuse, target);
    place.target = target;
    place.exists = true;
    set_identity(place, info);
    if (S_ISREG(info.st_mode)) {
      // Replacing a regular file changes its folder's entry, so write permission on the file alone
      // is not enough. A device is written in place and skips this check.
      require_writable_folder(refuse, *canonical);
      place.kind = OutputPlace::Kind::replaced;
    } else {
      place.kind = OutputPlace::Kind::device;
    }
    return place;
  }
  throw refuse("expected a file, found a loop of symbolic links");
}

// Compares identity and not spelling, so hard links to one file count as the same place. Two new
// files in one folder share device and inode and differ only by name_in_folder.
bool same_place(const OutputPlace& a, const OutputPlace& b) {
  return a.device == b.device && a.inode == b.inode && a.name_in_folder == b.name_in_folder;
}

namespace {

// The file behind a name that exists, or behind standard input or output
// when it is a regular file.
std::optional<OutputPlace> existing_file(const std::string& path, int standard_fd) {
  struct stat info {};
  // A dash is judged by its open descriptor and counts only when redirected to or from a regular
  // file; a terminal or pipe gives no place and is not compared.
  const bool found = path == "-" ? ::fstat(standard_fd, &info) == 0 && S_ISREG(info.st_mode)
                                 : ::stat(path.c_str(), &info) == 0;
  if (!found) return std::nullopt;
  OutputPlace place;
  place.exists = true;
  set_identity(place, info);
  return place;
}

std::string input_name(const NamedFile& input) {
  return fmt::format("the matrix file {}", input.path == "-" ? "<stdin>" : input.path);
}

std::string output_name(const NamedFile& output) {
  return output.path == "-" ? "standard output" : fmt::format("{} {}", output.option, output.path);
}

}  // namespace

// Resolves every output before comparing any, so an unusable name is reported ahead of a clash.
// The places keep the index of their outputs, with an empty entry for standard output that is not
// a regular file.
void check_files_apart(const std::vector<NamedFile>& inputs, const std::vector<NamedFile>& outputs) {
  std::vector<std::optional<OutputPlace>> places;
  for (const NamedFile& output : outputs) {
    places.push_back(output.path == "-" ? existing_file(output.path, STDOUT_FILENO)
                                        : std::optional<OutputPlace>(resolve_output(output.path, output.option)));
  }
  for (std::size_t o = 0; o < outputs.size(); ++o) {
    if (!places[o]) continue;
    for (const NamedFile& input : inputs) {
      const std::optional<OutputPlace> read = existing_file(input.path, STDIN_FILENO);
      // An input that cannot be found is passed over here, since it cannot be the same file as an
      // output.
      if (read && same_place(*read, *places[o])) {
        throw UsageError(fmt::format("{}: expected a file other than {}", output_name(outputs[o]), input_name(input)));
      }
    }
    // Looking only at earlier outputs meets each pair once and puts the later option at the head
    // of the message.
    for (std::size_t earlier = 0; earlier < o; ++earlier) {
      if (places[earlier] && same_place(*places[earlier], *places[o])) {
        throw UsageError(fmt::format("{}: expected a file other than the {} file", output_name(outputs[o]),
                                     outputs[earlier].path == "-" ? "standard output" : outputs[earlier].option));
      }
    }
  }
}

}  // namespace batch
