// Exact counts (core::ExactCount, up to 256 bits) in fmt's formatting, as
// plain decimal digits: fmt::format("{}", count).
#pragma once

#include <fmt/format.h>

#include <string_view>

#include "core/binomial.h"

template <>
struct fmt::formatter<core::ExactCount> : fmt::formatter<std::string_view> {
  template <class Context>
  auto format(const core::ExactCount& count, Context& context) const {
    return fmt::formatter<std::string_view>::format(core::to_decimal(count), context);
  }
};
