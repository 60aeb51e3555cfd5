// A JSON document written as it is made, value by value, to a sink of bytes,
// so that a document of any size costs no more memory than its deepest
// nesting. Numbers of any length go out as their digits (a count beyond 64
// bits is one number, never a string); the layout is that of a document
// indented by two blanks, a member or element a line, "key": value, and []
// or {} for an empty array or object. Strings are written as valid UTF-8
// (a stray byte becomes U+FFFD), with the escapes JSON requires; reals so
// that they read back as the same double.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/binomial.h"

namespace formats {

class JsonWriter {
 public:
  using Sink = std::function<void(std::string_view)>;
  explicit JsonWriter(Sink sink);

  // Every value goes where the document is: the top, after key(), or as the
  // next element of an array. Misuse (a value where a key is due, a key in
  // an array, an unbalanced end, anything after the top value) throws
  // std::logic_error.
  JsonWriter& begin_object();
  JsonWriter& end_object();
  JsonWriter& begin_array();
  JsonWriter& end_array();
  JsonWriter& key(std::string_view name);

  JsonWriter& value(std::string_view text);
  JsonWriter& value(const char* text) { return value(std::string_view(text)); }
  JsonWriter& value(const std::string& text) { return value(std::string_view(text)); }
  JsonWriter& value(bool truth);
  JsonWriter& value(int32_t number) { return value(static_cast<int64_t>(number)); }
  JsonWriter& value(int64_t number);
  JsonWriter& value(uint64_t number);
  JsonWriter& value(double number);  // not finite: null
  JsonWriter& value(const core::ExactCount& count);
  JsonWriter& null();
  // A number given as its text, of any length; std::invalid_argument unless
  // it is a JSON number.
  JsonWriter& number_text(std::string_view digits);
  // A string already quoted and escaped by quoted(), for a name written many times.
  JsonWriter& quoted_value(std::string_view quoted_text);

  // Ends the document with a line end once its top value is complete;
  // std::logic_error before.
  void finish();

  // `text` as a JSON string, quotes included.
  static std::string quoted(std::string_view text);
  // Whether `text` is a JSON number.
  static bool is_number(std::string_view text);

 private:
  struct Level {
    bool array = false;
    std::size_t members = 0;
  };
  void before_value();
  void open(char bracket, bool array);
  void close(char bracket, bool array);
  void put(std::string_view bytes) { sink_(bytes); }
  void new_line();

  Sink sink_;
  std::vector<Level> levels_;
  bool key_written_ = false;
  bool top_done_ = false;
};

}  // namespace formats
