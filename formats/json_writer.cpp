// The streaming JSON writer. Strings and reals are formatted by the JSON
// library, so that they read exactly as the library's own documents do; the
// layout, the nesting and every integer are this writer's.
#include "formats/json_writer.h"

#include <fmt/format.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <utility>

namespace formats {

namespace {

constexpr std::string_view kIndent = "  ";

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

JsonWriter::JsonWriter(Sink sink) : sink_(std::move(sink)) {}

std::string JsonWriter::quoted(std::string_view text) {
  return nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Follows the JSON grammar from left to right: minus, integer part, fraction, exponent. It accepts
// -0.5e+3 and refuses +1, .5, 1. and 01, some of which a C number parser would take.
bool JsonWriter::is_number(std::string_view text) {
  std::size_t i = 0;
  const auto digits = [&] {
    const std::size_t from = i;
    while (i < text.size() && is_digit(text[i])) ++i;
    return i > from;
  };
  if (i < text.size() && text[i] == '-') ++i;
  // A leading zero is the whole integer part. In "01" the 1 is left over, matches neither a point
  // nor an exponent, and fails the final test that all the text was used.
  if (i < text.size() && text[i] == '0') {
    ++i;
  } else if (i >= text.size() || text[i] < '1' || text[i] > '9' || !digits()) {
    return false;
  }
  if (i < text.size() && text[i] == '.') {
    ++i;
    if (!digits()) return false;
  }
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (!digits()) return false;
  }
  return i == text.size();
}

// The indent is the current depth, so callers must push or pop a level before calling it as the
// line requires. Within an array of the top object the depth is 2 and a line starts with four
// blanks.
void JsonWriter::new_line() {
  put("\n");
  for (std::size_t i = 0; i < levels_.size(); ++i) put(kIndent);
}

// Every value, opening brackets included, passes here first. In an array it writes the comma and
// the line; in an object key() has already done so, and only the pending key is used up. With no
// level open the value is the top one and needs no separator.
void JsonWriter::before_value() {
  if (top_done_) throw std::logic_error("JSON: a value after the end of the document");
  if (levels_.empty()) return;
  Level& level = levels_.back();
  if (level.array) {
    put(level.members == 0 ? "" : ",");
    new_line();
    ++level.members;
  } else {
    if (!key_written_) throw std::logic_error("JSON: a value in an object without its key");
    key_written_ = false;
  }
}

JsonWriter& JsonWriter::key(std::string_view name) {
  if (levels_.empty() || levels_.back().array || key_written_) {
    throw std::logic_error("JSON: a key outside an object, or two keys in a row");
  }
  Level& level = levels_.back();
  // Members of an object are counted here, elements of an array in before_value(). The count
  // decides on the comma and tells close() whether anything was written.
  put(level.members == 0 ? "" : ",");
  new_line();
  ++level.members;
  put(quoted(name));
  put(": ");
  key_written_ = true;
  return *this;
}

// before_value() must come before the push: the bracket is a value of the enclosing level, not of
// the one it opens.
void JsonWriter::open(char bracket, bool array) {
  before_value();
  put(std::string_view(&bracket, 1));
  levels_.push_back({array, 0});
}

void JsonWriter::close(char bracket, bool array) {
  if (levels_.empty() || levels_.back().array != array || key_written_) {
    throw std::logic_error("JSON: an end that does not close the array or object open");
  }
  const bool empty = levels_.back().members == 0;
  // The level is popped before the new line, so that the closing bracket lines up with the line
  // that opened it. An empty level gets no line, which gives [] or {}.
  levels_.pop_back();
  if (!empty) new_line();
  put(std::string_view(&bracket, 1));
  if (levels_.empty()) top_done_ = true;
}

JsonWriter& JsonWriter::begin_object() {
  open('{', false);
  return *this;
}

JsonWriter& JsonWriter::end_object() {
  close('}', false);
  return *this;
}

JsonWriter& JsonWriter::begin_array() {
  open('[', true);
  return *this;
}

JsonWriter& JsonWriter::end_array() {
  close(']', true);
  return *this;
}

// The scalars all end up here. The text is written unchecked and unescaped, so it must already be
// one complete JSON value. A scalar outside any array or object is itself the whole document and
// completes it.
JsonWriter& JsonWriter::quoted_value(std::string_view quoted_text) {
  before_value();
  put(quoted_text);
  if (levels_.empty()) top_done_ = true;
  return *this;
}

JsonWriter& JsonWriter::value(std::string_view text) { return quoted_value(quoted(text)); }

JsonWriter& JsonWriter::value(bool truth) { return quoted_value(truth ? "true" : "false"); }

JsonWriter& JsonWriter::null() { return quoted_value("null"); }

JsonWriter& JsonWriter::value(int64_t number) { return quoted_value(fmt::format("{}", number)); }

JsonWriter& JsonWriter::value(uint64_t number) { return quoted_value(fmt::format("{}", number)); }

JsonWriter& JsonWriter::value(double number) {
  // JSON has no notation for NaN or the infinities.
  if (!std::isfinite(number)) return null();
  return quoted_value(nlohmann::json(number).dump());
}

JsonWriter& JsonWriter::value(const core::ExactCount& count) { return quoted_value(core::to_decimal(count)); }

JsonWriter& JsonWriter::number_text(std::string_view digits) {
  // Checked before anything is written, so a refused text leaves the document as it was.
  if (!is_number(digits)) throw std::invalid_argument(fmt::format("JSON: \"{}\" is not a number", digits));
  return quoted_value(digits);
}

void JsonWriter::finish() {
  if (!top_done_) throw std::logic_error("JSON: the document is not complete");
  put("\n");
}

}  // namespace formats
