// A result file laid out in memory: the write statements of a report, run
// outside any dialogue, give the bytes the result file would hold (CR LF line
// ends, the closing end-of-file byte), for a command that writes the file
// itself.
#pragma once

#include <functional>
#include <string>

namespace recordio {

// Starts a run of the layer of its own (no console: standard input and output
// are left alone), opens `unit` on memory, runs `write_records`, closes the
// unit and returns its bytes. A statement that fails (which the programs'
// own format strings never do) throws std::runtime_error. Not for use while a
// dialogue runs.
std::string render_result_file(int unit, const std::function<void()>& write_records);

}  // namespace recordio
