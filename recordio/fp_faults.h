// Floating-point faults of the programs' real arithmetic.
//
// An invalid operation (0/0), a division by zero and an overflow end the run
// with their error report; underflow and inexact results go on. The arithmetic
// runs with the exception flags of the floating-point unit; each step of a
// computation that can fault clears them first and checks them, together with
// the values it has produced, before any value is used further. So no NaN or
// infinity ever reaches a report.
#pragma once

#include <initializer_list>

#include "compute/extended.h"

#include "recordio/program_end.h"

namespace recordio {

void clear_fp_faults();

enum class FpFault { invalid_operation = 0, divide_by_zero = 1, overflow = 2 };

// The error report of a fault found by other means: invalid (2136), divide by
// zero (2100), overflow (2101).
[[noreturn]] void fp_fault_report(FpFault fault, Place place);

// Runs `compute` and turns a fault it throws into its error report, with the
// dialogue's routine and the step, length and count the fault names. Fault
// has the members kind (an enumeration valued like FpFault), step, length
// and item.
template <class Fault, class Compute>
auto report_arithmetic_faults(uint16_t routine, Compute&& compute) {
  try {
    return compute();
  } catch (const Fault& fault) {
    fp_fault_report(static_cast<FpFault>(static_cast<int>(fault.kind)),
                    Place{routine, fault.step, 0, static_cast<uint16_t>(fault.length),
                          static_cast<uint16_t>(fault.item)});
  }
}

// Ends the run with the report of the first fault raised since the last clear,
// or of a value that is not finite: invalid (2136), divide by zero (2100),
// overflow (2101).
void check_fp_faults(Place place, std::initializer_list<compute::Extended> values = {});

}  // namespace recordio
