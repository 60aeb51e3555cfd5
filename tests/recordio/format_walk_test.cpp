// The format walk: what a descriptor string asks for, and the strings it refuses.
#include "recordio/format_walk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace recordio {
namespace {

// Records the walk's actions as text: literals as is, blank skips as '_',
// record marks as '|', data descriptors as <I2> and the like.
class Trace : public FormatActions {
 public:
  void literal(std::string_view text) override { out.append(text); }
  void skip(int count) override { out.append(static_cast<std::size_t>(count), '_'); }
  void record_mark() override { out.push_back('|'); }
  std::string out;
};

std::string describe(const DataDescriptor& d) {
  std::string s = "<";
  s.push_back(d.kind);
  if (d.width) s.append(std::to_string(d.width));
  if (d.kind == 'F') s.append(".").append(std::to_string(d.decimals));
  s.push_back('>');
  return s;
}

// Walks the string for `items` items, then ends the statement.
std::string walk(std::string_view format, int items) {
  FormatWalk w(format);
  Trace t;
  for (int i = 0; i < items; ++i) t.out += describe(w.next_for_item(t));
  switch (w.finish(t)) {
    case FormatWalk::Stop::AtDataDescriptor: t.out += "[stop at data]"; break;
    case FormatWalk::Stop::NoRecordEnd: t.out += "[open]"; break;
    case FormatWalk::Stop::OuterEnd: t.out += "[end]"; break;
  }
  return t.out;
}

int error_of(std::string_view format, int items) {
  try {
    walk(format, items);
  } catch (const FormatError& e) {
    return e.code;
  }
  return 0;
}

TEST(FormatWalkTest, WalksDescriptors) {
  struct Case {
    const char* format;
    int items;
    std::string expected;
  } cases[] = {
      {"(1X,'GIVE ROW ',I2,' OF THE BINARY MATRIX')", 1, "_GIVE ROW <I2> OF THE BINARY MATRIX[end]"},
      // The group loops back to I2 after the fifth item and the walk stops there.
      {"(1X, 13(I2,1X))", 5, "_<I2>_<I2>_<I2>_<I2>_<I2>_[stop at data]"},
      {"(A\\)", 1, "<A>[open]"},
      {"(1X,'a'//)", 0, "_a||[end]"},
      {"(1X,/'b')", 0, "_|b[end]"},
      {"(13(I1,1X))", 3, "<I1>_<I1>_<I1>_[stop at data]"},
      {"(1X,I2,10X, F20.18)", 2, "_<I2>__________<F20.18>[end]"},
      {"(5X,'    0',5X,F20.18)", 1, "_____    0_____<F20.18>[end]"},
      {"(1X,'LOOP LENGTH: ',I3/,  ' NUMBER')", 1, "_LOOP LENGTH: <I3>| NUMBER[end]"},
      {"(3I2)", 1, "<I2>[stop at data]"},
      {"(3I2)", 3, "<I2><I2><I2>[end]"},
      {"('it''s')", 0, "it's[end]"},
      {"  ( i 2 , f 8 . 0 , a )", 3, "<I2><F8.0><A>[end]"},
      {"(2(2(1X)))", 0, "____[end]"},
      {"(I1,X)", 0, "[stop at data]"},
      {"('x')", 0, "x[end]"},
      // Reversion: to the last group directly inside the outer parentheses.
      {"(1X,2(I1,'a'),'z')", 5, "_<I1>a<I1>az|<I1>a<I1>az|<I1>a[stop at data]"},
      // Without such a group, back to the start of the string.
      {"('s',I1)", 3, "s<I1>|s<I1>|s<I1>[end]"},
      // "\" between items does nothing; at the end it leaves the record open.
      {"(I1\\I1)", 2, "<I1><I1>[end]"},
      {"(I1,\\)", 1, "<I1>[open]"},
      {"(1X,8(1X,(1X,(1X,(1X,(1X,(1X)))))))", 0, std::string(49, '_') + "[end]"},
  };
  for (const auto& c : cases) EXPECT_EQ(walk(c.format, c.items), c.expected) << c.format;
}

TEST(FormatWalkTest, RefusesStringsThatBreakTheGrammar) {
  struct Case {
    const char* format;
    int items;
    int code;
  } cases[] = {
      {"I2", 1, kFormatNoOpeningParenthesis},
      {"", 0, kFormatNoOpeningParenthesis},
      {"(I)", 1, kFormatMissingWidth},
      {"(F5)", 1, kFormatMissingDecimals},
      {"(F5.)", 1, kFormatMissingDecimals},
      {"(F.3)", 1, kFormatMissingWidth},
      {"(2'ab')", 0, kFormatCountNotAllowed},
      {"(2/)", 0, kFormatCountNotAllowed},
      {"(1X,'open", 0, kFormatLiteralOpen},
      {"(1X,(I2", 1, kFormatGroupOpen},
      {"(1X", 0, kFormatGroupOpen},
      {"(I0)", 1, kFormatZeroWidthOrCount},
      {"(0X)", 0, kFormatZeroWidthOrCount},
      {"(0(I1))", 1, kFormatZeroWidthOrCount},
      {"(((((((((I1)))))))))", 1, kFormatNestingTooDeep},
      {"(Q)", 0, kFormatUnknownDescriptor},
      {"(1X)", 1, kFormatNoDataDescriptor},
      {"(I99999)", 1, kFormatNumberTooLarge},
      {"(30000(30000(30000X)))", 0, kFormatWalkTooLong},
  };
  for (const auto& c : cases) EXPECT_EQ(error_of(c.format, c.items), c.code) << c.format;
}

TEST(FormatWalkTest, SevenNestedGroupsAreAllowed) {
  EXPECT_EQ(walk("(((((((('x'))))))))", 0), "x[end]");
}

TEST(FormatWalkTest, OpenLengthStringEndsAtItsNul) {
  const char text[] = "(1X,'a'\0junk)";
  FormatWalk w(std::string_view(text, sizeof text - 1), false);
  Trace t;
  EXPECT_THROW(w.finish(t), FormatError);
  FormatWalk closed(std::string_view("(1X)trailing", 12), false);
  Trace t2;
  EXPECT_EQ(closed.finish(t2), FormatWalk::Stop::OuterEnd);
}

}  // namespace
}  // namespace recordio
