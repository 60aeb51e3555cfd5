// The fault flags that the programs' real arithmetic is checked by: an
// invalid operation (such as 0/0), a division by zero and an overflow end a
// computation; underflow and inexact results do not. They are the flags of
// the arithmetic compute::Extended runs on: the floating-point unit's where
// the hardware serves, the software arithmetic's own elsewhere, so that the
// same computation faults the same way on every platform.
#pragma once

#include <initializer_list>

#include "compute/extended.h"

namespace compute {

// Valued like the fault kinds of the layers above, which convert by value.
enum class FaultFlag { none = -1, invalid_operation = 0, divide_by_zero = 1, overflow = 2 };

// Clears the fault flags before a step of the arithmetic.
void clear_fault_flags();

// The first fault raised since the last clear, or the one a value that is not
// finite stands for: invalid operation before division by zero before
// overflow; none when there is neither.
FaultFlag first_fault(std::initializer_list<Extended> values = {});

}  // namespace compute
