// The format descriptor walk (see format_walk.h).
#include "recordio/format_walk.h"

#include <cctype>
#include <cstring>

namespace recordio {
namespace {
// Interprets a format string in place, with a position in the text and a stack of open groups as
// its whole program state. One loop, walk_to_data, performs literals, skips and record marks as it
// meets them and stops at a data descriptor; next_for_item and finish both drive it and differ in
// what the outer closing parenthesis means. The state carries over between calls, so a statement
// asks for one descriptor per item and calls finish last.
constexpr int kLargestNumber = 32767;

bool is_digit(char c) { return c >= '0' && c <= '9'; }
// Format strings are the programs' own ASCII texts: letters a-z are the only
// ones to raise, whatever the locale.
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
}  // namespace

FormatWalk::FormatWalk(std::string_view format, bool known_length) : text_(format) {
  if (!known_length) {
    const std::size_t nul = text_.find('\0');
    if (nul != std::string_view::npos) text_ = text_.substr(0, nul);
  }
  if (peek() != '(') throw FormatError{kFormatNoOpeningParenthesis};
  ++pos_;
  outer_start_ = pos_;
  stack_[0] = Group{pos_, 1, 1, false};
  depth_ = 1;
}

bool FormatWalk::at_end() const { return pos_ >= text_.size(); }

// Moves pos_ past the blanks, so that afterwards pos_ stands on the character returned; callers
// rely on this when they index the text or step over it.
char FormatWalk::peek() {
  while (!at_end() && text_[pos_] == ' ') ++pos_;
  return at_end() ? '\0' : text_[pos_];
}

// Blanks do not end a number: "I3 5X" gives the width 35, so a comma is needed there. Without
// digits the result is 0, which is why callers test for a digit first.
int FormatWalk::read_number() {
  int value = 0;
  while (is_digit(peek())) {
    value = value * 10 + (text_[pos_] - '0');
    // Checked after each digit, so the value cannot outgrow an int however many digits follow.
    if (value > kLargestNumber) throw FormatError{kFormatNumberTooLarge};
    ++pos_;
  }
  return value;
}

// Reads the text directly instead of through peek, which would drop blanks. 'it''s' arrives as
// three calls: it, a single quote, s.
void FormatWalk::read_literal(FormatActions& actions) {
  ++pos_;  // the opening quote
  std::size_t piece = pos_;
  while (true) {
    if (at_end()) throw FormatError{kFormatLiteralOpen};
    if (text_[pos_] == '\'') {
      actions.literal(text_.substr(piece, pos_ - piece));
      if (pos_ + 1 < text_.size() && text_[pos_ + 1] == '\'') {
        actions.literal("'");
        pos_ += 2;
        piece = pos_;
        continue;
      }
      ++pos_;
      return;
    }
    ++pos_;
  }
}

DataDescriptor FormatWalk::read_data_descriptor(char kind) {
  ++pos_;  // the letter
  DataDescriptor d;
  d.kind = kind;
  const bool has_width = is_digit(peek());
  if (has_width) {
    d.width = read_number();
    if (d.width == 0) throw FormatError{kFormatZeroWidthOrCount};
  } else if (kind != 'A') {
    throw FormatError{kFormatMissingWidth};
  }
  if (kind == 'F') {
    if (peek() != '.') throw FormatError{kFormatMissingDecimals};
    ++pos_;
    if (!is_digit(peek())) throw FormatError{kFormatMissingDecimals};
    d.decimals = read_number();
  }
  return d;
}

FormatWalk::Found FormatWalk::walk_to_data(FormatActions& actions, bool serving_item,
                                           DataDescriptor& out) {
  while (true) {
    // The count is not reset between calls. It stops nested repeats without data, which could
    // otherwise run through billions of passes.
    if (++steps_ > kMaxSteps) throw FormatError{kFormatWalkTooLong};
    char c = peek();
    if (c == '\0') throw FormatError{kFormatGroupOpen};
    bool has_count = false;
    int count = 1;
    if (is_digit(c)) {
      has_count = true;
      count = read_number();
      c = peek();
      if (c == '\0') throw FormatError{kFormatGroupOpen};
    }
    const char u = upper(c);
    switch (u) {
      case '(': {
        if (count == 0) throw FormatError{kFormatZeroWidthOrCount};
        if (depth_ == kMaxLevels) throw FormatError{kFormatNestingTooDeep};
        ++pos_;
        stack_[depth_++] = Group{pos_, count, count, false};
        break;
      }
      case ')': {
        if (has_count) throw FormatError{kFormatCountNotAllowed};
        if (depth_ > 1) {
          Group& g = stack_[depth_ - 1];
          // For 3(I2) remaining goes 3, 2, 1; the third closing parenthesis leaves the group.
          if (g.remaining > 1) {
            --g.remaining;
            pos_ = g.start;
          } else {
            ++pos_;
            // Only groups directly inside the outer parentheses qualify, and the last one closed
            // with data in it wins.
            if (depth_ == 2 && g.holds_data) {
              reversion_ = g;
              have_reversion_ = true;
            }
            --depth_;
          }
          break;
        }
        // The outer closing parenthesis.
        if (!serving_item) return Found::OuterEnd;
        // Without this, a format such as (1X) would start over forever, as no pass could serve the
        // item.
        if (!seen_data_) throw FormatError{kFormatNoDataDescriptor};
        actions.record_mark();
        if (have_reversion_) {
          pos_ = reversion_.start;
          // The saved copy has used up its passes, so the full count is restored: (I3,2(F5.1,1X))
          // serves the fourth item from the group again, with two passes ahead.
          stack_[1] = Group{reversion_.start, reversion_.full_count, reversion_.full_count, true};
          depth_ = 2;
        } else {
          pos_ = outer_start_;
          depth_ = 1;
        }
        break;
      }
      case ',':
      case '/':
      case '\\':
      case '\'':
        if (has_count) throw FormatError{kFormatCountNotAllowed};
        if (u == '\'') {
          const std::size_t before = pos_;
          read_literal(actions);
          steps_ += static_cast<long>(pos_ - before);
        } else {
          ++pos_;
          if (u == '/') actions.record_mark();
          // Between items "\" has nothing to do; it ends a statement only after the last item.
          if (u == '\\' && !serving_item) return Found::NoRecordEnd;
        }
        break;
      case 'X':
        if (count == 0) throw FormatError{kFormatZeroWidthOrCount};
        ++pos_;
        steps_ += count;  // the work of a statement counts the blanks it writes
        actions.skip(count);
        break;
      case 'I':
      case 'F':
      case 'A': {
        if (count == 0) throw FormatError{kFormatZeroWidthOrCount};
        out = read_data_descriptor(u);
        seen_data_ = true;
        // Marks the enclosing groups too, so that in (2(1X,(I3))) the outer repeat still counts as
        // a reversion point.
        for (int level = 0; level < depth_; ++level) stack_[level].holds_data = true;
        current_ = out;
        current_remaining_ = count - 1;
        return Found::Data;
      }
      default:
        throw FormatError{kFormatUnknownDescriptor};
    }
  }
}

DataDescriptor FormatWalk::next_for_item(FormatActions& actions) {
  // For 3I2 the walk returns the first descriptor and leaves 2 here; those are served without
  // moving in the text.
  if (current_remaining_ > 0) {
    --current_remaining_;
    return current_;
  }
  DataDescriptor d;
  walk_to_data(actions, true, d);
  return d;
}

FormatWalk::Stop FormatWalk::finish(FormatActions& actions) {
  // Unused repeats mean the walk already stands at a data descriptor, so nothing after it is
  // performed.
  if (current_remaining_ > 0) return Stop::AtDataDescriptor;
  DataDescriptor d;
  switch (walk_to_data(actions, false, d)) {
    case Found::Data: return Stop::AtDataDescriptor;
    case Found::NoRecordEnd: return Stop::NoRecordEnd;
    case Found::OuterEnd: break;
  }
  return Stop::OuterEnd;
}

}  // namespace recordio
