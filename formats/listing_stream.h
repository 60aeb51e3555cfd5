// The results of kadris-batch that list the observed paths (the text, the
// paths CSV and the JSON document), written to their output as the search
// finds the paths anew from the matrix, so that memory stays bounded however
// many paths are listed: the analysis holds the counts only.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/json_writer.h"
#include "formats/output_stream.h"
#include "formats/matrix_reader.h"
#include "formats/output_format.h"
#include "core/path_analysis.h"

namespace formats {

// Which paths are listed: the first `max_paths` in the order of the search
// (0: none). `cancel` is looked at as the search goes.
struct Listing {
  const core::CompetitionTable* table = nullptr;
  std::size_t max_paths = 0;
  const std::atomic<bool>* cancel = nullptr;
  int32_t longest = core::kEveryLength;  // the paths of lengths 1..longest only

  // How many are listed of the `found`, and whether that is all of them.
  uint64_t listed(const core::ExactCount& found) const;
  bool complete(const core::ExactCount& found) const { return found == listed(found); }
};

// The dialogue's result file, with the listed paths.
void write_result_text(OutputStream& out, const core::PathAnalysis& analysis, const Listing& listing);

// PATH,LENGTH,SPECIES,LISTING_COMPLETE, as kadris_paths_csv lays it out.
void write_paths_csv(OutputStream& out, const core::PathAnalysis& analysis, const std::vector<std::string>& names,
                     const Listing& listing);

// The JSON document of kadris_json, its "paths" the listed paths, followed
// by the members that `more_members` writes when given.
void write_kadris_json(OutputStream& out, const core::PathAnalysis& analysis, const MatrixInput& matrix,
                       std::string_view source, const Listing& listing,
                       const std::function<void(JsonWriter&)>& more_members = {});

enum class ListingFormat { text, csv, json };
ListingFormat listing_format(Format format);

// About how many bytes the listing of the paths takes in `format`, from the
// counts of every length and the lengths of the names.
double listing_bytes(ListingFormat format, const core::PathAnalysis& analysis, const std::vector<std::string>& names,
                     const Listing& listing);

// Listings larger than this are announced on standard error before they are written.
inline constexpr double kLargeListingBytes = 1e9;

// "note: the listing of N paths takes about X GB (--max-paths limits it)"
// when the listing is larger than kLargeListingBytes.
std::optional<std::string> large_listing_note(ListingFormat format, const core::PathAnalysis& analysis,
                                              const std::vector<std::string>& names, const Listing& listing);

// The lines for standard error before a listing in `format` is written: the
// warning that --max-paths cut it short (not for --max-paths 0, which asks
// for none), and the note of a very large listing.
std::vector<std::string> listing_notices(Format format, const core::PathAnalysis& analysis,
                                         const std::vector<std::string>& names, const Listing& listing);

}  // namespace formats
