// The CSV and JSON documents where the end-to-end runs cannot reach: names
// that need quoting, and a listing of paths cut short by --max-paths (no
// matrix the analyses take today has more paths than the smallest limit).
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "formats/csv_tables.h"
#include "formats/json_document.h"
#include "formats/matrix_reader.h"
#include "core/path_analysis.h"

namespace formats {
namespace {

TEST(CsvField, QuotesOnlyWhatReadCsvWouldSplitOrTrim) {
  EXPECT_EQ(csv_field("Poa pratensis"), "Poa pratensis");
  EXPECT_EQ(csv_field("Poa > Carex"), "Poa > Carex");
  EXPECT_EQ(csv_field("Trifolium, repens"), "\"Trifolium, repens\"");
  EXPECT_EQ(csv_field("say \"daisy\""), "\"say \"\"daisy\"\"\"");
  EXPECT_EQ(csv_field(" leading"), "\" leading\"");
  // Control characters and stray bytes never reach the file raw.
  EXPECT_EQ(csv_field("two\nlines"), "two\\x0Alines");
  EXPECT_EQ(csv_field("bad \xff, byte"), "\"bad \xEF\xBF\xBD, byte\"");
}

TEST(CsvNumber, KeepsSeventeenSignificantDigits) {
  EXPECT_EQ(csv_number(0.1), "0.10000000000000001");
  EXPECT_EQ(csv_number(78), "78");
  EXPECT_EQ(csv_number(6.8171208471552296e-38), "6.8171208471552296e-38");
  EXPECT_EQ(csv_number(static_cast<double>(0.51f)), "0.50999999046325684");
}

// Three species a > b > c with the last path of the search left unlisted.
struct CutListing {
  MatrixInput matrix = read_matrix("\"\",\"a\",\"b, c\",\"c\"\n\"a\",0,1,1\n\"b, c\",0,0,1\n\"c\",0,0,0\n");
  core::PathAnalysis analysis;
  CutListing() {
    analysis.species = 3;
    analysis.iterations = 10;
    analysis.paths = {{1, 2}, {1, 2, 3}};
    analysis.paths_found = 4;
    analysis.listing_complete = false;
  }
};

TEST(CutListing, CsvSaysOnEveryRowThatTheListingStopped) {
  CutListing cut;
  EXPECT_EQ(kadris_paths_csv(cut.analysis, cut.matrix.names),
            "PATH,LENGTH,SPECIES,LISTING_COMPLETE\n"
            "1,1,\"a > b, c\",FALSE\n"
            "2,2,\"a > b, c > c\",FALSE\n");
  cut.analysis.listing_complete = true;
  EXPECT_NE(kadris_paths_csv(cut.analysis, cut.matrix.names).find("\n1,1,\"a > b, c\",TRUE\n"), std::string::npos);
}

TEST(CutListing, JsonSaysHowManyWereFoundAndListed) {
  CutListing cut;
  const auto document = nlohmann::json::parse(kadris_json(cut.analysis, cut.matrix, "m.csv", 2));
  EXPECT_EQ(document["listing_complete"], false);
  EXPECT_EQ(document["paths_found"], 4);
  EXPECT_EQ(document["paths_listed"], 2);
  EXPECT_EQ(document["max_paths"], 2);
  EXPECT_EQ(document["paths"][1]["SPECIES"], (std::vector<std::string>{"a", "b, c", "c"}));
}

// Two path lengths whose P_VALUE ties: the groups row takes the shorter.
TEST(KadrisTables, TheSummaryAndGroupsRowsSayWhatWasRead) {
  MatrixInput matrix = read_matrix("0 1 1\n0 0 1\n1 0 0\n");
  core::PathAnalysis analysis;
  analysis.species = 3;
  analysis.fill = 0.5;
  analysis.iterations = 4;
  analysis.sampling = core::Sampling::classic_cells(-1);
  analysis.lengths.resize(2);
  analysis.lengths[0].length = 1;
  analysis.lengths[0].p_value = 0.25;
  analysis.lengths[1].length = 2;
  analysis.lengths[1].p_value = 0.25;
  EXPECT_EQ(kadris_groups_csv(analysis, matrix),
            "N,FORM,CONTESTS,TIED_PAIRS,UNKNOWN_PAIRS,FILL,MIN_P_VALUE,MIN_P_VALUE_L,P_GLOBAL,ITERATIONS,SEED,"
            "GENERATOR,NULL\n"
            "3,matrix,4,1,0,0.5,0.25,1,1,4,-1,classic,cells\n");
  analysis.lengths[1].p_value = 0.125;
  matrix.form = InputForm::edges;
  EXPECT_EQ(kadris_groups_csv(analysis, matrix).substr(kadris_groups_csv(analysis, matrix).find('\n') + 1),
            "3,edges,4,1,0,0.5,0.125,2,1,4,-1,classic,cells\n");
  const std::string summary = kadris_summary_csv(analysis, matrix);
  EXPECT_EQ(summary.substr(0, summary.find('\n')),
            "L,T,THETA,M,MEAN,EXACT_MEAN,P_AT_LEAST_M,N_AT_LEAST_M,P_VALUE,P_GLOBAL,N,FILL,FORM,CONTESTS,TIED_PAIRS,"
            "UNKNOWN_PAIRS,ITERATIONS,SEED,GENERATOR,NULL");
  EXPECT_NE(summary.find(",3,0.5,edges,4,1,0,4,-1,classic,cells\n"), std::string::npos);
}

}  // namespace
}  // namespace formats
