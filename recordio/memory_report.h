// A result file laid out in memory: the write statements of a report, run
// outside any dialogue, give the bytes the result file would hold (CR LF line
// ends, the closing end-of-file byte), for a command that writes the file
// itself.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace recordio {

// Starts a run of the layer of its own (no console: standard input and output
// are left alone), opens `unit` on memory, runs `write_records`, closes the
// unit and returns its bytes. A statement that fails (which the programs'
// own format strings never do) throws std::runtime_error. Not for use while a
// dialogue runs.
std::string render_result_file(int unit, const std::function<void()>& write_records);

// The same with the bytes handed to `take` as they are laid out, so that a
// report of any length needs no more memory than a few records:
// `write_records` gets a `drain` to call between statements, which hands
// `take` what has been laid out so far; the rest goes at the end. What
// `take` or `write_records` throws passes to the caller.
void stream_result_file(int unit, const std::function<void(const std::function<void()>& drain)>& write_records,
                        const std::function<void(std::string_view bytes)>& take);

}  // namespace recordio
