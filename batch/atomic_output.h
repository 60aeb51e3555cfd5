// Delivering the outputs of a run so that none is ever seen half written:
// each file is written to a temporary in its own folder, and only when every
// output has been written completely are the temporaries renamed to their
// final names. Any failure removes every temporary. A name that is a device
// or a pipe (such as /dev/stdout) is written directly, since it cannot be
// replaced.
#pragma once

#include <atomic>
#include <string>
#include <string_view>
#include <vector>

namespace batch {

struct OutputFile {
  std::string path;
  std::string contents;
};

// Checks before a run that `path` can receive an output: not empty, not a
// folder, in a folder that exists and may be written. Throws UsageError
// naming `option`.
void check_output_path(std::string_view path, std::string_view option);

// Writes `files` to temporaries, then `standard_output` (when not null) to
// standard output, then renames the temporaries. Throws RunFailure, after
// removing every temporary, when something cannot be written or renamed;
// throws core::Cancelled, likewise, when `cancel` is set before the renames.
void deliver(const std::vector<OutputFile>& files, const std::string* standard_output,
             const std::atomic<bool>* cancel);

// Writes all of `data` to `fd`, retrying interrupted and partial writes;
// false with errno set on failure.
bool write_fully(int fd, std::string_view data);

}  // namespace batch
