// The files of the programs on each system: POSIX calls on Linux and macOS,
// the C runtime's and Win32's on Windows. This layer includes nothing of the
// project; the batch commands' file safety and the dialogues' result files
// are written over it.
//
// - Bytes pass unchanged: on Windows every file is opened, and standard
//   input, output and error are set, in binary mode (text mode would turn
//   each LF into CR LF, and the result file's CR LF into CR CR LF).
// - A file opened is not inherited by programs started later, and a
//   terminal opened never becomes the process's controlling terminal.
// - Replacing a file by a finished temporary: rename(2), which replaces the
//   target at once; on Windows MoveFileEx with MOVEFILE_REPLACE_EXISTING,
//   since the C runtime's rename refuses an existing target.
// - Device names are written directly, never replaced: POSIX names under
//   /dev/; on Windows the reserved names (NUL, CON, PRN, AUX, COM1-9,
//   LPT1-9, with or without an extension) and names under \\.\ or \\?\.
//
// Failures are told as the C library tells them: -1, false or nullopt with
// errno set, so that each caller words its own refusal.
#pragma once

#include <fcntl.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace os {

// Sets standard input, output and error to pass bytes unchanged.
void use_binary_standard_streams();

// Whether the descriptor `fd` is open (a closed standard stream would be
// taken by the next file opened).
bool descriptor_open(int fd);

// Opens the null device as standard input, which is closed; false with errno.
bool open_null_as_standard_input();

// The flags every ::open of the programs adds to its own (see above), and
// the name of the null device.
#if defined(_WIN32)
inline constexpr int kPrivateOpenFlags = O_BINARY | O_NOINHERIT;
inline constexpr const char* kNullDeviceName = "NUL";
#else
inline constexpr int kPrivateOpenFlags = O_CLOEXEC | O_NOCTTY;
inline constexpr const char* kNullDeviceName = "/dev/null";
#endif

// Opens `path` for reading; -1 with errno on failure.
int open_for_reading(const std::string& path);

// Creates `path`, which must not exist yet, for writing, with the permissions
// a new file gets; -1 with errno on failure (EEXIST when it exists).
int create_new_file(const std::string& path);

// Opens the existing `path` for writing at its end (a device, a pipe).
int open_for_appending(const std::string& path);

// Opens the device, FIFO or socket `path` for writing at its end without
// waiting for a reader: -1 with errno ENXIO when a FIFO has none yet (POSIX;
// the caller tries again), else as open_for_appending.
int open_device(const std::string& path);

// Gives the new file `fd` the permission bits of `old_file` (and, where the
// process may set them, its owner and group), so that a replaced output
// keeps them; nothing when it is not there, nor on Windows, where the new
// file takes the permissions its folder gives. False with errno.
bool keep_permissions_of(const std::string& old_file, int fd);

// What makes a file the same file under any of its names (hard links too):
// device and inode on POSIX; volume serial number and file index on Windows,
// whose C runtime has no inodes.
struct FileIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
};

// The identity of the file `path` leads to (links followed), if it exists.
std::optional<FileIdentity> identity_of(const std::string& path);

// The identity of the file open as `fd`, if it is a regular file.
std::optional<FileIdentity> identity_of_regular_file(int fd);

// The most bytes one write may hand a pipe that has just said it takes a
// write, so that the write does not wait: PIPE_BUF on POSIX; on Windows,
// where the write waits anyway, a block.
extern const std::size_t kPipePiece;

// The longest name a file in `folder` may have.
std::size_t longest_name_in(const std::string& folder);

// Writes at most `size` bytes to `fd`: the count written, or -1 with errno,
// EPIPE when `fd` is a pipe whose reader has gone (which Windows' runtimes
// report as EINVAL).
std::ptrdiff_t write_some(int fd, const char* bytes, std::size_t size);

// Hands what the system holds of `fd` to the disk; false with errno.
bool flush_to_disk(int fd);

// Gives `from` the name `to`, replacing a file of that name; false with
// errno on failure.
bool replace_file(const std::string& from, const std::string& to);

// How keep_as_backup kept a file.
enum class Backup {
  none,    // there was no file of that name
  linked,  // a second name of the file; the old name is still there
  moved    // the file renamed; its old name is free
};

// Keeps the file `path` under the name `backup` as well (a hard link), or,
// where the file system has no hard links and in a sticky folder, renames
// it there; nullopt with
// errno on failure, EISDIR when `path` has become a folder.
std::optional<Backup> keep_as_backup(const std::string& path, const std::string& backup);

// Removes the file `path`, quietly.
void remove_file(const std::string& path);

// The process's id, for names of temporaries.
int process_id();

// True when `path` names a device of the system rather than a file.
bool is_device_name(std::string_view path);

// The rule of is_device_name on Windows, a function of the name alone, so
// that it is built and tested on every system.
bool is_windows_device_name(std::string_view path);

// True when new files may be made in the folder `folder`; false with errno.
// (POSIX asks for write and search permission; Windows runtimes refuse the
// question about search, and only write is asked there.)
bool folder_takes_new_files(const std::string& folder);

}  // namespace os
