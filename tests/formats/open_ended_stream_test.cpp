// A JSON document's closing line ends held back, whatever pieces it
// arrives in, so that documents join into an array.
#include "formats/open_ended_stream.h"

#include <gtest/gtest.h>

#include <string>

namespace formats {
namespace {

struct Collected : OutputStream {
  std::string bytes;
  void write(std::string_view more) override { bytes.append(more); }
};

std::string through(std::string_view text, std::size_t piece) {
  Collected out;
  OpenEndedStream stream(out);
  for (std::size_t at = 0; at < text.size(); at += piece) stream.write(text.substr(at, piece));
  return out.bytes;
}

TEST(OpenEnded, DropsTheClosingLineEndsOnly) {
  for (std::size_t piece : {1, 3, 100}) {
    SCOPED_TRACE(piece);
    EXPECT_EQ(through("{\n  \"a\": 1\n}\n", piece), "{\n  \"a\": 1\n}");
    EXPECT_EQ(through("{\n\n\n}\n\n", piece), "{\n\n\n}");
  }
}

}  // namespace
}  // namespace formats
