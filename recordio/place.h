// Where a run failed, as the place line of an error report shows it.
#pragma once

#include <cstdint>

namespace recordio {

// Identifies the failing step in the report's place line: the routine and the
// step within it, then three values that narrow it down (for an I/O failure the
// unit, the record number within the statement and the item number).
struct Place {
  uint16_t routine = 0;
  uint16_t step = 0;
  uint16_t unit = 0;
  uint16_t record = 0;
  uint16_t item = 0;

  friend bool operator==(const Place&, const Place&) = default;
};

}  // namespace recordio
