// The files of the programs on POSIX systems and on Windows (see files.h).
#include "os/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>

#if defined(_WIN32)
#include <io.h>
#include <process.h>
#include <windows.h>
#endif

namespace os {

#if !defined(_WIN32)

void use_binary_standard_streams() {}

// F_GETFD only reads the descriptor's flags, so asking changes nothing. A failure other than EBADF
// still counts as open.
bool descriptor_open(int fd) { return ::fcntl(fd, F_GETFD) != -1 || errno != EBADF; }

// The private flags are left out here, so programs started later inherit this standard input.
bool open_null_as_standard_input() {
  // The lowest free descriptor, 0, is the one taken.
  const int fd = ::open(kNullDeviceName, O_RDONLY);
  // Any other number means that 0 was not free; that descriptor is closed again so that it does
  // not leak.
  if (fd == STDIN_FILENO) return true;
  if (fd >= 0) ::close(fd);
  return false;
}

// The count may be less than `size`; the caller has to go on with the rest.
std::ptrdiff_t write_some(int fd, const char* bytes, std::size_t size) { return ::write(fd, bytes, size); }

bool flush_to_disk(int fd) { return ::fsync(fd) == 0; }

bool replace_file(const std::string& from, const std::string& to) {
  return std::rename(from.c_str(), to.c_str()) == 0;
}

int process_id() { return static_cast<int>(::getpid()); }

const std::size_t kPipePiece = PIPE_BUF;

int open_device(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_NONBLOCK | kPrivateOpenFlags);
  if (fd < 0) return fd;
  // O_NONBLOCK is wanted for the open alone. Left set, it would make later writes to a full pipe
  // fail with EAGAIN instead of waiting.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

bool keep_permissions_of(const std::string& old_file, int fd) {
  struct stat old {};
  if (::stat(old_file.c_str(), &old) != 0) return true;
  // The owner and group first: changing them may clear set-id bits.
  if (::fchown(fd, old.st_uid, old.st_gid) != 0) (void)!::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
  // The mask drops the file type and keeps the permission, set-id and sticky bits: a regular
  // file's 0100644 becomes 0644.
  if (::fchmod(fd, old.st_mode & 07777) == 0) return true;
  // A file system without permissions (FAT through FUSE) has none to keep.
  return errno == ENOSYS || errno == EOPNOTSUPP || errno == ENOTSUP;
}

namespace {
FileIdentity identity(const struct stat& info) {
  return {static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
}
}  // namespace

std::optional<FileIdentity> identity_of(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return identity(info);
}

// A pipe or a terminal gives nullopt as well, and errno then says nothing about it.
std::optional<FileIdentity> identity_of_regular_file(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  return identity(info);
}

std::size_t longest_name_in(const std::string& folder) {
  // pathconf gives -1 both for an error and for no fixed limit; either way 255 is taken.
  const long limit = ::pathconf(folder.c_str(), _PC_NAME_MAX);
  return limit > 0 ? static_cast<std::size_t>(limit) : 255;
}

bool is_device_name(std::string_view path) { return path.starts_with("/dev/"); }

bool folder_takes_new_files(const std::string& folder) { return ::access(folder.c_str(), W_OK | X_OK) == 0; }

#else

void use_binary_standard_streams() {
  for (const int fd : {0, 1, 2}) _setmode(fd, _O_BINARY);
}

bool descriptor_open(int fd) {
  // -2: the process was started without that stream; a handle of no known
  // type with an error is one that was closed before the start.
  const intptr_t handle = _get_osfhandle(fd);
  if (handle == -1 || handle == -2) return false;
  // GetFileType answers FILE_TYPE_UNKNOWN both for a failure and for a type it does not know, and
  // only the last error tells them apart. An error left by an earlier call would make an open
  // stream look closed.
  SetLastError(NO_ERROR);
  return GetFileType(reinterpret_cast<HANDLE>(handle)) != FILE_TYPE_UNKNOWN || GetLastError() == NO_ERROR;
}

bool open_null_as_standard_input() {
  const int fd = ::open(kNullDeviceName, O_RDONLY | O_BINARY);
  if (fd == 0) return true;
  // When the null device got another number, it is copied onto 0 and the spare descriptor is
  // closed.
  if (fd >= 0 && _dup2(fd, 0) == 0) {
    ::close(fd);
    return true;
  }
  if (fd >= 0) ::close(fd);
  return false;
}

std::ptrdiff_t write_some(int fd, const char* bytes, std::size_t size) {
  // The runtime takes an unsigned count and returns an int, so one call is held to 2^30 bytes: of
  // 3 GiB at most 1 GiB is written, and the caller sees a short count.
  const int n = ::write(fd, bytes, static_cast<unsigned>(std::min<std::size_t>(size, 1u << 30)));
  if (n < 0) {
    // Read straight after the failed write, before another call can replace it.
    const DWORD error = GetLastError();
    if (error == ERROR_BROKEN_PIPE || error == ERROR_NO_DATA || error == ERROR_PIPE_NOT_CONNECTED) errno = EPIPE;
  }
  return n;
}

bool flush_to_disk(int fd) { return _commit(fd) == 0; }

bool replace_file(const std::string& from, const std::string& to) {
  if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
  // Win32 calls leave errno alone, so the common errors are translated for callers that read it;
  // the others become EIO.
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

const std::size_t kPipePiece = 64 * 1024;

int open_device(const std::string& path) { return open_for_appending(path); }

bool keep_permissions_of(const std::string&, int) { return true; }

namespace {
std::optional<FileIdentity> identity_of_handle(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(handle, &info)) return std::nullopt;
  // The index comes in two 32-bit halves: high 1 and low 2 give 0x100000002.
  return FileIdentity{info.dwVolumeSerialNumber, (uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
}
}  // namespace

std::optional<FileIdentity> identity_of(const std::string& path) {
  // Opened for nothing but its information; a folder needs backup semantics.
  const HANDLE handle = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  const std::optional<FileIdentity> found = identity_of_handle(handle);
  CloseHandle(handle);
  return found;
}

std::optional<FileIdentity> identity_of_regular_file(int fd) {
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  if (handle == INVALID_HANDLE_VALUE || GetFileType(handle) != FILE_TYPE_DISK) return std::nullopt;
  return identity_of_handle(handle);
}

// NTFS, FAT and ReFS all take names of up to 255 characters.
std::size_t longest_name_in(const std::string&) { return 255; }

bool is_device_name(std::string_view path) { return is_windows_device_name(path); }

bool folder_takes_new_files(const std::string& folder) { return ::access(folder.c_str(), W_OK) == 0; }

#endif

bool is_windows_device_name(std::string_view path) {
  if (path.starts_with("\\\\.\\") || path.starts_with("\\\\?\\") || path.starts_with("//./")) return true;
  // The reserved names stand for devices in every folder, with any extension.
  const std::size_t slash = path.find_last_of("/\\:");
  // The colon counts as a separator too, so "C:nul.txt" leaves "nul.txt", which the next steps
  // turn into "NUL".
  std::string_view base = slash == std::string_view::npos ? path : path.substr(slash + 1);
  // Cut at the first dot, so "com1.tar.gz" leaves "com1"; without a dot the whole name stays.
  base = base.substr(0, base.find('.'));
  while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
  std::string upper(base);
  // Passing unsigned char matters: toupper is undefined for the negative values a plain char may
  // hold.
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  static constexpr std::array<std::string_view, 4> kNames{"NUL", "CON", "PRN", "AUX"};
  if (std::find(kNames.begin(), kNames.end(), upper) != kNames.end()) return true;
  if (upper == "CONIN$" || upper == "CONOUT$") return true;
  // COM1 passes; COM0 fails on its digit and COM10 on its length.
  return upper.size() == 4 && (upper.starts_with("COM") || upper.starts_with("LPT")) && upper[3] >= '1' &&
         upper[3] <= '9';
}

int open_for_reading(const std::string& path) { return ::open(path.c_str(), O_RDONLY | kPrivateOpenFlags); }

// O_EXCL makes the check and the creation one step, so of two processes using the same name only
// one succeeds. On POSIX the umask takes its bits from 0666.
int create_new_file(const std::string& path) {
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | kPrivateOpenFlags, 0666);
}

// Without O_CREAT a missing path is an error, not a new file.
int open_for_appending(const std::string& path) {
  return ::open(path.c_str(), O_WRONLY | O_APPEND | kPrivateOpenFlags);
}

std::optional<Backup> keep_as_backup(const std::string& path, const std::string& backup) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    if (errno == ENOENT) return Backup::none;
    return std::nullopt;
  }
  // Checked first, since the rename below would move a folder without complaint.
  if (S_ISDIR(info.st_mode)) {
    errno = EISDIR;
    return std::nullopt;
  }
#if !defined(_WIN32)
  // In a sticky folder a second name of another user's file could be made
  // but not removed again: the file itself is moved, which is refused at
  // once where replacing it would be.
  const std::size_t slash = path.rfind('/');
  struct stat folder {};
  // For "/x" the slash is at 0 and the part before it is empty, so "/" is asked instead.
  const bool sticky = slash != std::string::npos &&
                      ::stat(slash == 0 ? "/" : path.substr(0, slash).c_str(), &folder) == 0 &&
                      (folder.st_mode & S_ISVTX) != 0;
  if (!sticky && ::link(path.c_str(), backup.c_str()) == 0) return Backup::linked;
  // These errors mean that no link can be made here, and the rename is tried instead. Others end
  // the attempt, such as EEXIST when the backup name is taken: link never replaces a file, whereas
  // rename does.
  if (!sticky && errno != EPERM && errno != EXDEV && errno != ENOSYS && errno != EMLINK && errno != EOPNOTSUPP) {
    return std::nullopt;
  }
  if (std::rename(path.c_str(), backup.c_str()) != 0) return std::nullopt;
#else
  // Without MOVEFILE_REPLACE_EXISTING a backup name already in use makes the move fail.
  if (!MoveFileExA(path.c_str(), backup.c_str(), MOVEFILE_WRITE_THROUGH)) {
    errno = GetLastError() == ERROR_ACCESS_DENIED || GetLastError() == ERROR_SHARING_VIOLATION ? EACCES : EIO;
    return std::nullopt;
  }
#endif
  return Backup::moved;
}

// The result is dropped, but a failed unlink still changes errno: a caller reporting an earlier
// error must save it first.
void remove_file(const std::string& path) { ::unlink(path.c_str()); }

}  // namespace os
