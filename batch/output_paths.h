// What an output name leads to, found before anything is computed: symbolic
// links followed to the name finally written (a link is kept and its target
// written), the folder and `..` resolved, and the file's identity (device and
// inode, so that hard links count as the same file; for a name not there
// yet, the folder's identity and the name in it). Two outputs, or an output
// and an input, that lead to the same file are refused, as is an output that
// may not be written, whether it exists yet or not.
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
};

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
