// What the tests of the data file readers share: a 0/1 table spelled as rows
// of digits, and the check that a text is refused at a place with a message.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/text_fields.h"
#include "core/competition_table.h"

namespace testing_support {

// Rows of a table as strings of digits, "011" for 0 1 1.
inline core::CompetitionTable table_of(const std::vector<std::string>& rows) {
  core::CompetitionTable table(static_cast<int32_t>(rows.size()));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    for (std::size_t j = 0; j < rows[i].size(); ++j) {
      table(static_cast<int32_t>(i + 1), static_cast<int32_t>(j + 1)) = rows[i][j] == '1' ? 1 : 0;
    }
  }
  return table;
}

// `read()` throws a MatrixError at `line` and `column` whose message is
// `message` (or, with `whole` false, starts with it).
template <typename Read>
void expect_refused(Read read, int line, int column, const std::string& message, bool whole = true) {
  try {
    read();
    ADD_FAILURE() << "read without complaint";
  } catch (const formats::MatrixError& error) {
    if (whole) {
      EXPECT_EQ(error.message(), message);
    } else {
      EXPECT_EQ(error.message().substr(0, message.size()), message) << error.message();
    }
    EXPECT_EQ(error.line(), line);
    EXPECT_EQ(error.column(), column);
  }
}

}  // namespace testing_support
