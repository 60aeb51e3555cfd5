// A refusal of what the user gave: a file that does not read as observations,
// or the text of a setting that does not say a value, found before anything is
// computed. Every front end reports it as its own refusal (the batch commands
// end with status 2, the web page shows the message).
#pragma once

#include <stdexcept>

namespace formats {

struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace formats
