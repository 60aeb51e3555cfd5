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

#include "recordio/program_end.h"

namespace recordio {

void clear_fp_faults();

// Ends the run with the report of the first fault raised since the last clear,
// or of a value that is not finite: invalid (2136), divide by zero (2100),
// overflow (2101).
void check_fp_faults(Place place, std::initializer_list<long double> values = {});

}  // namespace recordio
