// Floating-point faults of the analyses as exceptions (see arithmetic_fault.h).
#include "core/arithmetic_fault.h"

#include <cfenv>
#include <cmath>

namespace core {

const char* ArithmeticFault::what() const noexcept {
  switch (kind) {
    case FaultKind::invalid_operation:
      return "invalid floating-point operation";
    case FaultKind::divide_by_zero:
      return "floating-point division by zero";
    case FaultKind::overflow:
      break;
  }
  return "floating-point overflow";
}

namespace {
constexpr int kFaults = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;
}  // namespace

void clear_arithmetic_flags() {
  // Only the fault flags are ever looked at. Clearing saves and reloads the
  // whole x87 environment, which costs more than the division it guards, so
  // it is left out while none of them is raised.
  if (std::fetestexcept(kFaults) != 0) std::feclearexcept(FE_ALL_EXCEPT);
}

void check_arithmetic(uint16_t step, int32_t length, int32_t item, std::initializer_list<long double> values) {
  const int raised = std::fetestexcept(kFaults);
  bool not_a_number = false;
  bool infinite = false;
  for (long double v : values) {
    not_a_number = not_a_number || std::isnan(v);
    infinite = infinite || std::isinf(v);
  }
  if (raised == 0 && !not_a_number && !infinite) return;
  if ((raised & FE_INVALID) != 0 || (raised == 0 && not_a_number)) {
    throw ArithmeticFault(FaultKind::invalid_operation, step, length, item);
  }
  if ((raised & FE_DIVBYZERO) != 0) throw ArithmeticFault(FaultKind::divide_by_zero, step, length, item);
  throw ArithmeticFault(FaultKind::overflow, step, length, item);
}

}  // namespace core
