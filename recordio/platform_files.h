// How the record I/O layer opens files and devices on each system. On every
// system a file it opens is not inherited by programs it might start, is
// never a controlling terminal, and takes its bytes unchanged: Windows would
// otherwise turn every LF into CR LF (and a result file's CR LF into
// CR CR LF).
#pragma once

#include <fcntl.h>

namespace recordio {

#if defined(_WIN32)
inline constexpr int kPrivateOpen = O_BINARY | O_NOINHERIT;
inline constexpr const char* kNullDevice = "NUL";
inline constexpr const char* kSystemPrinter = "LPT1";
inline constexpr const char* kSystemSerialLine = "COM1";
#else
inline constexpr int kPrivateOpen = O_CLOEXEC | O_NOCTTY;
inline constexpr const char* kNullDevice = "/dev/null";
inline constexpr const char* kSystemPrinter = "/dev/lp0";
inline constexpr const char* kSystemSerialLine = "/dev/ttyS0";
#endif

}  // namespace recordio
