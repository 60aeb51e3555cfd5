// The records of the kadris result file: the heading, the listing of the
// paths, the THETA section, the column header and the rows of the final
// table, each under its format string. The dialogue writes them one by one as
// the run goes; result_file_text lays out a whole file from an analysis.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "core/path_analysis.h"

namespace kadris {

// The final table's columns: the dialogue's, wider ones for communities of
// more than 13 species, whose totals and counts need ten places, and for
// more than 32 species columns as wide as the largest total, C(N, N/2)
// (76 digits for 256 species), whose numbers are written exactly.
enum class Columns { dialogue, wide, huge };
Columns columns_for(int32_t species);
// The places of T and M in the huge columns for a community of N species.
int32_t count_places(int32_t species);

void write_heading();
// One path, its species in dominance order.
void write_path_listing(std::span<const int32_t> dominance_order);
// The same in a community of `species` species: numbers of three places
// when it has more than 99.
void write_path_of_community(std::span<const int32_t> dominance_order, int32_t species);
void write_theta_header();
void write_theta_row(int32_t length, double theta);
// `places` is count_places(N) for the huge columns, else unused.
void write_column_header(Columns columns = Columns::dialogue, int32_t places = 0);
void write_final_row(const core::PathLength& row, Columns columns = Columns::dialogue, int32_t places = 0);

// The bytes of the result file that the dialogue writes for the same matrix,
// iteration count and seed (the analysis must list every path); for more
// than 13 species the same layout with the wide columns.
std::string result_file_text(const core::PathAnalysis& analysis);

// The same bytes handed to `take` piece by piece as they are laid out, the
// paths coming from `list_paths`, which hands its listener every path in the
// order of the search (the analysis need hold none): for a listing too long
// to hold in memory.
void stream_result_file(const core::PathAnalysis& analysis,
                        const std::function<void(const core::PathListener&)>& list_paths,
                        const std::function<void(std::string_view bytes)>& take);

}  // namespace kadris
