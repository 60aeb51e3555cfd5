// Following output names to the files they lead to (see output_paths.h):
// on POSIX systems link by link, as the kernel does; on Windows with
// std::filesystem and the identities of os/files.h.
#include "batch/output_paths.h"

#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>

#include "batch/failures.h"
#include "os/files.h"

namespace batch {

namespace {

// Turns each output name into an OutputPlace, a target to write plus identities to compare, and
// refuses names that clash. check_files_apart resolves the outputs through resolve_output, one
// version per platform, then compares them with the inputs and with each other by same_place. On
// the way the access checks and note_folder throw UsageError through a Refusal. The failure text
// comes from errno, so reason() has to run before another call can change it. Folder probes are
// cached for the life of the process, in a map with no locking.
std::string reason() { return std::strerror(errno); }

// Builds the error and leaves the throw to the caller, so control flow stays visible there. With
// option "--output" and path "out.csv" a message starts "--output out.csv: ". It holds views, so
// the option and path strings must outlive it.
struct Refusal {
  std::string_view option;
  std::string_view path;
  UsageError operator()(std::string_view what) const { return UsageError(fmt::format("{} {}: {}", option, path, what)); }
};

void require_writable(const Refusal& refuse, const std::string& target) {
  if (::access(target.c_str(), W_OK) != 0) throw refuse(fmt::format("cannot be written: {}", reason()));
}

void require_writable_folder(const Refusal& refuse, const std::string& folder) {
  if (!os::folder_takes_new_files(folder)) {
    throw refuse(fmt::format("the folder {} may not be written: {}", folder, reason()));
  }
}

void set_identity(OutputPlace& place, const os::FileIdentity& identity) {
  place.device = identity.device;
  place.inode = identity.inode;
}

// The error field keeps the errno of a failed creation, so that a cached answer can still explain
// itself later.
struct FolderProbe {
  bool writable = false;
  bool folds = false;
  int error = 0;
};

// A new file under a name of small letters, and its name in capitals looked
// up: there only where the file system folds case.
FolderProbe probe_folder(const std::string& folder) {
  // Counts on across calls and attempts, so a process does not try the same probe name twice; the
  // process id in the name keeps concurrent runs apart.
  static int counter = 0;
  FolderProbe probe;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = fmt::format(".case-probe.{}-{}.tmp", os::process_id(), counter++);
    const std::string made = (std::filesystem::path(folder) / name).string();
    const int fd = os::create_new_file(made);
    if (fd < 0) {
      // A name already taken is worth another try with the next number. Other failures concern the
      // folder itself, so they end the probe with their errno kept and writable and folds both
      // false.
      if (errno == EEXIST) continue;
      probe.error = errno;
      return probe;
    }
    ::close(fd);
    std::string upper = name;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    probe.writable = true;
    // ".case-probe.12-0.tmp" was made and ".CASE-PROBE.12-0.TMP" is looked up: an identity comes
    // back when both spellings reach one file. The lookup has to precede remove_file, or it would
    // find nothing in either case.
    probe.folds = os::identity_of((std::filesystem::path(folder) / upper).string()).has_value();
    os::remove_file(made);
    break;
  }
#if defined(__APPLE__) || defined(_WIN32)
  // Their own file systems fold case by default; a folder that does not is
  // taken to, which at worst refuses two names a user meant apart.
  probe.folds = true;
#endif
  return probe;
}

// Fills the case-folding fields of a place. They stay empty in a folder that tells cases apart,
// and same_place then skips its folded comparison.
void note_folder(OutputPlace& place, const std::string& folder, const std::string& name, const Refusal& refuse) {
  bool writable = true;
  const bool folds = folder_folds_case(folder, &writable);
  // The errno that reason() reads here was put back by folder_folds_case, even when the probe
  // itself ran for an earlier output.
  if (!writable) throw refuse(fmt::format("the folder {} takes no new file: {}", folder, reason()));
  if (!folds) return;
  if (const auto identity = os::identity_of(folder)) {
    place.folder_device = identity->device;
    place.folder_inode = identity->inode;
  }
  place.folded_name = case_folded(name);
}

}  // namespace

std::string case_folded(std::string_view name) {
  std::string folded(name);
  // The cast to unsigned char is needed because tolower is undefined for negative values, which
  // the bytes of a UTF-8 name can be where char is signed.
  for (char& c : folded) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return folded;
}

bool same_name_in_folder(std::string_view name, std::string_view other, bool folds) {
  return folds ? case_folded(name) == case_folded(other) : name == other;
}

