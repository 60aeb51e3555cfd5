// The fault flags of the extended arithmetic (see fault_flags.h).
#include "compute/fault_flags.h"

#if COMPUTE_HARDWARE_EXTENDED
#include <cfenv>
#endif

namespace compute {
namespace {

// The raised faults as the software arithmetic's mask.
unsigned raised_faults() {
#if COMPUTE_HARDWARE_EXTENDED
  const int raised = std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
  return ((raised & FE_INVALID) != 0 ? kSoftInvalid : 0u) | ((raised & FE_DIVBYZERO) != 0 ? kSoftDivideByZero : 0u) |
         ((raised & FE_OVERFLOW) != 0 ? kSoftOverflow : 0u);
#else
  return soft_extended_faults();
#endif
}

}  // namespace

void clear_fault_flags() {
#if COMPUTE_HARDWARE_EXTENDED
  // Only the fault flags are ever looked at. Clearing saves and reloads the
  // whole x87 environment, which costs more than the division it guards, so
  // it is left out while none of them is raised.
  if (std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW) != 0) std::feclearexcept(FE_ALL_EXCEPT);
#else
  clear_soft_extended_faults();
#endif
}

FaultFlag first_fault(std::initializer_list<Extended> values) {
  const unsigned raised = raised_faults();
  bool not_a_number = false;
  bool infinite = false;
  for (const Extended& v : values) {
    not_a_number = not_a_number || v.is_nan();
    infinite = infinite || v.is_infinite();
  }
  if (raised == 0 && !not_a_number && !infinite) return FaultFlag::none;
  if ((raised & kSoftInvalid) != 0 || (raised == 0 && not_a_number)) return FaultFlag::invalid_operation;
  if ((raised & kSoftDivideByZero) != 0) return FaultFlag::divide_by_zero;
  return FaultFlag::overflow;
}

}  // namespace compute
