// The several-matrix documents as the end-to-end runs take them as given:
// the FILE column of the CSV tables and the JSON documents joined in an
// array, whatever the pieces the results arrive in.
#include "formats/combined_output.h"

#include <gtest/gtest.h>

#include <string>

namespace formats {
namespace {

// The bytes an OutputStream receives.
struct Collected : OutputStream {
  std::string bytes;
  void write(std::string_view more) override { bytes.append(more); }
};

// `text` through `stream` in pieces of `piece` bytes, as a result arrives.
template <typename Stream, typename... Args>
std::string through(std::string_view text, std::size_t piece, Args&&... args) {
  Collected out;
  Stream stream(out, std::forward<Args>(args)...);
  for (std::size_t at = 0; at < text.size(); at += piece) stream.write(text.substr(at, piece));
  return out.bytes;
}

TEST(FileColumn, PrefixesEveryRowAndTheHeaderOnlyWhenAsked) {
  const std::string csv = "L,T\n1,3\n2,1\n";
  for (std::size_t piece : {1, 2, 5, 100}) {
    SCOPED_TRACE(piece);
    EXPECT_EQ(through<FileColumnStream>(csv, piece, "data/m.csv", true),
              "FILE,L,T\ndata/m.csv,1,3\ndata/m.csv,2,1\n");
    EXPECT_EQ(through<FileColumnStream>(csv, piece, "-", false), "-,1,3\n-,2,1\n");
    EXPECT_EQ(through<FileColumnStream>(csv, piece, "a, b.csv", false), "\"a, b.csv\",1,3\n\"a, b.csv\",2,1\n");
    EXPECT_EQ(through<FileColumnStream>("L,T\n", piece, "m.csv", true), "FILE,L,T\n");
  }
}

TEST(OpenEnded, DropsTheClosingLineEndsOnly) {
  for (std::size_t piece : {1, 3, 100}) {
    SCOPED_TRACE(piece);
    EXPECT_EQ(through<OpenEndedStream>("{\n  \"a\": 1\n}\n", piece), "{\n  \"a\": 1\n}");
    EXPECT_EQ(through<OpenEndedStream>("{\n\n\n}\n\n", piece), "{\n\n\n}");
  }
}

}  // namespace
}  // namespace formats
