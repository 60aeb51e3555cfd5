// The column FILE before every row of a table, whatever pieces the table
// arrives in.
#include "formats/file_column_stream.h"

#include <gtest/gtest.h>

#include <string>

namespace formats {
namespace {

struct Collected : OutputStream {
  std::string bytes;
  void write(std::string_view more) override { bytes.append(more); }
};

// `text` through the stream in pieces of `piece` bytes, as a result arrives.
std::string through(std::string_view text, std::size_t piece, std::string_view file, bool with_header) {
  Collected out;
  FileColumnStream stream(out, file, with_header);
  for (std::size_t at = 0; at < text.size(); at += piece) stream.write(text.substr(at, piece));
  return out.bytes;
}

TEST(FileColumn, PrefixesEveryRowAndTheHeaderOnlyWhenAsked) {
  const std::string csv = "L,T\n1,3\n2,1\n";
  for (std::size_t piece : {1, 2, 5, 100}) {
    SCOPED_TRACE(piece);
    EXPECT_EQ(through(csv, piece, "data/m.csv", true), "FILE,L,T\ndata/m.csv,1,3\ndata/m.csv,2,1\n");
    EXPECT_EQ(through(csv, piece, "-", false), "-,1,3\n-,2,1\n");
    EXPECT_EQ(through(csv, piece, "a, b.csv", false), "\"a, b.csv\",1,3\n\"a, b.csv\",2,1\n");
    EXPECT_EQ(through("L,T\n", piece, "m.csv", true), "FILE,L,T\n");
    // Names that begin like a spreadsheet formula are written as they are.
    EXPECT_EQ(through("L\n1\n", piece, "=1+1.csv", false), "=1+1.csv,1\n");
  }
}

}  // namespace
}  // namespace formats
