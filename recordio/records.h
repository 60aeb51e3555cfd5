// Write and read statements: the only way a program puts a line on the screen,
// into its result file, or takes a typed answer from the keyboard.
//
// A write statement lays its items out under a format descriptor string such as
// "(1X,I3,1X,F8.0)" and hands the records to the unit's channel. A read statement
// takes one typed line from the console and cuts it into fields under the string.
// Every failure (a format string that breaks the grammar, an item that does not
// fit its descriptor, a field that does not read, a full disk) ends the run
// through the error report; nothing is returned to the caller.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace recordio {

inline constexpr int kConsoleUnit = 0;
inline constexpr int kResultUnit = 7;

class WriteStatement {
 public:
  // The format string's length is the view's length (a string of known length).
  WriteStatement(int unit, std::string_view format);
  WriteStatement(const WriteStatement&) = delete;
  WriteStatement& operator=(const WriteStatement&) = delete;
  ~WriteStatement();

  void item(int32_t value);
  void item(double value);
  void item(float value);
  void item(std::string_view text);
  void end();

  struct State;  // one statement at a time: the state lives in the layer

 private:
  State* state_;
};

class ReadStatement {
 public:
  ReadStatement(int unit, std::string_view format);
  ReadStatement(const ReadStatement&) = delete;
  ReadStatement& operator=(const ReadStatement&) = delete;
  ~ReadStatement();

  void item(int32_t& value);
  void item(float& value);
  // A character variable of fixed length: it is always filled to its length.
  void item(std::span<char> text);
  void end();

  struct State;  // one statement at a time: the state lives in the layer

 private:
  State* state_;
};

template <class... Items>
void write(int unit, std::string_view format, const Items&... items) {
  WriteStatement statement(unit, format);
  (statement.item(items), ...);
  statement.end();
}

namespace detail {
inline void read_item(ReadStatement& s, int32_t& v) { s.item(v); }
inline void read_item(ReadStatement& s, float& v) { s.item(v); }
template <std::size_t L>
void read_item(ReadStatement& s, std::array<char, L>& text) {
  s.item(std::span<char>(text));
}
}  // namespace detail

template <class... Variables>
void read(int unit, std::string_view format, Variables&... variables) {
  ReadStatement statement(unit, format);
  (detail::read_item(statement, variables), ...);
  statement.end();
}

}  // namespace recordio
