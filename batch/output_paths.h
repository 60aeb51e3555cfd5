// What an output name leads to, found before anything is computed: symbolic
// links followed to the name finally written (a link is kept and its target
// written), the folder and `..` resolved, and the file's identity (device and
// inode, so that hard links count as the same file; for a name not there
// yet, the folder's identity and the name in it). Two outputs, or an output
// and an input, that lead to the same file are refused, as is an output that
// may not be written, whether it exists yet or not.
//
// Where a folder's file system folds case (macOS and Windows by default, a
// FAT or case-insensitive mount on Linux), two names that differ in case
// only are one file: each folder that receives an output is probed once
// (a new file is made under a name, and the name in the other case looked
// up), which also proves, before anything is computed, that the folder takes
// new files. Case is folded for ASCII letters.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace batch {

// The file an output name leads to.
struct OutputPlace {
  enum class Kind {
    replaced,   // a regular file, there or not yet: written through a temporary
    device,     // a device, FIFO or socket: written directly
    descriptor  // a name of an open descriptor (/dev/stdout, /proc/self/fd/N) that leads to a regular file: appended to
  };
  std::string given;   // as given, for messages
  std::string target;  // the name finally written
  Kind kind = Kind::replaced;
  bool exists = false;
  uint64_t device = 0;  // of the file, or of its folder when it is not there
  uint64_t inode = 0;
  std::string name_in_folder;  // empty when the file exists
  // Where the folder folds case: the folder's identity and the name folded
  // (else empty), so that names that differ in case only meet.
  uint64_t folder_device = 0;
  uint64_t folder_inode = 0;
  std::string folded_name;
};

// `name` with its ASCII letters in lower case.
std::string case_folded(std::string_view name);

// Whether the file system of `folder` folds the case of names: probed once
// per folder by making a new file there (POSIX other than macOS; always true
// on macOS and Windows). False when the folder takes no new file, with
// errno set and `writable` (when given) false.
bool folder_folds_case(const std::string& folder, bool* writable = nullptr);

// Whether `name` in a folder that folds case (`folds`) or not, and `other`,
// are the same name there.
bool same_name_in_folder(std::string_view name, std::string_view other, bool folds);

// Follows `path` to the file it leads to. Throws UsageError naming `option`
// and the path for an empty name, a folder, a link loop, a link into a
// folder that does not exist, a folder that may not be written, or a file
// the user may not write (as access(W_OK) says).
OutputPlace resolve_output(std::string_view path, std::string_view option);

// Whether two places are the same file.
bool same_place(const OutputPlace& a, const OutputPlace& b);

// An input or output named for the check that they are all different files.
struct NamedFile {
  std::string option;  // "--output", "--plot"; empty for a matrix file
  std::string path;    // "-" for standard input (an input) or output
};

// Throws UsageError when an output leads to the same file as an input or as
// another output; standard input and output count as the files they are
// (when regular files).
void check_files_apart(const std::vector<NamedFile>& inputs, const std::vector<NamedFile>& outputs);

}  // namespace batch
