// The help text fitted to 80 columns.
#include "batch/help_text.h"

#include <gtest/gtest.h>

#include <string>

namespace batch {
namespace {

TEST(HelpText, BreaksLongLinesUnderTheDescriptionColumn) {
  EXPECT_EQ(fitted_help("  --seed S      one two three four\n", 30),
            "  --seed S      one two three\n"
            "                four\n");
  EXPECT_EQ(fitted_help("one two three four five\nshort\n", 10), "one two\nthree four\nfive\nshort\n");
  // Lines that fit, blank lines and a missing last line end stay as they are.
  EXPECT_EQ(fitted_help("Options:\n\n  -h,--help    help", 80), "Options:\n\n  -h,--help    help");
  // A word longer than the room stands alone.
  EXPECT_EQ(fitted_help("  --x  abcdefghijklmnopqrstuvwxyz mn\n", 20),
            "  --x\n       abcdefghijklmnopqrstuvwxyz\n       mn\n");
}

}  // namespace
}  // namespace batch
