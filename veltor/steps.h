// The routine and step numbers that the place line of an error report shows
// for veltor.
#pragma once

#include <cstdint>

namespace veltor {

inline constexpr uint16_t kMainRoutine = 0x2100;

namespace step {
inline constexpr uint16_t kSpeciesPrompt = 0x11;
inline constexpr uint16_t kSpeciesAnswer = 0x12;
inline constexpr uint16_t kIterationsPrompt = 0x13;
inline constexpr uint16_t kIterationsAnswer = 0x14;
inline constexpr uint16_t kThetaPrompt = 0x15;
inline constexpr uint16_t kThetaAnswer = 0x16;
inline constexpr uint16_t kNamePrompt = 0x17;
inline constexpr uint16_t kNameAnswer = 0x18;
inline constexpr uint16_t kSpeciesRefused = 0x19;
inline constexpr uint16_t kOpenResultFile = 0x20;
inline constexpr uint16_t kIterations = 0x50;
inline constexpr uint16_t kProgressLine = 0x52;
inline constexpr uint16_t kLengthHeading = 0x61;
inline constexpr uint16_t kZeroLoopsRow = 0x63;
inline constexpr uint16_t kLoopsRow = 0x64;
inline constexpr uint16_t kStop = 0x70;
}  // namespace step

}  // namespace veltor