// Answers are cached under the folder's spelling as passed, so the probe file is made on the first
// call for that spelling and a later change of permissions goes unnoticed. Callers in this file
// pass a resolved folder, which lets two outputs in one folder share a probe.
bool folder_folds_case(const std::string& folder, bool* writable) {
  static std::map<std::string, FolderProbe> probed;
  auto at = probed.find(folder);
  if (at == probed.end()) at = probed.emplace(folder, probe_folder(folder)).first;
  if (writable != nullptr) *writable = at->second.writable;
  // Restores the saved errno, since callers build their message from it after this returns.
  if (!at->second.writable) errno = at->second.error;
  return at->second.folds;
}

#if !defined(_WIN32)

namespace {

// As the kernel follows them before it gives up with ELOOP.
constexpr int kMostLinks = 40;

// "out.csv" gives ".", "/out.csv" gives "/" and "a/b/out.csv" gives "a/b". The root needs its own
// case because cutting at slash 0 would leave an empty name.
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

// Avoids a double slash at the root: "/" and "x" give "/x".
std::string joined(const std::string& folder, const std::string& name) {
  return folder == "/" ? "/" + name : folder + "/" + name;
}

// With a null buffer realpath allocates the result, which the unique_ptr hands to free. On failure
// nothing is freed, so the caller can still read realpath's errno.
std::optional<std::string> canonical_folder(const std::string& folder) {
  std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(folder.c_str(), nullptr), &std::free);
  if (!resolved) return std::nullopt;
  return std::string(resolved.get());
}

// The names under /proc/PID/fd (and /dev/stdout, /dev/fd/N, which lead
// there) stand for a descriptor already open, such as a redirection of the
// calling shell, not for a file to be replaced.
bool is_descriptor_folder(const std::string& canonical) { return canonical.starts_with("/proc/"); }

void set_identity(OutputPlace& place, const struct stat& info) {
  set_identity(place, os::FileIdentity{static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)});
}

}  // namespace

// Each round resolves the folder part with realpath and examines the last component by itself. A
// symbolic link there replaces `current` and starts another round; anything else returns a place
// or throws. The last component is kept apart because it may not exist yet, which realpath would
// reject.
OutputPlace resolve_output(std::string_view given, std::string_view option) {
  const std::string path(given);
  if (path.empty()) throw UsageError(fmt::format("{}: expected a file name, found an empty one", option));
  const Refusal refuse{option, given};
  OutputPlace place;
  place.given = path;
  struct stat info {};
  // Caught before the loop, where base_of would yield an empty name. The stat merely selects the
  // wording, as both branches refuse.
  if (path.back() == '/') {
    if (::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) throw refuse("expected a file name, found a folder");
    throw refuse("expected a file name, found a folder name");
  }
  std::string current = path;
  // Rounds 0 to 40 allow forty links to be followed, with the last round left to find the file. A
  // forty-first link falls out of the loop into the refusal below it.
  for (int hop = 0; hop <= kMostLinks; ++hop) {
    const std::string folder = folder_of(current);
    const std::string name = base_of(current);
    const std::optional<std::string> canonical = canonical_folder(folder);
    if (!canonical) {
      if (errno == ELOOP) throw refuse("expected a file, found a loop of symbolic links");
      if (errno == ENOTDIR) throw refuse(fmt::format("{} is not a folder", folder));
      // After the first round the name came out of a link, not from the user, so the message says
      // where the link leads.
      if (hop > 0 && errno == ENOENT) {
        throw refuse(fmt::format("the symbolic link leads to {}, in a folder that does not exist", current));
      }
      throw refuse(fmt::format("the folder {} cannot be used: {}", folder, reason()));
    }
    const std::string target = joined(*canonical, name);
    // realpath covered the folder part alone, so a final "." or ".." is still unresolved here and
    // can only mean a folder.
    if (name == "." || name == "..") throw refuse("expected a file name, found a folder");
    // Must come before the link test: entries under /proc/PID/fd are themselves symbolic links,
    // and their text may be no usable path, as for a pipe. "/dev/stdout" typically arrives here in
    // a later round as "/proc/self/fd/1". stat, unlike lstat, reports on the open file behind the
    // entry.
    if (is_descriptor_folder(*canonical)) {
      if (::stat(target.c_str(), &info) != 0) throw refuse(fmt::format("cannot be written: {}", reason()));
      if (S_ISDIR(info.st_mode)) throw refuse("expected a file name, found a folder");
      require_writable(refuse, target);
      place.target = target;
      place.kind = S_ISREG(info.st_mode) ? OutputPlace::Kind::descriptor : OutputPlace::Kind::device;
      place.exists = true;
      set_identity(place, info);
      return place;
    }
    // lstat reports the link itself, where stat would jump past it and hide a dangling one. ENOENT
    // therefore means that the name is really free.
    if (::lstat(target.c_str(), &info) != 0) {
      if (errno == ENOTDIR) throw refuse(fmt::format("{} is not a folder", folder));
      if (errno != ENOENT) throw refuse(fmt::format("cannot be used: {}", reason()));
      require_writable_folder(refuse, *canonical);
      // Reuses `info` for the folder, as a file not yet there has no inode. Two new files in one
      // folder share this identity and are told apart by name_in_folder.
      if (::stat(canonical->c_str(), &info) != 0) throw refuse(fmt::format("cannot be used: {}", reason()));
      place.target = target;
      place.kind = OutputPlace::Kind::replaced;
      set_identity(place, info);
      place.name_in_folder = name;
      note_folder(place, *canonical, name, refuse);
      return place;
    }
    if (S_ISLNK(info.st_mode)) {
      std::string link(PATH_MAX, '\0');
      const ssize_t length = ::readlink(target.c_str(), link.data(), link.size());
      if (length < 0) throw refuse(fmt::format("cannot be used: {}", reason()));
      // readlink adds no terminator and returns the length, so the buffer is cut to it.
      link.resize(static_cast<std::size_t>(length));
      // A relative link counts from the folder that holds it, not from the working directory. A
      // link "../data/x.svg" found in "/srv/plots" becomes "/srv/plots/../data/x.svg", whose
      // folder the next round resolves to "/srv/data".
      current = link.starts_with('/') ? link : joined(*canonical, link);
      continue;
    }
    if (S_ISDIR(info.st_mode)) throw refuse("expected a file name, found a folder");
    require_writable(refuse, target);
    place.target = target;
    place.exists = true;
    set_identity(place, info);
    if (S_ISREG(info.st_mode)) {
      // Replacing goes through a temporary, so write access to the file is not enough: its folder
      // must take a new file too. A device is written directly and skips this.
      require_writable_folder(refuse, *canonical);
      place.kind = OutputPlace::Kind::replaced;
      note_folder(place, *canonical, name, refuse);
    } else {
      place.kind = OutputPlace::Kind::device;
    }
    return place;
  }
  throw refuse("expected a file, found a loop of symbolic links");
}

