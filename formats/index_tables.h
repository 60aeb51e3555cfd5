// The dominance indices of a group and its dominance scores as the front
// ends write them: CSV tables (one row per file, one row per
// individual), members of the JSON document, and a section of the text
// result. An undefined value is an empty CSV field, null in JSON, and the
// word "undefined" with the reason in text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/dominance_indices.h"
#include "formats/json_writer.h"

namespace formats {

// The generator of the index tests, as the tables name it.
inline constexpr const char* kIndexGenerator = "philox";

// N,CONTESTS,KNOWN_PAIRS,UNKNOWN_PAIRS,TIED_PAIRS,PROPORTION_UNKNOWN,DCI,TTRI,
// TTRI_P,H_PRIME,H_PRIME_P,STEEPNESS,STEEPNESS_P_RIGHT,STEEPNESS_P_LEFT,
// METHOD,GENERATOR,SEED,ITERATIONS: the header and the group's row.
std::string indices_csv(const core::IndexAnalysis& analysis);

// A table of one row per group (kadris_groups_csv) with the group's indices
// after its columns: DCI,TTRI,TTRI_P,H_PRIME,H_PRIME_P,STEEPNESS,
// STEEPNESS_P_RIGHT,STEEPNESS_P_LEFT,METHOD,INDEX_SEED,INDEX_ITERATIONS (the
// seed and the random tables of the index tests).
std::string with_index_columns(std::string_view group_table, const core::IndexAnalysis& analysis);

// INDIVIDUAL,DS,NORM_DS,RANK: one row per individual, in the order of the
// table.
std::string scores_csv(const core::IndexAnalysis& analysis, const std::vector<std::string>& names);

// The members "indices" (an object of the columns of indices_csv, null for
// an undefined value) and "scores" (an array of rows of scores_csv), into
// the object `json` is writing.
void write_index_members(JsonWriter& json, const core::IndexAnalysis& analysis,
                         const std::vector<std::string>& names);

// The section that follows the result file: the census, each index with its
// test, and the scores.
std::string indices_text(const core::IndexAnalysis& analysis, const std::vector<std::string>& names);

}  // namespace formats
