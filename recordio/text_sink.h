// Where the edit routines put the characters of a field.
#pragma once

#include <string>
#include <string_view>

namespace recordio {

class TextSink {
 public:
  virtual ~TextSink() = default;
  virtual void put(std::string_view text) = 0;
  virtual void put_repeated(char c, int count) = 0;
};

// Collects the characters in a string; for tests and small jobs.
class StringSink : public TextSink {
 public:
  void put(std::string_view text) override { text_.append(text); }
  void put_repeated(char c, int count) override { text_.append(static_cast<std::size_t>(count), c); }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

}  // namespace recordio