#else  // Windows

// The library follows the links here, so there is no loop. The resulting place obeys the same
// rules as on POSIX: the file's own identity when it exists, else the folder's identity and the
// name.
OutputPlace resolve_output(std::string_view given, std::string_view option) {
  namespace fs = std::filesystem;
  const std::string path(given);
  if (path.empty()) throw UsageError(fmt::format("{}: expected a file name, found an empty one", option));
  const Refusal refuse{option, given};
  OutputPlace place;
  place.given = path;
  std::error_code error;
  if (path.back() == '/' || path.back() == '\\') {
    if (fs::is_directory(path, error)) throw refuse("expected a file name, found a folder");
    throw refuse("expected a file name, found a folder name");
  }
  if (os::is_device_name(path)) {
    // Two outputs to one device clash, as they do on POSIX systems.
    place.target = path;
    place.kind = OutputPlace::Kind::device;
    place.exists = true;
    // Device and inode stay 0 for a device name, so same_place decides by this field: "nul" and
    // "NUL" both give "NUL" and clash.
    place.name_in_folder = fs::path(path).stem().string();
    for (char& c : place.name_in_folder) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return place;
  }
  const fs::path absolute = fs::absolute(path, error);
  // weakly_canonical resolves the part that exists and keeps the rest, so a new file is accepted.
  // If it fails, the absolute path tidied as text stands in.
  fs::path target = error ? fs::path(path) : fs::weakly_canonical(absolute, error);
  if (error) target = absolute.lexically_normal();
  const std::string name = target.filename().string();
  if (name.empty() || name == "." || name == "..") throw refuse("expected a file name, found a folder");
  // Kept for messages, so that the user sees the folder as typed, or "." when none was.
  const std::string folder_given = fs::path(path).has_parent_path() ? fs::path(path).parent_path().string() : ".";
  const std::string folder = target.parent_path().string();
  const fs::file_status folder_status = fs::status(folder, error);
  if (!fs::exists(folder_status)) {
    // std::filesystem reports through `error`, not errno, so errno is set by hand for reason() to
    // read.
    errno = ENOENT;
    throw refuse(fmt::format("the folder {} cannot be used: {}", folder_given, reason()));
  }
  if (!fs::is_directory(folder_status)) throw refuse(fmt::format("{} is not a folder", folder_given));
  place.target = target.string();
  const fs::file_status status = fs::status(target, error);
  if (!fs::exists(status)) {
    require_writable_folder(refuse, folder);
    place.kind = OutputPlace::Kind::replaced;
    if (const auto identity = os::identity_of(folder)) set_identity(place, *identity);
    note_folder(place, folder, name, refuse);
    // Names differ in case only are one name on Windows' file systems.
    place.name_in_folder = name;
    for (char& c : place.name_in_folder) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return place;
  }
  if (fs::is_directory(status)) throw refuse("expected a file name, found a folder");
  require_writable(refuse, place.target);
  place.exists = true;
  if (const auto identity = os::identity_of(place.target)) set_identity(place, *identity);
  if (fs::is_regular_file(status)) {
    require_writable_folder(refuse, folder);
    place.kind = OutputPlace::Kind::replaced;
    note_folder(place, folder, name, refuse);
  } else {
    place.kind = OutputPlace::Kind::device;
  }
  return place;
}

