// The format descriptor walk: turns a string such as "(1X,I3,13(I2,1X)/)" into
// the actions it asks for, one data descriptor at a time.
//
// The walk knows nothing of output or input. Literals, blank skips and record
// marks go to a FormatActions context; each data descriptor (I, F, A) is handed
// back to the caller, who converts one item under it. Repeat counts, nested
// groups (up to 7 inside the outer parentheses), reversion, "\" and blanks
// outside literals are handled here. A string that breaks the grammar throws
// FormatError with its "Data format" code.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace recordio {

// Codes of the "Data format" errors raised by the formatter and the walk.
enum FormatErrorCode : int {
  kFormatNoOpeningParenthesis = 1201,
  kFormatMissingWidth = 1202,
  kFormatMissingDecimals = 1203,
  kFormatCountNotAllowed = 1204,
  kFormatLiteralOpen = 1205,
  kFormatGroupOpen = 1206,
  kFormatZeroWidthOrCount = 1207,
  kFormatNestingTooDeep = 1208,
  kFormatUnknownDescriptor = 1209,
  kFormatItemMismatch = 1210,
  kFormatLiteralInInput = 1211,
  kFormatNoDataDescriptor = 1212,
  kFormatNumberTooLarge = 1213,
  kFormatWalkTooLong = 1214,  // repeat counts that would make one statement endless
};

struct FormatError {
  int code;
};

struct DataDescriptor {
  char kind = 0;      // 'I', 'F' or 'A'
  int width = 0;      // 0 only for A without a width
  int decimals = 0;   // F only
};

class FormatActions {
 public:
  virtual ~FormatActions() = default;
  // Literal text; a doubled quote inside the literal arrives already single.
  virtual void literal(std::string_view text) = 0;
  virtual void skip(int count) = 0;
  virtual void record_mark() = 0;
};

class FormatWalk {
 public:
  // A string of known length is the whole view; one of open length ends at the
  // parenthesis that closes the first one (a NUL byte counts as its end).
  explicit FormatWalk(std::string_view format, bool known_length = true);

  // Performs every descriptor up to the next data descriptor, which is to serve
  // the next item. Reaching the outer closing parenthesis with an item still to
  // serve ends the record and resumes at the reversion point.
  DataDescriptor next_for_item(FormatActions& actions);

  enum class Stop { AtDataDescriptor, NoRecordEnd, OuterEnd };
  // The end of a statement: performs what follows the last item up to a data
  // descriptor, a "\" or the outer closing parenthesis. The caller ends the
  // record unless the walk stopped at "\".
  Stop finish(FormatActions& actions);

  static constexpr int kMaxLevels = 8;  // counting the outer parentheses
  static constexpr long kMaxSteps = 1L << 20;  // descriptors and blanks of one statement

 private:
  struct Group {
    std::size_t start;   // position just after the group's "("
    int remaining;       // passes still to run, this one included
    int full_count;
    bool holds_data;
  };
  enum class Found { Data, NoRecordEnd, OuterEnd };

  Found walk_to_data(FormatActions& actions, bool serving_item, DataDescriptor& out);
  char peek();                 // next character outside literals, blanks skipped; 0 at the end
  bool at_end() const;
  int read_number();           // digits with blanks between them
  void read_literal(FormatActions& actions);
  DataDescriptor read_data_descriptor(char kind);

  std::string_view text_;
  std::size_t pos_ = 0;
  std::size_t outer_start_ = 0;
  std::array<Group, kMaxLevels> stack_{};
  int depth_ = 0;
  DataDescriptor current_{};
  int current_remaining_ = 0;  // further items the current data descriptor serves
  bool seen_data_ = false;
  long steps_ = 0;
  bool have_reversion_ = false;
  Group reversion_{};
};

}  // namespace recordio
