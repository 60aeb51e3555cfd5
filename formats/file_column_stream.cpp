// Prefixing the rows of a CSV table with its FILE.
#include "formats/file_column_stream.h"

#include "formats/csv_tables.h"

namespace formats {

// Passes a CSV table through in pieces, putting the quoted file name before each line after the
// header; the line state lives between writes, so a piece may end anywhere.
FileColumnStream::FileColumnStream(OutputStream& out, std::string_view file, bool with_header)
    : out_(out), prefix_(csv_field(file) + ","), with_header_(with_header) {}

void FileColumnStream::write(std::string_view bytes) {
  while (!bytes.empty()) {
    if (at_line_start_ && (!in_header_ || with_header_)) out_.write(in_header_ ? std::string_view("FILE,") : prefix_);
    const std::size_t end = bytes.find('\n');
    const std::size_t taken = end == std::string_view::npos ? bytes.size() : end + 1;
    if (!in_header_ || with_header_) out_.write(bytes.substr(0, taken));
    // Without a newline the line goes on in the next write, which must not prefix it again.
    at_line_start_ = end != std::string_view::npos;
    if (at_line_start_) in_header_ = false;
    bytes.remove_prefix(taken);
  }
}

}  // namespace formats
