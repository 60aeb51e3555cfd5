// A CSV table on its way to an output with a first column FILE naming the
// file its rows come from, so that tables of single files and of folders
// read alike and can be gathered into one.
#pragma once

#include <string>
#include <string_view>

#include "formats/output_stream.h"

namespace formats {

// The table written through it reaches `out` with the column FILE holding
// `file` (quoted as csv_field quotes) on every row; the header line, "FILE,"
// and the table's own, only when `with_header`.
class FileColumnStream : public OutputStream {
 public:
  FileColumnStream(OutputStream& out, std::string_view file, bool with_header);
  void write(std::string_view bytes) override;

 private:
  OutputStream& out_;
  std::string prefix_;
  bool in_header_ = true;
  bool with_header_;
  bool at_line_start_ = true;
};

}  // namespace formats
