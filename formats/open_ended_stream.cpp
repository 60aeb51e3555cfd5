// A JSON document without its closing line ends (see open_ended_stream.h).
#include "formats/open_ended_stream.h"

#include <string>

namespace formats {

void OpenEndedStream::write(std::string_view bytes) {
  std::size_t ends = 0;
  while (ends < bytes.size() && bytes[bytes.size() - 1 - ends] == '\n') ++ends;
  if (ends == bytes.size()) {
    held_ += ends;
    return;
  }
  if (held_ > 0) out_.write(std::string(held_, '\n'));
  out_.write(bytes.substr(0, bytes.size() - ends));
  held_ = ends;
}

}  // namespace formats
