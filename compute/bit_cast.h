// The bits of a value as another type of the same size, in a constant
// expression too: std::bit_cast where the standard library has it, the
// compiler's built-in where it does not yet (emscripten 3.1's libc++).
#pragma once

#include <version>

#if defined(__cpp_lib_bit_cast)
#include <bit>
#endif

namespace compute {

template <class To, class From>
constexpr To bit_cast(const From& from) noexcept {
  static_assert(sizeof(To) == sizeof(From));
#if defined(__cpp_lib_bit_cast)
  return std::bit_cast<To>(from);
#else
  return __builtin_bit_cast(To, from);
#endif
}

}  // namespace compute
