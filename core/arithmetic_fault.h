// A floating-point fault of the analyses' real arithmetic, handed to the
// caller instead of a value that is not finite: an invalid operation (such as
// the 0/0 of a run of no iterations), a division by zero, or an overflow.
#pragma once

#include <cstdint>
#include <exception>
#include <initializer_list>

#include "compute/extended.h"

namespace core {

enum class FaultKind { invalid_operation = 0, divide_by_zero = 1, overflow = 2 };

// `step` names the step of the computation that faulted (the numbering the
// dialogues show in the place line of their error report); `length` and
// `item` narrow it down: the path or loop length and the count concerned.
struct ArithmeticFault : std::exception {
  FaultKind kind = FaultKind::invalid_operation;
  uint16_t step = 0;
  int32_t length = 0;
  int32_t item = 0;

  ArithmeticFault(FaultKind k, uint16_t s, int32_t l, int32_t i) : kind(k), step(s), length(l), item(i) {}
  const char* what() const noexcept override;
};

// Clears the floating-point exception flags before a step of the arithmetic.
void clear_arithmetic_flags();

// Throws the ArithmeticFault of the first fault raised since the last clear,
// or of a value that is not finite (invalid operation before division by zero
// before overflow). Underflow and inexact results go on.
void check_arithmetic(uint16_t step, int32_t length, int32_t item, std::initializer_list<compute::Extended> values = {});

}  // namespace core
