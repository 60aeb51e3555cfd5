// Writing the listed paths of kadris-batch as the search finds them.
#include "formats/listing_stream.h"

#include <fmt/format.h>

#include <algorithm>

#include "formats/count_format.h"
#include "formats/csv_tables.h"
#include "formats/json_document.h"
#include "kadris/result_report.h"

namespace formats {

namespace {

// Runs the search anew on each call and hands its paths to `listen`. The text, CSV and JSON
// writers share it, and with it the same limit, longest length and cancel flag. listing.table must
// be set, as it is dereferenced here and is null by default.
void list(const Listing& listing, const core::PathListener& listen) {
  core::RunControl control;
  control.cancel = listing.cancel;
  core::list_observed_paths(*listing.table, listing.max_paths, listen, control, listing.longest);
}

std::size_t digits(uint64_t value) { return fmt::formatted_size("{}", value); }

}  // namespace

// The cast is reached only when the count is below `max_paths`, so it cannot lose digits. Of 7
// found with a limit of 5, 5 are listed and complete() is false; of 5 found, 5 are listed and it
// is true.
uint64_t Listing::listed(const core::ExactCount& found) const {
  return found < max_paths ? static_cast<uint64_t>(found) : max_paths;
}

void write_result_text(OutputStream& out, const core::PathAnalysis& analysis, const Listing& listing) {
  // The report receives the search as a function to run, not a list of paths, and passes its bytes
  // straight on to `out`.
  kadris::stream_result_file(
      analysis, [&listing](const core::PathListener& listen) { list(listing, listen); },
      [&out](std::string_view bytes) { out.write(bytes); });
}

void write_paths_csv(OutputStream& out, const core::PathAnalysis& analysis, const std::vector<std::string>& names,
                     const Listing& listing) {
  out.write("PATH,LENGTH,SPECIES,LISTING_COMPLETE\n");
  // Settled from the counts before the search starts, because the first row already carries the
  // flag.
  const char* complete = listing.complete(analysis.paths_found) ? "TRUE" : "FALSE";
  uint64_t number = 0;
  std::string row;
  list(listing, [&](std::span<const int32_t> path) {
    // One string serves all rows, so its storage can be reused.
    row.clear();
    // Numbers start at 1, as the increment comes before the use. The species are joined first and
    // then made a field, since the whole path is a single column.
    fmt::format_to(std::back_inserter(row), "{},{},{},{}\n", ++number, path.size() - 1,
                   csv_field(joined_species(path, names)), complete);
    out.write(row);
  });
}

void write_kadris_json(OutputStream& out, const core::PathAnalysis& analysis, const MatrixInput& matrix,
                       std::string_view source, const Listing& listing,
                       const std::function<void(JsonWriter&)>& more_members) {
  JsonWriter json([&out](std::string_view bytes) { out.write(bytes); });
  std::vector<std::string> quoted;
  for (const std::string& name : matrix.names) quoted.push_back(JsonWriter::quoted(name));
  write_kadris_document(json, analysis, matrix, source, listing.max_paths, [&](JsonWriter& rows) {
    uint64_t number = 0;
    // This search starts only once the document has reached its "paths" array, so the counts and
    // tables have gone out before it.
    list(listing, [&](std::span<const int32_t> path) { write_path_row(rows, ++number, path, quoted); });
  }, more_members);
}

// The estimate is the number of listed paths times an average row. The average covers every path
// found, even when the limit lets only the first of them be listed, and the names count equally
// however often they occur.
double listing_bytes(ListingFormat format, const core::PathAnalysis& analysis, const std::vector<std::string>& names,
                     const Listing& listing) {
  double name_bytes = 0;
  for (const std::string& name : names) name_bytes += static_cast<double>(name.size());
  // The divisor is at least 1, so an empty list of names gives 0 instead of 0/0.
  name_bytes /= static_cast<double>(std::max<std::size_t>(names.size(), 1));
  double species = 0;  // in a path, on average over every path found
  double found = 0;
  for (const core::PathLength& l : analysis.lengths) {
    // A path of length L has L + 1 species. Ten paths of length 1 and five of length 3 give (10 *
    // 2 + 5 * 4) / 15, about 2.67 species a path.
    species += static_cast<double>(l.observed) * (l.length + 1);
    found += static_cast<double>(l.observed);
  }
  // Returns before the division by `found`.
  if (found == 0) return 0;
  species /= found;
  const auto listed = static_cast<double>(listing.listed(analysis.paths_found));
  // The width of the last number is taken for all rows: in a listing of 1000 paths, path 1 also
  // counts four digits.
  const auto number = static_cast<double>(digits(listing.listed(analysis.paths_found)));
  double per_path = 0;
  // For 1000 paths of four species with names of six bytes, a row comes to 3 + 12 = 15 bytes as
  // text, 4 + 9 + 36 = 49 as CSV and 4 + 80 + 72 = 156 as JSON.
  switch (format) {
    case ListingFormat::text:  // " NN NN ... " and CR LF
      per_path = 3 + 3 * species;
      break;
    case ListingFormat::csv:  // number, length, names joined by " > ", the flag
      per_path = number + 9 + species * (name_bytes + 3);
      break;
    case ListingFormat::json:  // the row's members, a name a line
      per_path = number + 80 + species * (name_bytes + 12);
      break;
  }
  return listed * per_path;
}

std::optional<std::string> large_listing_note(ListingFormat format, const core::PathAnalysis& analysis,
                                              const std::vector<std::string>& names, const Listing& listing) {
  const double bytes = listing_bytes(format, analysis, names, listing);
  // A listing of exactly the limit gets no note.
  if (bytes <= kLargeListingBytes) return std::nullopt;
  return fmt::format("note: the listing of {} paths takes about {:.1f} GB (--max-paths limits it)",
                     listing.listed(analysis.paths_found), bytes / 1e9);
}

ListingFormat listing_format(Format format) {
  switch (format) {
    case Format::json: return ListingFormat::json;
    case Format::csv: return ListingFormat::csv;
    case Format::text: break;
  }
  return ListingFormat::text;
}

std::vector<std::string> listing_notices(Format format, const core::PathAnalysis& analysis,
                                         const std::vector<std::string>& names, const Listing& listing) {
  std::vector<std::string> lines;
  if (listing.max_paths > 0 && !listing.complete(analysis.paths_found)) {
    lines.push_back(fmt::format("warning: {} paths found, only the first {} are listed (--max-paths){}",
                                analysis.paths_found, listing.listed(analysis.paths_found),
                                format == Format::text ? "; the text is not the dialogue's result file" : ""));
  }
  // Independent of the warning above: a listing that was cut short can still be very large, and
  // then both lines appear. With a limit of 0 the estimate is 0 and there is no note.
  if (auto note = large_listing_note(listing_format(format), analysis, names, listing)) lines.push_back(*note);
  return lines;
}

}  // namespace formats
