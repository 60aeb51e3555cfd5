// The streaming JSON writer: the layout of a document indented by two blanks
// (as the JSON library lays one out), numbers of any length as numbers,
// strings and reals that read back as they were, and misuse refused.
#include "formats/json_writer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <limits>
#include <stdexcept>
#include <string>

namespace formats {
namespace {

// A writer together with what it has put out so far. The callback holds the address of this
// object, so a copy's writer would still append to the first one.
struct Written {
  std::string text;
  // Counts the calls of the callback, to tell streaming from one write at the end.
  int pieces = 0;
  JsonWriter json{[this](std::string_view bytes) {
    text += bytes;
    ++pieces;
  }};
};

// Writes one document through the streaming writer and through nlohmann::json, then compares the
// text byte for byte.
TEST(JsonWriter, LaysOutAsTheLibraryDoes) {
  Written w;
  w.json.begin_object();
  w.json.key("name").value("Poa \"pratensis\"\n\x01");
  w.json.key("n").value(int64_t{-3});
  w.json.key("big").value(std::numeric_limits<uint64_t>::max());
  w.json.key("reals").begin_array().value(0.1).value(1.0).value(1e-5).value(2.5e20).value(-0.0).end_array();
  w.json.key("flags").begin_array().value(true).value(false).null().end_array();
  w.json.key("empty_array").begin_array().end_array();
  w.json.key("empty_object").begin_object().end_object();
  w.json.key("nested").begin_array().begin_array().value(int32_t{1}).end_array().begin_object().end_object().end_array();
  // The byte FF is not valid UTF-8. The literal is split because b would otherwise be read as a
  // further hex digit.
  w.json.key("stray").value("a\xFF" "b");
  w.json.end_object();
  w.json.finish();
  // The ordered variant keeps keys as inserted; the plain json type sorts them, and the texts
  // would differ.
  const nlohmann::ordered_json same = {
      {"name", "Poa \"pratensis\"\n\x01"},
      {"n", -3},
      {"big", std::numeric_limits<uint64_t>::max()},
      {"reals", {0.1, 1.0, 1e-5, 2.5e20, -0.0}},
      {"flags", {true, false, nullptr}},
      {"empty_array", nlohmann::json::array()},
      {"empty_object", nlohmann::json::object()},
      {"nested", {nlohmann::json::array({1}), nlohmann::json::object()}},
      {"stray", "a\xFF" "b"},
  };
  // The replace handler puts U+FFFD for the stray byte, where the default handler would throw. The
  // final line end comes from the writer and not from dump.
  EXPECT_EQ(w.text, same.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n");
  EXPECT_GT(w.pieces, 20) << "written as it is made, not held";
}

TEST(JsonWriter, WritesCountsOfAnyLengthAsNumbers) {
  Written w;
  core::ExactCount huge = 1;
  // 2^255 has 77 digits, far beyond any built-in integer, and must come out with every digit.
  huge <<= 255;
  w.json.begin_array().value(huge).number_text("-12.5e+300").number_text("0").end_array();
  w.json.finish();
  EXPECT_EQ(w.text,
            "[\n  57896044618658097711785492504343953926634992332820282019728792003956564819968,\n  -12.5e+300,\n"
            "  0\n]\n");
  const auto back = nlohmann::json::parse(w.text);
  // The library reads an integer too large for 64 bits as a double, so the type shows that no
  // quotes were written.
  EXPECT_TRUE(back[0].is_number_float()) << "a number, not a string";
}

// The accepted strings follow the JSON grammar: no leading zero or plus sign, and digits on both
// sides of a point and after an exponent. The good cases go through is_number alone, the bad ones
// also through number_text.
TEST(JsonWriter, TakesOnlyJsonNumbersAsText) {
  for (const char* good : {"0", "-0", "7", "123456789012345678901234567890", "1.5", "1e5", "1E-5", "-0.25e+3"}) {
    EXPECT_TRUE(JsonWriter::is_number(good)) << good;
  }
  for (const char* bad : {"", "-", "01", "1.", ".5", "1e", "+1", "1 ", "0x10", "null", "42}", "1e+", "--1", "NaN"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(JsonWriter::is_number(bad));
    // A fresh writer each time, with an array open so that a value is allowed and only the text
    // can be the reason for the refusal.
    Written w;
    w.json.begin_array();
    EXPECT_THROW(w.json.number_text(bad), std::invalid_argument);
  }
}

TEST(JsonWriter, StringsNeverBecomeNumbersOrStructure) {
  // Text that once passed for a tag of an exact count, or for JSON itself.
  for (const char* text : {"\x01" "exact-count:42", "\x01" "exact-count:null", "\x01" "exact-count:}", "]}", "\"x"}) {
    Written w;
    w.json.begin_object().key("source").value(text).end_object();
    w.json.finish();
    // Parsing the output back proves that quotes and control characters were escaped: an unescaped
    // one would break the document or alter the string.
    const auto back = nlohmann::json::parse(w.text);
    ASSERT_TRUE(back["source"].is_string()) << w.text;
    EXPECT_EQ(back["source"].get<std::string>(), text);
  }
}

// JSON has no form for infinity or NaN, so both become null and the array keeps its length.
TEST(JsonWriter, NonFiniteRealsAreNull) {
  Written w;
  w.json.begin_array().value(std::numeric_limits<double>::infinity()).value(std::nan("")).end_array();
  w.json.finish();
  EXPECT_EQ(w.text, "[\n  null,\n  null\n]\n");
}

TEST(JsonWriter, RefusesMisuse) {
  {
    Written w;
    w.json.begin_object();
    EXPECT_THROW(w.json.value(int64_t{1}), std::logic_error) << "a value without its key";
    EXPECT_THROW(w.json.end_array(), std::logic_error) << "the wrong end";
    // This key is accepted only if the two refused calls above left the writer's state as it was.
    w.json.key("k");
    EXPECT_THROW(w.json.key("again"), std::logic_error) << "two keys in a row";
    EXPECT_THROW(w.json.end_object(), std::logic_error) << "a key without its value";
  }
  {
    Written w;
    w.json.begin_array();
    EXPECT_THROW(w.json.key("k"), std::logic_error) << "a key in an array";
    EXPECT_THROW(w.json.finish(), std::logic_error) << "an open array";
    // Closing the array still works after the refused key and finish, and completes the one top
    // value, so what follows has no place to go.
    w.json.end_array();
    EXPECT_THROW(w.json.value(true), std::logic_error) << "a second top value";
    EXPECT_THROW(w.json.end_array(), std::logic_error) << "nothing open";
  }
}

}  // namespace
}  // namespace formats
