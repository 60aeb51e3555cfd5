// Opening the result file under the name the user typed.
//
// The name rules (at most 21 characters, no blank, ", *, +, comma, /, ;, = or ?,
// a base name of 1 to 8 characters and an extension of at most 3), the optional
// drive prefix, the device names (USER and CON: the screen; PRN and LPT1: the
// printer; LINE: the serial line), the disk file created or replaced, the
// scratch file T7.TMP, and the blank-name procedure that takes a name from the
// command line or asks "UNIT 7? ". A name can never leave the current
// directory: the rules forbid "/".
#pragma once

#include <span>
#include <string_view>

namespace recordio {

// Where printer and serial-line output goes: the path in these environment
// variables, else the system's first parallel printer and first serial port.
inline constexpr const char* kPrinterVariable = "RECORDIO_PRINTER";
inline constexpr const char* kSerialLineVariable = "RECORDIO_SERIAL_LINE";
#if defined(_WIN32)
inline constexpr const char* kDefaultPrinter = "LPT1";
inline constexpr const char* kDefaultSerialLine = "COM1";
#else
inline constexpr const char* kDefaultPrinter = "/dev/lp0";
inline constexpr const char* kDefaultSerialLine = "/dev/ttyS0";
#endif

// Opens `unit` for formatted sequential writing under the text of the name
// variable (trailing blanks are not part of the name). A unit that is open is
// closed first. Failures end the run with their "File name" or "Device full"
// report.
void open_result_file(int unit, std::span<const char> name_variable);

}  // namespace recordio
