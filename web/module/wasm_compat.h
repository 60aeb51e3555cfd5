// Included before every source of the module while the library has no
// WebAssembly build of its own: what Debian's emscripten 3.1.6 lacks for it.
// WebAssembly raises no floating-point flags, so the fault checks see only
// values that are not finite.
#pragma once

#ifdef __cplusplus
#include <charconv>
#include <cstdio>
#include <fenv.h>
#include <pthread.h>
#include <sched.h>
#include <system_error>
#include <version>

// Threads are never pinned to a processor in the browser.
inline int pthread_attr_setaffinity_np(pthread_attr_t*, size_t, const cpu_set_t*) { return ENOSYS; }

#ifndef FE_INVALID
#define FE_INVALID 1
#define FE_DIVBYZERO 4
#define FE_OVERFLOW 8
#endif

#ifndef __cpp_lib_bit_cast
namespace std {
template <class To, class From>
constexpr To bit_cast(const From& from) noexcept {
  return __builtin_bit_cast(To, from);
}
}  // namespace std
#endif

// The scientific form of a double with `precision` digits after the point;
// musl's printf rounds correctly.
#if !defined(__cpp_lib_to_chars)
namespace std {
inline to_chars_result to_chars(char* first, char* last, double value, chars_format, int precision) {
  const int length = std::snprintf(first, static_cast<size_t>(last - first), "%.*e", precision, value);
  if (length < 0 || length >= last - first) return {last, errc::value_too_large};
  return {first + length, errc{}};
}
}  // namespace std
#endif
#endif
