// The outputs of several matrices in one document, as kadris-batch writes
// them and the web page's module offers them: CSV tables with a first column
// FILE, and JSON documents one after the other in an array.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "formats/output_stream.h"

namespace formats {

// A CSV table on its way to `out` with a first column FILE holding `file` on
// every row; the header line, "FILE," and the table's own, only when
// `with_header`.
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

// A JSON document on its way to `out` without the line ends it closes with,
// so that the next one follows after a comma.
class OpenEndedStream : public OutputStream {
 public:
  explicit OpenEndedStream(OutputStream& out) : out_(out) {}
  void write(std::string_view bytes) override;

 private:
  OutputStream& out_;
  std::size_t held_ = 0;  // line ends not yet passed on
};

}  // namespace formats
