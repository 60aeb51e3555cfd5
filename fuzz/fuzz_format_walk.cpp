// Fuzz target: arbitrary format descriptor strings with arbitrary items.
//
// Input: a flag byte (bit 0: write to a disk result file instead of the
// console), the length of the format string, the string, then the items
// (integer, double, single, text), each a kind byte and its bytes.
//
// The walk is first run on its own, without files, and must either hand out
// well-formed data descriptors or fail with a "Data format" code from 1200 to
// 1250. It must read a string the same way whatever follows its closing
// parenthesis, whether its length is known or ends at a NUL, with blanks
// added outside literals and with letters in the other case. Each field an
// item gets is checked against the rules for I and F fields.
//
// Then the same statement runs in process as a whole run: it must end with
// the stop line after exactly the records the walk and the fields make (laid
// out by the carriage-control or disk rules), or with exactly one "Data
// format" report whose code is the one the walk predicts, after a prefix of
// those records.
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "recordio/edit_output.h"
#include "recordio/format_walk.h"
#include "recordio/program_end.h"
#include "recordio/records.h"
#include "recordio/result_file.h"

namespace {

using fuzzing::require;
using recordio::DataDescriptor;
using recordio::FormatError;
using recordio::FormatWalk;

constexpr std::size_t kMaxItems = 48;
constexpr int kLargestNumber = 32767;
constexpr std::string_view kDiskName = "FW.TXT";
constexpr std::size_t kLightWalk = 1 << 20;
constexpr auto kLightWalkTime = std::chrono::milliseconds(100);

struct Item {
  enum class Kind { integer, real, single, text } kind = Kind::integer;
  int32_t integer = 0;
  double real = 0;
  float single = 0;
  std::string text;
};

// Pulls bytes off the input, zeros once it runs out.
class ByteSource {
 public:
  ByteSource(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool empty() const { return pos_ >= size_; }
  uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  template <class T>
  T value() {
    unsigned char b[sizeof(T)];
    for (auto& c : b) c = byte();
    T v;
    std::memcpy(&v, b, sizeof v);
    return v;
  }
  std::string bytes(std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n && !empty(); ++i) s.push_back(static_cast<char>(byte()));
    return s;
  }

