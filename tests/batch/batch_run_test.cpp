// The pieces of a several-matrix call that the end-to-end runs take as
// given: the FILE column and the names of the outputs in a folder.
#include "batch/batch_run.h"

#include <gtest/gtest.h>

namespace batch {
namespace {

TEST(FileColumn, PrefixesEveryRowAndTheHeaderOnlyWhenAsked) {
  const std::string csv = "L,T\n1,3\n2,1\n";
  EXPECT_EQ(csv_with_file_column(csv, "data/m.csv", true), "FILE,L,T\ndata/m.csv,1,3\ndata/m.csv,2,1\n");
  EXPECT_EQ(csv_with_file_column(csv, "-", false), "-,1,3\n-,2,1\n");
  EXPECT_EQ(csv_with_file_column(csv, "a, b.csv", false), "\"a, b.csv\",1,3\n\"a, b.csv\",2,1\n");
  EXPECT_EQ(csv_with_file_column("L,T\n", "m.csv", true), "FILE,L,T\n");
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
