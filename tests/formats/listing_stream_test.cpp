// The listings written as the search finds the paths are byte for byte the
// documents laid out whole from an analysis that holds the same paths: the
// whole listing, one cut short, and none.
#include "formats/listing_stream.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <string>

#include "formats/csv_tables.h"
#include "formats/json_document.h"
#include "formats/matrix_reader.h"
#include "core/path_analysis.h"
#include "kadris/result_report.h"

namespace formats {
namespace {

class CollectedOutput : public OutputStream {
 public:
  void write(std::string_view bytes) override {
    text += bytes;
    ++writes;
  }
  std::string text;
  int writes = 0;
};

// Six named species: a > b > c > d on top of a few other contests.
const char* const kMatrix =
    "\"\",\"a\",\"b, c\",\"c\",\"d\",\"e\",\"f\"\n"
    "\"a\",0,1,1,1,0,1\n"
    "\"b, c\",0,0,1,1,1,0\n"
    "\"c\",0,0,0,1,0,1\n"
    "\"d\",0,0,0,0,1,1\n"
    "\"e\",1,0,1,0,0,0\n"
    "\"f\",0,1,0,0,1,0\n";

// Species i beats every species after it: 2^n - n - 1 paths.
MatrixInput complete_hierarchy(int n) {
  std::string rows;
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) rows += j > i ? "1 " : "0 ";
    rows += "\n";
  }
  return read_matrix(rows);
}

struct Listings : ::testing::Test {
  MatrixInput matrix = read_matrix(kMatrix);
  core::PathAnalysis whole = core::analyse_paths(matrix.table, 50, 7, {});
  core::PathAnalysis counted = core::analyse_paths(matrix.table, 50, 7, {}, 0);

  // The analysis as the command holds it, and the one that holds the paths listed.
  core::PathAnalysis held(std::size_t most) const {
    core::PathAnalysis cut = whole;
    if (cut.paths.size() > most) cut.paths.resize(most);
    cut.listing_complete = cut.paths.size() == whole.paths.size();
    return cut;
  }
  Listing listing(std::size_t most) { return Listing{&matrix.table, most, nullptr}; }
  core::PathAnalysis streamed(std::size_t most) {
    core::PathAnalysis analysis = counted;
    analysis.listing_complete = listing(most).complete(analysis.paths_found);
    return analysis;
  }
};

TEST_F(Listings, TheStreamedDocumentsAreTheWholeOnes) {
  ASSERT_GT(whole.paths.size(), 3u);
  EXPECT_TRUE(counted.paths.empty());
  for (const std::size_t most : {SIZE_MAX, whole.paths.size(), std::size_t{2}, std::size_t{0}}) {
    SCOPED_TRACE(most);
    const core::PathAnalysis expected = held(most);
    const core::PathAnalysis analysis = streamed(most);
    EXPECT_EQ(analysis.listing_complete, expected.listing_complete);
    CollectedOutput text, csv, json;
    write_result_text(text, analysis, listing(most));
    EXPECT_EQ(text.text, kadris::result_file_text(expected));
    write_paths_csv(csv, analysis, matrix.names, listing(most));
    EXPECT_EQ(csv.text, kadris_paths_csv(expected, matrix.names));
    write_kadris_json(json, analysis, matrix, "m.csv", listing(most));
    EXPECT_EQ(json.text, kadris_json(expected, matrix, "m.csv", most));
    const auto document = nlohmann::json::parse(json.text);
    EXPECT_EQ(document["paths"].size(), expected.paths.size());
    EXPECT_EQ(document["paths_listed"], expected.paths.size());
  }
}

TEST_F(Listings, ALongListingGoesOutInPieces) {
  const MatrixInput hierarchy = complete_hierarchy(16);
  const core::PathAnalysis analysis = core::analyse_paths(hierarchy.table, 1, 7, {}, 0);
  EXPECT_EQ(analysis.paths_found, 65519);
  CollectedOutput text;
  write_result_text(text, analysis, Listing{&hierarchy.table, SIZE_MAX, nullptr});
  EXPECT_GT(text.writes, 10);
}

TEST_F(Listings, AnInterruptStopsTheListing) {
  const std::atomic<bool> interrupted{true};
  CollectedOutput csv;
  // The flag is looked at every few thousand paths: six species have fewer,
  // so a hierarchy of 16 is listed instead.
  const MatrixInput hierarchy = complete_hierarchy(16);
  const core::PathAnalysis analysis = core::analyse_paths(hierarchy.table, 1, 7, {}, 0);
  EXPECT_THROW(write_paths_csv(csv, analysis, hierarchy.names, Listing{&hierarchy.table, SIZE_MAX, &interrupted}),
               core::Cancelled);
  EXPECT_LE(std::count(csv.text.begin(), csv.text.end(), '\n'), 1 + 4096);
}

TEST_F(Listings, TheSizeOfALargeListingIsAnnounced) {
  EXPECT_EQ(large_listing_note(ListingFormat::json, streamed(SIZE_MAX), matrix.names, listing(SIZE_MAX)),
            std::nullopt);
  // The text of a path of k species takes 3k + 3 bytes.
  double expected = 0;
  for (const auto& path : whole.paths) expected += 3.0 * static_cast<double>(path.size()) + 3;
  EXPECT_DOUBLE_EQ(listing_bytes(ListingFormat::text, streamed(SIZE_MAX), matrix.names, listing(SIZE_MAX)), expected);
  CollectedOutput csv, json;
  write_paths_csv(csv, streamed(SIZE_MAX), matrix.names, listing(SIZE_MAX));
  write_kadris_json(json, streamed(SIZE_MAX), matrix, "m.csv", listing(SIZE_MAX));
  const double csv_estimate = listing_bytes(ListingFormat::csv, streamed(SIZE_MAX), matrix.names, listing(SIZE_MAX));
  const double csv_listing = static_cast<double>(csv.text.size() - csv.text.find('\n') - 1);
  EXPECT_NEAR(csv_estimate / csv_listing, 1.0, 0.25);
  EXPECT_DOUBLE_EQ(listing_bytes(ListingFormat::json, streamed(0), matrix.names, listing(0)), 0);
}

}  // namespace
}  // namespace formats
