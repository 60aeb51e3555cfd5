// The floating-point fault flags (see fault_flags.h).
#include "compute/fault_flags.h"

#include <cfenv>
#include <cmath>

namespace compute {
namespace {
constexpr int kFaults = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;
}  // namespace

void clear_fault_flags() {
  // Only the fault flags are ever looked at. Clearing saves and reloads the
  // whole x87 environment, which costs more than the division it guards, so
  // it is left out while none of them is raised.
  if (std::fetestexcept(kFaults) != 0) std::feclearexcept(FE_ALL_EXCEPT);
}

FaultFlag first_fault(std::initializer_list<long double> values) {
  const int raised = std::fetestexcept(kFaults);
  bool not_a_number = false;
  bool infinite = false;
  for (long double v : values) {
    not_a_number = not_a_number || std::isnan(v);
    infinite = infinite || std::isinf(v);
  }
  if (raised == 0 && !not_a_number && !infinite) return FaultFlag::none;
  if ((raised & FE_INVALID) != 0 || (raised == 0 && not_a_number)) return FaultFlag::invalid_operation;
  if ((raised & FE_DIVBYZERO) != 0) return FaultFlag::divide_by_zero;
  return FaultFlag::overflow;
}

}  // namespace compute
