// The floating-point unit's fault flags, which the programs' real arithmetic
// is checked by: an invalid operation (such as 0/0), a division by zero and an
// overflow end a computation; underflow and inexact results do not.
#pragma once

#include <initializer_list>

namespace compute {

// Valued like the fault kinds of the layers above, which convert by value.
enum class FaultFlag { none = -1, invalid_operation = 0, divide_by_zero = 1, overflow = 2 };

// Clears the fault flags before a step of the arithmetic.
void clear_fault_flags();

// The first fault raised since the last clear, or the one a value that is not
// finite stands for: invalid operation before division by zero before
// overflow; none when there is neither.
FaultFlag first_fault(std::initializer_list<long double> values = {});

}  // namespace compute
