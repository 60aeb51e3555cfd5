// The pieces of a several-matrix call that the end-to-end runs take as
// given: the names of the outputs in a folder.
#include "batch/batch_run.h"

#include <gtest/gtest.h>

namespace batch {
namespace {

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
