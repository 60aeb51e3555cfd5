// The batch commands' file operations on POSIX systems and on Windows (see
// platform_files.h).
#include "batch/platform_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>

#if defined(_WIN32)
#include <io.h>
#include <process.h>
#include <windows.h>
#endif

namespace batch {

#if !defined(_WIN32)

// Gives the batch commands one set of file calls over two platforms that differ in flags, error
// codes and device names. Only one of the two blocks is compiled, and both define the same
// functions, so a function added to one needs its twin in the other. The open calls after the
// blocks are shared and take their platform's flags from private_open_flags. A failed open returns
// -1 and a failed flush or replace returns false, with the reason in errno.
void use_binary_standard_streams() {}

// The flag closes the descriptor on exec, so a program started later does not inherit the open
// file.
int private_open_flags() { return O_CLOEXEC; }

bool flush_to_disk(int fd) { return ::fsync(fd) == 0; }

bool replace_file(const std::string& from, const std::string& to) {
  return std::rename(from.c_str(), to.c_str()) == 0;
}

int process_id() { return static_cast<int>(::getpid()); }

bool is_device_name(std::string_view path) { return path.starts_with("/dev/"); }

bool folder_takes_new_files(const std::string& folder) { return ::access(folder.c_str(), W_OK | X_OK) == 0; }

#else

void use_binary_standard_streams() {
  for (const int fd : {0, 1, 2}) _setmode(fd, _O_BINARY);
}

int private_open_flags() { return O_BINARY | O_NOINHERIT; }

bool flush_to_disk(int fd) { return _commit(fd) == 0; }

// Windows error codes are turned into errno values, so that a failure reads like one of rename on
// POSIX; a code not listed becomes EIO.
bool replace_file(const std::string& from, const std::string& to) {
  if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
  switch (GetLastError()) {
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION: errno = EACCES; break;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: errno = ENOENT; break;
    case ERROR_DISK_FULL: errno = ENOSPC; break;
    default: errno = EIO; break;
  }
  return false;
}

int process_id() { return _getpid(); }

bool is_device_name(std::string_view path) {
  if (path.starts_with("\\\\.\\") || path.starts_with("\\\\?\\") || path.starts_with("//./")) return true;
  // The reserved names stand for devices in every folder, with any extension.
  const std::size_t slash = path.find_last_of("/\\:");
  std::string_view base = slash == std::string_view::npos ? path : path.substr(slash + 1);
  // Cuts at the first dot, not the last: "C:\out\nul.tar.gz" gives "nul", then "NUL", a device.
  base = base.substr(0, base.find('.'));
  while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
  std::string upper(base);
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  static constexpr std::array<std::string_view, 4> kNames{"NUL", "CON", "PRN", "AUX"};
  if (std::find(kNames.begin(), kNames.end(), upper) != kNames.end()) return true;
  if (upper == "CONIN$" || upper == "CONOUT$") return true;
  return upper.size() == 4 && (upper.starts_with("COM") || upper.starts_with("LPT")) && upper[3] >= '1' &&
         upper[3] <= '9';
}

bool folder_takes_new_files(const std::string& folder) { return ::access(folder.c_str(), W_OK) == 0; }

#endif

int open_for_reading(const std::string& path) { return ::open(path.c_str(), O_RDONLY | private_open_flags()); }

// O_EXCL makes the call fail with EEXIST when the name is taken, so an existing file is never
// opened or cut short here.
int create_new_file(const std::string& path) {
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | private_open_flags(), 0666);
}

// Without O_CREAT a missing file is an error.
int open_for_appending(const std::string& path) {
  return ::open(path.c_str(), O_WRONLY | O_APPEND | private_open_flags());
}

void remove_file(const std::string& path) { ::unlink(path.c_str()); }

}  // namespace batch
