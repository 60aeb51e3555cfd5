// Breaking the help text into lines that fit.
#include "batch/help_text.h"

#include <vector>

namespace batch {

namespace {

std::size_t characters(std::string_view text) {
  std::size_t count = 0;
  for (char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

// Where the continuation of a line starts: the description of an option
// line (after the first run of two or more blanks past the indentation),
// else the line's own indentation.
std::size_t continuation_column(std::string_view line) {
  const std::size_t indent = line.find_first_not_of(' ');
  if (indent == std::string_view::npos) return 0;
  const std::size_t gap = line.find("  ", indent);
  if (gap != std::string_view::npos) {
    const std::size_t description = line.find_first_not_of(' ', gap);
    if (description != std::string_view::npos) return description;
  }
  return indent;
}

void fit_line(std::string_view line, std::size_t width, std::string& out) {
  if (characters(line) <= width) {
    out.append(line);
    out += '\n';
    return;
  }
  const std::size_t column = continuation_column(line);
  // A description column too far right for ten more characters is not kept.
  const std::string indent(column + 10 <= width ? column : 0, ' ');
  // The line's own start up to its first word, then word by word.
  std::size_t start = line.find_first_not_of(' ');
  std::string current(line.substr(0, start));
  bool fresh = true;  // no word on the current line yet
  while (start < line.size()) {
    std::size_t end = line.find(' ', start);
    if (end == std::string_view::npos) end = line.size();
    const std::string_view word = line.substr(start, end - start);
    // Runs of blanks inside the line (the gap before a description) are kept
    // while the first line is still being filled.
    std::size_t next = line.find_first_not_of(' ', end);
    if (next == std::string_view::npos) next = line.size();
    if (!fresh && characters(current) + characters(word) > width) {
      while (!current.empty() && current.back() == ' ') current.pop_back();
      out += current + '\n';
      current = indent;
    }
    current.append(word);
    fresh = false;
    current.append(line.substr(end, next - end));
    start = next;
  }
  while (!current.empty() && current.back() == ' ') current.pop_back();
  out += current + '\n';
}

}  // namespace

std::string fitted_help(std::string_view help, std::size_t width) {
  std::string out;
  std::size_t start = 0;
  while (start < help.size()) {
    std::size_t end = help.find('\n', start);
    const bool last = end == std::string_view::npos;
    if (last) end = help.size();
    fit_line(help.substr(start, end - start), width, out);
    if (last) out.pop_back();  // no line end was there
    start = end + 1;
  }
  return out;
}

}  // namespace batch
