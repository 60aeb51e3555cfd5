// JSON documents one after the other in an array, as kadris-batch writes
// the results of several matrices and the web page's module offers them:
// each document on its way to the array without the line ends it closes
// with, so that the next one follows after a comma.
#pragma once

#include <cstddef>
#include <string_view>

#include "formats/output_stream.h"

namespace formats {

class OpenEndedStream : public OutputStream {
 public:
  explicit OpenEndedStream(OutputStream& out) : out_(out) {}
  void write(std::string_view bytes) override;

 private:
  OutputStream& out_;
  std::size_t held_ = 0;  // line ends not yet passed on
};

}  // namespace formats
