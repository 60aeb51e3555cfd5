// Text from outside made printable: valid UTF-8 kept, stray bytes replaced,
// control characters escaped, cuts made between characters.
#include "formats/text_escape.h"

#include <gtest/gtest.h>

#include <string>

namespace formats {
namespace {

TEST(PrintableText, KeepsValidTextAndEscapesTheRest) {
  struct Case {
    std::string given;
    std::string shown;
  };
  const Case cases[] = {
      {"Poa pratensis", "Poa pratensis"},
      {"Tr\xC3\xA8" "fle \xE2\x80\x94 \xF0\x9F\x8C\xBC", "Tr\xC3\xA8" "fle \xE2\x80\x94 \xF0\x9F\x8C\xBC"},
      {"two\nlines", "two\\x0Alines"},
      {"\x1B[31mred", "\\x1B[31mred"},
      {"tab\tdel\x7F", "tab\\x09del\\x7F"},
      {std::string("nul\0end", 7), "nul\\x00end"},
      {"c1 \xC2\x9B", "c1 \\u009B"},
      {"nbsp \xC2\xA0", "nbsp \xC2\xA0"},
      {"stray \xFF byte", "stray \xEF\xBF\xBD byte"},
      {"cut \xE2\x80", "cut \xEF\xBF\xBD\xEF\xBF\xBD"},
      {"overlong \xC0\xAF", "overlong \xEF\xBF\xBD\xEF\xBF\xBD"},
      {"surrogate \xED\xA0\x80", "surrogate \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      // The two characters XML 1.0 forbids beyond the controls; their neighbours stay.
      {"not \xEF\xBF\xBE or \xEF\xBF\xBF", "not \\uFFFE or \\uFFFF"},
      {"kept \xEF\xBF\xBD \xEF\xBF\xBC \xEF\xB7\x90", "kept \xEF\xBF\xBD \xEF\xBF\xBC \xEF\xB7\x90"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    EXPECT_EQ(printable_text(c.given), c.shown);
    EXPECT_EQ(printable_text(c.shown), c.shown) << "printable text stays as it is";
  }
}

TEST(Shortened, CutsBetweenCharacters) {
  EXPECT_EQ(shortened("short", 40), "short");
  EXPECT_EQ(shortened("abcdef", 3), "abc...");
  // The cut would fall inside the two bytes of the e with a grave accent.
  EXPECT_EQ(shortened("ab\xC3\xA8" "cd", 3), "ab...");
}

}  // namespace
}  // namespace formats
