// Where the writers of long results put their bytes as they come: a file of
// the batch commands (batch/atomic_output.h), a document collected in memory.
#pragma once

#include <string_view>

namespace formats {

class OutputStream {
 public:
  virtual ~OutputStream() = default;
  // May throw whatever the destination throws when it does not take them.
  virtual void write(std::string_view bytes) = 0;
};

}  // namespace formats
