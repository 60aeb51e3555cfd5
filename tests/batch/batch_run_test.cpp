// The pieces of a several-matrix call that the end-to-end runs take as
// given: the documents of a JSON array and the names of the outputs in a folder.
#include "batch/batch_run.h"

#include <gtest/gtest.h>

namespace batch {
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

TEST(OpenEnded, DropsTheClosingLineEndsOnly) {
  for (std::size_t piece : {1, 3, 100}) {
    SCOPED_TRACE(piece);
    EXPECT_EQ(through<OpenEndedStream>("{\n  \"a\": 1\n}\n", piece), "{\n  \"a\": 1\n}");
    EXPECT_EQ(through<OpenEndedStream>("{\n\n\n}\n\n", piece), "{\n\n\n}");
  }
}

TEST(PerMatrixName, TheBaseNameWithTheFormatsExtension) {
  EXPECT_EQ(per_matrix_name("data/meadow.csv", ".json"), "meadow.json");
  EXPECT_EQ(per_matrix_name("meadow", ".txt"), "meadow.txt");
  EXPECT_EQ(per_matrix_name("../x/site.2024.tsv", ".svg"), "site.2024.svg");
  EXPECT_EQ(per_matrix_name("-", ".csv"), "stdin.csv");
  EXPECT_EQ(per_matrix_name(".hidden", ".csv"), ".hidden.csv");
}

TEST(PerMatrixOutputs, SeveralMatricesOrAFolder) {
  EXPECT_FALSE(per_matrix_outputs({"m.csv"}, ""));
  EXPECT_TRUE(per_matrix_outputs({"m.csv"}, "out"));
  EXPECT_TRUE(per_matrix_outputs({"a.csv", "b.csv"}, ""));
}

}  // namespace
}  // namespace batch