#endif

// The last comparison covers all pairings: two existing files both have an empty name_in_folder
// and match by inode, two new ones match by folder and name, and an existing file differs from a
// new one because one name is empty.
bool same_place(const OutputPlace& a, const OutputPlace& b) {
  // Where case folds, the one name in the folder, whatever the identities
  // (a FUSE mount may number each spelling's lookups apart).
  if (!a.folded_name.empty() && a.folded_name == b.folded_name && a.folder_device == b.folder_device &&
      a.folder_inode == b.folder_inode) {
    return true;
  }
  return a.device == b.device && a.inode == b.inode && a.name_in_folder == b.name_in_folder;
}

namespace {

// The file behind a name that exists, or behind standard input or output
// when it is a regular file.
std::optional<OutputPlace> existing_file(const std::string& path, int standard_fd) {
  // No identity, as for a missing input or a standard stream that is not a regular file, means
  // there is nothing to clash with. The place returned carries the identity alone, so same_place
  // compares it without folding.
  const std::optional<os::FileIdentity> identity =
      path == "-" ? os::identity_of_regular_file(standard_fd) : os::identity_of(path);
  if (!identity) return std::nullopt;
  OutputPlace place;
  place.exists = true;
  set_identity(place, *identity);
  return place;
}

// Whether the input `path`, which may be spelled in another case, is the
// output's file in a folder that folds case.
bool same_folded_name(const std::string& path, const OutputPlace& output) {
  // An empty folded name means that the output's folder was not found to fold case, so the
  // identity comparison is enough.
  if (output.folded_name.empty() || path == "-") return false;
  std::error_code error;
  const std::filesystem::path full = std::filesystem::weakly_canonical(std::filesystem::absolute(path, error), error);
  if (error) return false;
  // Folders are compared by identity and not by spelling, then the names folded: input "Data.csv"
  // and output "data.csv" in one folding folder both give "data.csv".
  const std::optional<os::FileIdentity> folder = os::identity_of(full.parent_path().string());
  return folder && folder->device == output.folder_device && folder->inode == output.folder_inode &&
         case_folded(full.filename().string()) == output.folded_name;
}

std::string input_name(const NamedFile& input) {
  return fmt::format("the matrix file {}", input.path == "-" ? "<stdin>" : input.path);
}

std::string output_name(const NamedFile& output) {
  return output.path == "-" ? "standard output" : fmt::format("{} {}", output.option, output.path);
}

}  // namespace

// All outputs are resolved before any comparison, so an output that cannot be written is reported
// ahead of a clash. places[o] belongs to outputs[o]; it is empty for a standard output that is no
// regular file, which is then left out. Inputs are not compared with one another.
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
      if ((read && same_place(*read, *places[o])) || same_folded_name(input.path, *places[o])) {
        throw UsageError(fmt::format("{}: expected a file other than {}", output_name(outputs[o]), input_name(input)));
      }
    }
    // Looking back at earlier outputs takes each pair once and puts the blame on the later one:
    // "--plot out.csv: expected a file other than the --output file".
    for (std::size_t earlier = 0; earlier < o; ++earlier) {
      if (places[earlier] && same_place(*places[earlier], *places[o])) {
        throw UsageError(fmt::format("{}: expected a file other than the {} file", output_name(outputs[o]),
                                     outputs[earlier].path == "-" ? "standard output" : outputs[earlier].option));
      }
    }
  }
}

}  // namespace batch
