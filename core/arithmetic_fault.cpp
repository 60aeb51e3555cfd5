// Floating-point faults of the analyses as exceptions (see arithmetic_fault.h).
#include "core/arithmetic_fault.h"

#include "compute/fault_flags.h"

namespace core {

const char* ArithmeticFault::what() const noexcept {
  switch (kind) {
    case FaultKind::invalid_operation:
      return "invalid floating-point operation";
    case FaultKind::divide_by_zero:
      return "floating-point division by zero";
    case FaultKind::overflow:
      // Overflow leaves the switch for the last return, so a kind outside the three named ones
      // also gets a valid string.
      break;
  }
  return "floating-point overflow";
}

void clear_arithmetic_flags() { compute::clear_fault_flags(); }

void check_arithmetic(uint16_t step, int32_t length, int32_t item, std::initializer_list<compute::Extended> values) {
  const compute::FaultFlag fault = compute::first_fault(values);
  if (fault != compute::FaultFlag::none) {
    // The number of the flag becomes the FaultKind as it stands, so both enumerations must keep
    // the same numbering: 0, 1 and 2.
    throw ArithmeticFault(static_cast<FaultKind>(static_cast<int>(fault)), step, length, item);
  }
}

}  // namespace core
