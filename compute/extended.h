// compute::Extended: the one arithmetic type with a 64-bit significand that
// the programs' extended-precision chains are carried in, with the x87
// unit's results bit for bit wherever the code runs. Where long double is
// that unit's format, the hardware serves; everywhere else (binary128 on
// aarch64, plain double on macOS arm64 and MSVC, WebAssembly), and whenever
// COMPUTE_SOFT_EXTENDED is defined (the CMake option SOFT_EXTENDED), the
// software type does. Nothing else in the code may depend on what long
// double is.
//
// The interface of both: exact widening from double, float, int32_t and
// int64_t; + - * / rounded to nearest even; explicit narrowing to double,
// float (rounded) and int32_t (truncated); is_nan(), is_infinite(); the raw
// bits. Faults are read and cleared through compute/fault_flags.h.
#pragma once

#include "compute/soft_extended.h"

#if !defined(COMPUTE_SOFT_EXTENDED) && (defined(__x86_64__) || defined(__i386__)) && defined(__LDBL_MANT_DIG__) && \
    __LDBL_MANT_DIG__ == 64
#define COMPUTE_HARDWARE_EXTENDED 1
#include "compute/hardware_extended.h"
namespace compute {
using Extended = HardwareExtended;
}  // namespace compute
#else
#define COMPUTE_HARDWARE_EXTENDED 0
namespace compute {
using Extended = SoftExtended;
}  // namespace compute
#endif

namespace compute {
inline constexpr bool kHardwareExtended = COMPUTE_HARDWARE_EXTENDED != 0;
}  // namespace compute