 private:
  const uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

// The values a program can hand over are finite; an exponent of all ones is
// turned into a finite one.
double finite_double(uint64_t bits) {
  double d;
  if ((bits & 0x7FF0000000000000ULL) == 0x7FF0000000000000ULL) bits &= ~0x4000000000000000ULL;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}
float finite_single(uint32_t bits) {
  float f;
  if ((bits & 0x7F800000U) == 0x7F800000U) bits &= ~0x40000000U;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

std::vector<Item> read_items(ByteSource& in) {
  std::vector<Item> items;
  while (!in.empty() && items.size() < kMaxItems) {
    const uint8_t kind = in.byte();
    Item item;
    switch (kind % 4) {
      case 0:
        item.kind = Item::Kind::integer;
        item.integer = in.value<int32_t>();
        break;
      case 1:
        item.kind = Item::Kind::real;
        item.real = finite_double(in.value<uint64_t>());
        break;
      case 2:
        item.kind = Item::Kind::single;
        item.single = finite_single(in.value<uint32_t>());
        break;
      default:
        item.kind = Item::Kind::text;
        item.text = in.bytes(kind / 4);
        break;
    }
    items.push_back(std::move(item));
  }
  return items;
}

// ---------------------------------------------------------------- fields

std::size_t integer_digits(double magnitude) {
  if (magnitude < 1) return 0;
  char buffer[400];
  return static_cast<std::size_t>(std::snprintf(buffer, sizeof buffer, "%.0f", std::floor(magnitude)));
}

void check_integer_field(int32_t value, int width, const std::string& field) {
  std::string want = std::to_string(value);
  if (want.size() > static_cast<std::size_t>(width)) {
    want.assign(static_cast<std::size_t>(width), '*');
  } else {
    want.insert(0, static_cast<std::size_t>(width) - want.size(), ' ');
  }
  if (field != want) {
    fuzzing::fault("I field not as the rules write it",
                   fuzzing::join({"I", std::to_string(width), " of ", std::to_string(value), " gave '", field,
                                  "', want '", want, "'"}));
  }
}

void check_real_field(double value, int width, int decimals, int cap, const std::string& field) {
  char shown[64];
  std::snprintf(shown, sizeof shown, "%.17g", value);
  const std::string what = fuzzing::join({"F", std::to_string(width), ".", std::to_string(decimals), " (cap ",
                                          std::to_string(cap), ") of ", shown, " gave '", field, "'"});
  require(field.size() == static_cast<std::size_t>(width), "F field of the wrong width", what);
  const double magnitude = std::fabs(value);
  const std::size_t whole = integer_digits(magnitude);
  const std::size_t d = static_cast<std::size_t>(decimals);
  // The fewest and the most columns the value's text can need.
  const std::size_t fewest = (value <= -1 ? 1 : 0) + std::max<std::size_t>(whole, d == 0 ? 1 : 0) + 1 + d;
  const std::size_t most = (value < 0 ? 1 : 0) + std::max<std::size_t>(whole + 1, 1) + 1 + d;
  if (field.find_first_not_of('*') == std::string::npos) {
    require(most > static_cast<std::size_t>(width), "F field of asterisks for a value that fits", what);
    return;
  }
  const std::size_t begin = field.find_first_not_of(' ');
  require(begin != std::string::npos, "F field of blanks only", what);
  const std::string text = field.substr(begin);
  require(text.size() >= fewest, "F field shorter than the value needs", what);
  std::size_t p = 0;
  const bool negative = text[0] == '-';
  if (negative) ++p;
  const std::size_t point = text.find('.', p);
  require(point != std::string::npos, "F field without a point", what);
  require(text.size() - point - 1 == d, "F field with the wrong number of decimals", what);
  std::string digits;
  for (std::size_t i = p; i < text.size(); ++i) {
    if (i == point) continue;
    require(text[i] >= '0' && text[i] <= '9', "F field with a stray character", what);
    digits.push_back(text[i]);
  }
  const std::string whole_part = text.substr(p, point - p);
  const bool all_zero = digits.find_first_not_of('0') == std::string::npos;
  require(!(negative && all_zero), "F field with a minus sign on a value that prints as zero", what);
  if (!whole_part.empty()) {
    if (whole_part[0] == '0') {
      require(whole_part == "0" && d == 0 && all_zero, "F field with a zero before the point", what);
    }
  } else {
    require(d > 0, "F0 field without its integer position", what);
  }
  const std::size_t first = digits.find_first_not_of('0');
  if (first != std::string::npos) {
    const std::size_t last = digits.find_last_not_of('0');
    require(last - first + 1 <= static_cast<std::size_t>(cap), "F field shows more significant digits than the cap",
            what);
  }
  // Read back in double. The 16-digit rounding of a value near the largest
  // double can lie beyond the double range, so such fields are read and
  // compared scaled down by 10^10 (an exponent appended to the text keeps the
  // reading correctly rounded). The tolerance's 1e-15 of the magnitude
  // covers the roundings of the reading and of the scaling.
  const bool huge = magnitude > 1e300;
  const double scale = huge ? 1e-10 : 1.0;
  const double printed = std::strtod((huge ? text + "e-10" : text).c_str(), nullptr);
  const double tolerance =
      0.5 * std::pow(10.0, -static_cast<double>(decimals)) * scale +
      magnitude * scale * (0.5 * std::pow(10.0, 1 - cap) + 1e-15);
  require(std::fabs(printed - value * scale) <= tolerance * (1 + 1e-9) + 1e-300, "F field far from the value", what);
}

// ---------------------------------------------------------------- the walk alone

// Follows what a walk asks for: a digest of every action, the blanks and
// literal characters written, and, when asked, the records the statement makes.
class Recorder final : public recordio::FormatActions {
 public:
  explicit Recorder(bool build_records) : build_(build_records) {}

  void literal(std::string_view text) override {
    // Pieces of one literal (split at a doubled quote) count as one.
    if (last_ != 'L') mix('L');
    last_ = 'L';
    for (char c : text) mix(static_cast<unsigned char>(c));
    characters_ += text.size();
    if (build_) record_.append(text);
  }
  void skip(int count) override {
    if (count < 1) fuzzing::fault("a blank skip of no blanks", std::to_string(count));
    event('X', count);
    characters_ += static_cast<std::size_t>(count);
    if (build_) record_.append(static_cast<std::size_t>(count), ' ');
  }
  void record_mark() override {
    event('/', 0);
    if (build_) end_record();
  }
  void descriptor(const DataDescriptor& d) { event(d.kind, d.width * 40000 + d.decimals); }
  void field(std::string_view text) {
    if (build_) record_.append(text);
  }
  void finished(FormatWalk::Stop stop) { event('S', static_cast<int>(stop)); }
  void failed(int code) { event('E', code); }

  void end_record() {
    records_.push_back(record_.empty() ? " " : record_);
    record_.clear();
  }

  uint64_t digest() const { return hash_; }
  std::size_t characters() const { return characters_; }
  std::size_t work() const { return characters_ + events_; }
  const std::vector<std::string>& records() const { return records_; }
  const std::string& open_record() const { return record_; }

 private:
  void mix(uint64_t v) { hash_ = (hash_ ^ v) * 0x100000001b3ULL; }
  void event(char kind, int64_t n) {
    ++events_;
    last_ = kind;
    mix(static_cast<unsigned char>(kind));
    mix(static_cast<uint64_t>(n));
  }

  bool build_;
  uint64_t hash_ = 0xcbf29ce484222325ULL;
  char last_ = 0;
  std::size_t characters_ = 0;
  std::size_t events_ = 0;
  std::vector<std::string> records_;
  std::string record_;
};

struct WalkResult {
  uint64_t digest = 0;
  std::optional<int> error;  // a "Data format" code
  FormatWalk::Stop stop = FormatWalk::Stop::OuterEnd;
  std::vector<std::string> records;  // built records, when asked
  std::string open_record;
  std::size_t work = 0;  // actions and characters: what the walk cost
};

bool fits(Item::Kind kind, char descriptor) {
  if (descriptor == 'A') return true;
  if (descriptor == 'I') return kind == Item::Kind::integer;
  return kind == Item::Kind::real || kind == Item::Kind::single;
}

std::string field_for(const Item& item, const DataDescriptor& d) {
  if (d.kind == 'A') {
    switch (item.kind) {
      case Item::Kind::integer:
        return std::string(reinterpret_cast<const char*>(&item.integer), sizeof item.integer);
      case Item::Kind::real:
        return std::string(reinterpret_cast<const char*>(&item.real), sizeof item.real);
      case Item::Kind::single:
        return std::string(reinterpret_cast<const char*>(&item.single), sizeof item.single);
      case Item::Kind::text:
        return item.text;
    }
  }
  if (d.kind == 'I') {
    const std::string f = recordio::integer_field(item.integer, d.width);
    check_integer_field(item.integer, d.width, f);
    return f;
  }
  if (item.kind == Item::Kind::single) {
    const double widened = static_cast<double>(item.single);
    const std::string f = recordio::real_field(widened, d.width, d.decimals, recordio::kSingleDigitCap);
    check_real_field(widened, d.width, d.decimals, recordio::kSingleDigitCap, f);
    return f;
  }
  const std::string f = recordio::real_field(item.real, d.width, d.decimals, recordio::kDoubleDigitCap);
  check_real_field(item.real, d.width, d.decimals, recordio::kDoubleDigitCap, f);
  return f;
}

// Runs the walk over the items as a write statement would. With `statement`
// the walk stops at the first item its descriptor cannot take, and the
// records are built.
WalkResult walk(std::string_view format, bool known_length, const std::vector<Item>& items, bool statement) {
  Recorder recorder(statement);
  WalkResult result;
  try {
    FormatWalk w(format, known_length);
    for (std::size_t i = 0; i < items.size(); ++i) {
      const DataDescriptor d = w.next_for_item(recorder);
      const bool well_formed = (d.kind == 'I' || d.kind == 'F' || d.kind == 'A') &&
                               d.width >= (d.kind == 'A' ? 0 : 1) && d.width <= kLargestNumber && d.decimals >= 0 &&
                               d.decimals <= kLargestNumber && (d.kind == 'F' || d.decimals == 0);
      if (!well_formed) {
        fuzzing::fault("a malformed data descriptor",
                       fuzzing::join({std::string_view(&d.kind, 1), std::to_string(d.width), ".",
                                      std::to_string(d.decimals), " from ", format}));
      }
      recorder.descriptor(d);
      if (statement) {
        if (!fits(items[i].kind, d.kind)) {
          result.error = recordio::kFormatItemMismatch;
          break;
        }
        recorder.field(field_for(items[i], d));
      }
    }
    if (!result.error) {
      result.stop = w.finish(recorder);
      recorder.finished(result.stop);
    }
  } catch (const FormatError& e) {
    require(e.code >= 1200 && e.code <= 1250, "a format error code outside 1200 to 1250", std::to_string(e.code));
    result.error = e.code;
    recorder.failed(e.code);
  }
  require(recorder.characters() <= static_cast<std::size_t>(FormatWalk::kMaxSteps) + 2 * kLargestNumber + format.size(),
          "a walk that writes beyond its step budget", std::string(format));
  result.digest = recorder.digest();
  result.work = recorder.work();
  result.records = recorder.records();
  result.open_record = recorder.open_record();
  return result;
}

// Positions outside quoted literals, where blanks may be added and letters
// change case without changing what the string says.
std::vector<bool> outside_literals(std::string_view s) {
  std::vector<bool> outside(s.size() + 1, true);
  bool in_literal = false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    outside[i] = !in_literal;
    if (s[i] != '\'') continue;
    if (!in_literal) {
      in_literal = true;
    } else if (i + 1 < s.size() && s[i + 1] == '\'') {
      outside[i + 1] = false;
      ++i;
    } else {
      in_literal = false;
    }
  }
  outside[s.size()] = !in_literal;
  return outside;
}

bool ended_by_end_of_text(const WalkResult& r) {
  if (!r.error) return r.stop != FormatWalk::Stop::OuterEnd;
  switch (*r.error) {
    case recordio::kFormatNoOpeningParenthesis:
    case recordio::kFormatMissingWidth:
    case recordio::kFormatMissingDecimals:
    case recordio::kFormatLiteralOpen:
    case recordio::kFormatGroupOpen:
    case recordio::kFormatZeroWidthOrCount:
      return true;
    default:
      return false;
  }
}

void check_walk_alone(std::string_view format, const std::vector<Item>& items, uint8_t variation) {
  const auto context = [&] { return fuzzing::join({"format: ", format}); };
  const WalkResult known = walk(format, true, items, false);

  // Up to a NUL a string of open length reads as one of known length.
  const std::size_t nul = format.find('\0');
  const std::string_view before_nul = format.substr(0, nul);
  {
    const std::string open = std::string(before_nul) + std::string(1, '\0') + "I3)'";
    const WalkResult a = walk(open, false, items, false);
    const WalkResult b = walk(before_nul, true, items, false);
    require(a.digest == b.digest, "a string of open length read differently from the same of known length", context);
  }

  // What follows the closing parenthesis is never read.
  if (nul == std::string_view::npos && !ended_by_end_of_text(known)) {
    const std::string longer = std::string(format) + "'(I7";
    require(walk(longer, true, items, false).digest == known.digest, "the walk read past the end of the string",
            context);
    require(walk(longer, false, items, false).digest == known.digest,
            "the walk of open length read past the closing parenthesis", context);
  }

  // Blanks outside literals and the case of letters say nothing.
  const std::vector<bool> outside = outside_literals(format);
  std::string spaced;
  std::string recased;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (outside[i] && ((i * 7 + variation) % 3 == 0)) spaced.push_back(' ');
    spaced.push_back(format[i]);
    const unsigned char c = static_cast<unsigned char>(format[i]);
    if (outside[i] && c < 128 && std::isalpha(c)) {
      recased.push_back(static_cast<char>(std::isupper(c) ? std::tolower(c) : std::toupper(c)));
    } else {
      recased.push_back(format[i]);
    }
  }
  require(walk(spaced, true, items, false).digest == known.digest, "blanks outside literals changed the walk", [&] {
    return fuzzing::join({context(), "\nwith blanks: ", spaced});
  });
  require(walk(recased, true, items, false).digest == known.digest, "the case of letters changed the walk", [&] {
    return fuzzing::join({context(), "\nrecased: ", recased});
  });
}

// ---------------------------------------------------------------- the statement

std::string_view statement_format;
const std::vector<Item>* statement_items = nullptr;
bool to_disk = false;

void writing_routine() {
  const int unit = to_disk ? recordio::kResultUnit : recordio::kConsoleUnit;
  if (to_disk) recordio::open_result_file(recordio::kResultUnit, std::span<const char>(kDiskName));
  recordio::WriteStatement statement(unit, statement_format);
  for (const Item& item : *statement_items) {
    switch (item.kind) {
      case Item::Kind::integer:
        statement.item(item.integer);
        break;
      case Item::Kind::real:
        statement.item(item.real);
        break;
      case Item::Kind::single:
        statement.item(item.single);
        break;
      case Item::Kind::text:
        statement.item(std::string_view(item.text));
        break;
    }
  }
  statement.end();
  recordio::stop();
}

// The screen the records make on the console at program start.
std::string on_screen(const std::vector<std::string>& records, const std::string& open_record) {
  std::string screen;
  bool first = true;
  auto show = [&](const std::string& record) {
    const char control = record[0];
    switch (control) {
      case '+':
        screen += "\r";
        break;
      case '0':
        screen += "\r\n\n";
        break;
      case '1':
        screen += std::string("\r\n\f\b \r", 6);
        break;
      case ' ':
        if (!first) screen += "\r\n";
        break;
      default:
        screen += "\r\n";
        break;
    }
    screen.append(record, 1);
    first = false;
  };
  for (const std::string& r : records) show(r);
  if (!open_record.empty()) show(open_record);
  return screen;
}

std::string on_disk(const std::vector<std::string>& records) {
  std::string file;
  for (const std::string& r : records) file += r + "\r\n";
  return file;
}

bool is_prefix(std::string_view part, std::string_view whole) { return whole.substr(0, part.size()) == part; }

void check_statement(std::string_view format, const std::vector<Item>& items, WalkResult predicted,
                     const std::string& context) {
  statement_format = format;
  statement_items = &items;
  const fuzzing::RunOutcome outcome = fuzzing::run_in_process("", "", writing_routine);
  const fuzzing::Ending ending = fuzzing::check_run_ending(outcome, 1);
  const auto detail = [&] { return fuzzing::join({context, "\nscreen: ", outcome.screen}); };

  std::optional<fuzzing::FileLeft> file;
  for (fuzzing::FileLeft& f : fuzzing::result_files()) {
    require(to_disk && f.name == kDiskName, "a write statement left an unexpected file", f.name);
    fuzzing::check_closed_disk_file(f);
    file = std::move(f);
  }
  require(file.has_value() == to_disk, "the result file is missing", detail);

  if (!predicted.error) {
    require(ending.stopped, "a statement the walk takes ended with a report", detail);
    require(ending.line_ends_after == 0, "a line end after the stop line", detail);
    if (to_disk) {
      std::string want = on_disk(predicted.records);
      if (predicted.stop != FormatWalk::Stop::NoRecordEnd) {
        want += (predicted.open_record.empty() ? std::string(" ") : predicted.open_record) + "\r\n";
      } else if (!predicted.open_record.empty()) {
        want += predicted.open_record + "\r\n";
      }
      want += "\x1a";
      require(file->contents == want, "the result file does not hold the statement's records",
              [&] { return detail() + "\nfile: " + file->contents + "\nwant: " + want; });
      require(outcome.screen == "\r\nStop - Program terminated.\r\n", "the screen shows more than the stop line",
              detail);
    } else {
      std::vector<std::string> records = predicted.records;
      if (predicted.stop != FormatWalk::Stop::NoRecordEnd) {
        records.push_back(predicted.open_record.empty() ? " " : predicted.open_record);
        predicted.open_record.clear();
      }
      const std::string want = on_screen(records, predicted.open_record) + "\r\nStop - Program terminated.\r\n";
      require(outcome.screen == want, "the screen does not show the statement's records",
              [&] { return detail() + "\nwant: " + want; });
    }
    return;
  }

  require(!ending.stopped, "a statement the walk refuses ran to the stop line",
          [&] { return detail() + "\npredicted code " + std::to_string(*predicted.error); });
  const std::string name = to_disk ? std::string(kDiskName) : std::string("USER");
  require(ending.report.message == "Data format error in file " + name,
          "a format failure reported with the wrong message", detail);
  require(ending.report.code == *predicted.error, "a format failure reported with another code than the walk's",
          [&] { return detail() + "\npredicted code " + std::to_string(*predicted.error); });
  const std::string_view before_report = std::string_view(outcome.screen).substr(0, ending.start);
  if (to_disk) {
    const std::string complete = on_disk(predicted.records);
    const std::string& c = file->contents;
    require(is_prefix(complete, c), "the result file lost records written before the failure",
            [&] { return detail() + "\nfile: " + c; });
    std::string_view rest = std::string_view(c).substr(complete.size());
    rest.remove_suffix(1);  // the end-of-file byte
    if (!rest.empty()) {
      require(rest.size() >= 2 && rest.substr(rest.size() - 2) == "\r\n" &&
                  is_prefix(rest.substr(0, rest.size() - 2), predicted.open_record),
              "the result file holds more than the records before the failure",
              [&] { return detail() + "\nfile: " + c; });
    }
    require(before_report.empty(), "a statement to the result file wrote on the screen", detail);
  } else {
    const std::string complete = on_screen(predicted.records, "");
    const std::string whole = on_screen(predicted.records, predicted.open_record);
    require(is_prefix(complete, before_report) && is_prefix(before_report, whole),
            "the screen before the report is not the records before the failure",
            [&] { return detail() + "\nwant a prefix of: " + whole; });
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::prepare_environment();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > 4096) return 0;
  ByteSource in(data, size);
  const uint8_t flags = in.byte();
  const std::string format = in.bytes(in.byte());
  const std::vector<Item> items = read_items(in);
  to_disk = (flags & 1) != 0;

  // The walk must not read a byte past its string: give it one of its own.
  const std::unique_ptr<char[]> exact(new char[format.size()]);
  std::memcpy(exact.get(), format.data(), format.size());
  const std::string_view view(exact.get(), format.size());

  const auto started = std::chrono::steady_clock::now();
  WalkResult predicted = walk(view, true, items, true);
  // A string that runs into the step budget (groups that loop millions of
  // times, with or without output) costs a second or more per walk under the
  // sanitizers: it gets the statement, but not the walks that compare ways of
  // writing the same string.
  const bool light = predicted.work <= kLightWalk && std::chrono::steady_clock::now() - started < kLightWalkTime;
  if (light) check_walk_alone(view, items, flags);
  check_statement(view, items, std::move(predicted), "format: " + format + "\nitems: " + std::to_string(items.size()));
  return 0;
}
