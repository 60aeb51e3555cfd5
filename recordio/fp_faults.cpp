// Floating-point faults as error reports (see fp_faults.h).
#include "recordio/fp_faults.h"

#include <cfenv>
#include <cmath>

namespace recordio {

namespace {
constexpr int kFaults = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;
}  // namespace

void clear_fp_faults() {
  // Only the fault flags are ever looked at; clearing them all saves and
  // reloads the x87 environment, so it is left out while none is raised.
  if (std::fetestexcept(kFaults) != 0) std::feclearexcept(FE_ALL_EXCEPT);
}

void check_fp_faults(Place place, std::initializer_list<long double> values) {
  const int raised = std::fetestexcept(kFaults);
  bool not_a_number = false;
  bool infinite = false;
  for (long double v : values) {
    not_a_number = not_a_number || std::isnan(v);
    infinite = infinite || std::isinf(v);
  }
  if (raised == 0 && !not_a_number && !infinite) return;
  if ((raised & FE_INVALID) != 0 || (raised == 0 && not_a_number)) fp_fault_report(FpFault::invalid_operation, place);
  if ((raised & FE_DIVBYZERO) != 0) fp_fault_report(FpFault::divide_by_zero, place);
  fp_fault_report(FpFault::overflow, place);
}

void fp_fault_report(FpFault fault, Place place) {
  switch (fault) {
    case FpFault::invalid_operation:
      error_report("REAL Indefinite (uninitialized or previous error)", 2136, 0, place);
    case FpFault::divide_by_zero:
      error_report("REAL divide by zero", 2100, 0, place);
    case FpFault::overflow:
      break;
  }
  error_report("REAL math overflow", 2101, 0, place);
}

}  // namespace recordio
