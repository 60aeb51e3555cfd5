// Fuzz target: typed lines through the record reader.
//
// The first byte chooses the read statement (one of the programs' own: "(I2)",
// "(I6)", "(F5.3)", a matrix row "(13(I1,1X))", a file name "(A)" into 64 or
// 80 characters) and how many times it is run; the rest is what the keyboard
// sends. A tiny main routine runs the reads and stops. The run must end with
// the stop line, or with exactly one input error report from the console
// ("USER"): 1274 for integers, 1236 for reals, 1298 for the end of input. The
// values read, and whether the run fails at all, are compared with an
// independent model of the rules for typed lines and fields, wherever those
// rules settle the reading.
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "recordio/program_end.h"
#include "recordio/records.h"

namespace {

using fuzzing::FieldReading;
using fuzzing::require;

enum class Statement { i2, i6, f53, matrix_row, name64, name80 };
constexpr int kStatementKinds = 6;
constexpr int kRowEntries = 13;
constexpr int kMaxStatements = 3;

// What one read statement delivered: integers, a real or a text.
struct Delivered {
  std::array<int32_t, kRowEntries> integers{};
  float real = 0;
  std::string text;
};

Statement chosen;
int statements = 1;
std::vector<Delivered> delivered;

void reading_routine() {
  for (int n = 0; n < statements; ++n) {
    Delivered d;
    switch (chosen) {
      case Statement::i2:
        recordio::read(recordio::kConsoleUnit, "(I2)", d.integers[0]);
        break;
      case Statement::i6:
        recordio::read(recordio::kConsoleUnit, "(I6)", d.integers[0]);
        break;
      case Statement::f53:
        recordio::read(recordio::kConsoleUnit, "(F5.3)", d.real);
        break;
      case Statement::matrix_row: {
        recordio::ReadStatement row(recordio::kConsoleUnit, "(13(I1,1X))");
        for (int32_t& entry : d.integers) row.item(entry);
        row.end();
        break;
      }
      case Statement::name64: {
        std::array<char, 64> name;
        recordio::read(recordio::kConsoleUnit, "(A)", name);
        d.text.assign(name.data(), name.size());
        break;
      }
      case Statement::name80: {
        std::array<char, 80> name;
        recordio::read(recordio::kConsoleUnit, "(A)", name);
        d.text.assign(name.data(), name.size());
        break;
      }
    }
    delivered.push_back(std::move(d));
  }
  recordio::stop();
}

int field_error_code(Statement s) {
  switch (s) {
    case Statement::f53:
      return 1236;
    case Statement::name64:
    case Statement::name80:
      return 0;  // text fields never fail
    default:
      return 1274;
  }
}

// What the model expects of the whole run.
struct Expected {
  bool settled = true;  // false once a reading is left open by the rules
  std::vector<Delivered> values;
  int error_code = 0;  // 0: the run stops normally
  std::string echo;    // the screen before the stop line or the report
};

bool read_field(FieldReading r, Expected& e, int code, int32_t* integer, float* real) {
  if (r.kind == FieldReading::Kind::open) {
    e.settled = false;
    return false;
  }
  if (r.kind == FieldReading::Kind::error) {
    e.error_code = code;
    return false;
  }
  if (integer != nullptr) *integer = r.integer;
  if (real != nullptr) *real = r.real;
  return true;
}

Expected read_all(fuzzing::KeyboardModel& keyboard) {
  Expected e;
  for (int n = 0; n < statements; ++n) {
    std::optional<fuzzing::RecordCursor> record = keyboard.read_statement();
    if (!record) {
      e.error_code = 1298;
      return e;
    }
    Delivered d;
    const int code = field_error_code(chosen);
    switch (chosen) {
      case Statement::i2:
        if (!read_field(record->integer_field(2), e, code, &d.integers[0], nullptr)) return e;
        break;
      case Statement::i6:
        if (!read_field(record->integer_field(6), e, code, &d.integers[0], nullptr)) return e;
        break;
      case Statement::f53:
        if (!read_field(record->real_field(5, 3), e, code, nullptr, &d.real)) return e;
        break;
      case Statement::matrix_row:
        for (int k = 0; k < kRowEntries; ++k) {
          if (k > 0) record->skip(1);
          if (!read_field(record->integer_field(1), e, code, &d.integers[k], nullptr)) return e;
        }
        break;
      case Statement::name64:
        d.text = record->text_field(64);
        break;
      case Statement::name80:
        d.text = record->text_field(80);
        break;
    }
    e.values.push_back(std::move(d));
  }
  return e;
}

Expected model(std::string_view typed) {
  fuzzing::KeyboardModel keyboard(typed);
  Expected e = read_all(keyboard);
  e.echo = keyboard.echo();
  return e;
}

std::string describe(const Delivered& d) {
  std::string out;
  switch (chosen) {
    case Statement::f53: {
      char b[64];
      std::snprintf(b, sizeof b, "%.9g", static_cast<double>(d.real));
      return b;
    }
    case Statement::name64:
    case Statement::name80:
      return "'" + d.text + "'";
    default:
      for (int32_t v : d.integers) out += std::to_string(v) + " ";
      return out;
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::prepare_environment();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 2048) return 0;
  chosen = static_cast<Statement>(data[0] % kStatementKinds);
  statements = 1 + (data[0] / kStatementKinds) % kMaxStatements;
  const std::string_view typed(reinterpret_cast<const char*>(data + 1), size - 1);
  delivered.clear();

  const fuzzing::RunOutcome outcome = fuzzing::run_in_process(typed, "", reading_routine);
  const fuzzing::Ending ending = fuzzing::check_run_ending(outcome, 0);
  fuzzing::check_single_report(outcome, ending, typed);
  const auto context = [&] {
    return fuzzing::join({"statement ", std::to_string(static_cast<int>(chosen)), " x", std::to_string(statements),
                          ", typed: ", typed, "\nscreen: ", outcome.screen});
  };

  if (!ending.stopped) {
    const fuzzing::Report& r = ending.report;
    if (r.code == 1298) {
      require(r.message == "Operation error in file USER", "end of input reported with the wrong message", context);
    } else {
      require(r.code == field_error_code(chosen), "a read failed with a code that does not fit its field", context);
      require(r.message == "Data format error in file USER", "field error reported with the wrong message", context);
    }
  }
  require(fuzzing::result_files().empty(), "a read statement left a file behind", context);

  const Expected expected = model(typed);
  const std::size_t compared = std::min(expected.values.size(), delivered.size());
  for (std::size_t n = 0; n < compared; ++n) {
    const Delivered& want = expected.values[n];
    const Delivered& got = delivered[n];
    bool same = true;
    switch (chosen) {
      case Statement::f53:
        same = std::memcmp(&want.real, &got.real, sizeof(float)) == 0 || want.real == got.real;
        break;
      case Statement::name64:
      case Statement::name80:
        same = want.text == got.text;
        break;
      default:
        same = want.integers == got.integers;
        break;
    }
    require(same, "a field read differently from the rules", [&] {
      return context() + "\nstatement " + std::to_string(n + 1) + ": read " + describe(got) + ", rules give " +
             describe(want);
    });
  }
  if (expected.settled) {
    require(delivered.size() == expected.values.size(),
            "the run read a different number of statements than the rules allow", [&] {
              return context() + "\nread " + std::to_string(delivered.size()) + ", rules give " +
                     std::to_string(expected.values.size());
            });
    require(outcome.screen.substr(0, ending.start) == expected.echo,
            "the screen does not show the typed lines as the keyboard echoes them",
            [&] { return context() + "\nexpected echo: " + expected.echo; });
    if (expected.error_code == 0) {
      require(ending.stopped, "a run failed where the rules read every field", context);
    } else {
      require(!ending.stopped && ending.report.code == expected.error_code, "a run did not fail as the rules say",
              [&] { return context() + "\nrules give code " + std::to_string(expected.error_code); });
    }
  }
  return 0;
}
