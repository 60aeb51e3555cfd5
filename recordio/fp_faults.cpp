// Floating-point faults as error reports (see fp_faults.h).
#include "recordio/fp_faults.h"

#include "compute/fault_flags.h"

namespace recordio {

// Turns floating-point faults into error reports that end the run: clear the flags before a
// computation, then check them together with its results.
void clear_fp_faults() { compute::clear_fault_flags(); }

void check_fp_faults(Place place, std::initializer_list<compute::Extended> values) {
  const compute::FaultFlag fault = compute::first_fault(values);
  if (fault != compute::FaultFlag::none) fp_fault_report(static_cast<FpFault>(static_cast<int>(fault)), place);
}

void fp_fault_report(FpFault fault, Place place) {
  switch (fault) {
    case FpFault::invalid_operation:
      // error_report ends by throwing RunEnded, so control does not fall into the next case.
      error_report("REAL Indefinite (uninitialized or previous error)", 2136, 0, place);
    case FpFault::divide_by_zero:
      error_report("REAL divide by zero", 2100, 0, place);
    case FpFault::overflow:
      break;
  }
  error_report("REAL math overflow", 2101, 0, place);
}

}  // namespace recordio
