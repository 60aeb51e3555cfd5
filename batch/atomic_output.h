// Delivering the outputs of a run so that none is ever seen half written:
// each regular file, wherever it is, is written to a temporary in the folder
// of the name it finally has (a symbolic link is followed and kept), and only
// when every output has been written completely are the temporaries renamed
// over their names, with the permission bits (and owner and group, where the
// process may set them) of the file they replace. The renames are all or
// nothing: each file replaced is kept under a backup name (a second hard
// link, or the file itself renamed where there are no hard links) until
// every rename has succeeded; should one fail, those done are undone and
// the old files are back. Any failure or interrupt removes every temporary. Devices, FIFOs and sockets are written directly,
// as are the names of open descriptors (/dev/stdout), which are appended to.
//
// The bytes go out as they come, in blocks, so that a listing of any length
// costs no more memory than a block; every block looks at the interrupt flag
// first, and no write or open waits for more than a slice of time without
// looking at it again.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "formats/output_stream.h"

namespace batch {

// Checks before a run that `path` can receive an output (see
// resolve_output); throws UsageError naming `option`.
void check_output_path(std::string_view path, std::string_view option);

// The bytes of one output on their way. Its write throws RunFailure when the
// destination does not take them, BrokenPipe when it is a pipe nobody reads,
// core::Cancelled once interrupted.
using formats::OutputStream;

// The outputs of one run.
class OutputSet {
 public:
  // `cancel` (may be null) is looked at before every block and every wait.
  explicit OutputSet(const std::atomic<bool>* cancel);
  // Removes every temporary not yet renamed.
  ~OutputSet();
  OutputSet(const OutputSet&) = delete;
  OutputSet& operator=(const OutputSet&) = delete;

  // Opens the output `path` (as given by the user): its temporary, or the
  // device itself. Throws as OutputStream::write does, and RunFailure when
  // the name cannot be used.
  OutputStream& add_file(const std::string& path);
  OutputStream& add_standard_output();

  // Writes what is still held, then renames every temporary over its name,
  // all or none. Throws as OutputStream::write does, RunFailure when a rename
  // fails (after the others are undone), or core::Cancelled when interrupted
  // before the renames.
  void commit();

 private:
  class Output;
  const std::atomic<bool>* cancel_;
  std::vector<std::unique_ptr<Output>> outputs_;
};

struct OutputFile {
  std::string path;
  std::string contents;
};

// Writes `files` and `standard_output` (when not null) as one OutputSet.
void deliver(const std::vector<OutputFile>& files, const std::string* standard_output,
             const std::atomic<bool>* cancel);

// Writes all of `data` to `fd`, retrying interrupted and partial writes;
// false with errno set on failure. For messages on standard error.
bool write_fully(int fd, std::string_view data);

}  // namespace batch
