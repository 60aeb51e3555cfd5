// The forms a result can be written in.
#pragma once

namespace formats {

enum class Format { text, csv, json };

}  // namespace formats
