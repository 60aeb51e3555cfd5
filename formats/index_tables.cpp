// Writing the dominance indices and scores as CSV, JSON members and text.
#include "formats/index_tables.h"

#include <fmt/format.h>

#include <optional>
#include <utility>

#include "formats/count_format.h"
#include "formats/csv_tables.h"
#include "formats/text_escape.h"

namespace formats {

namespace {

using core::IndexAnalysis;
using core::IndexName;

// Renders one IndexAnalysis as a CSV table of its own, as extra columns on a group table, as JSON
// members and as a text report, with the scores of the individuals beside the indices. An index
// without a value becomes an empty CSV cell, a JSON null or the word undefined with a reason in
// the text. Each function spells out its own names and order, so a new index has to be added to
// each of them.
std::string csv_value(const std::optional<double>& value) { return value ? csv_number(*value) : std::string(); }

}  // namespace

std::string indices_csv(const IndexAnalysis& a) {
  const core::PairCensus& c = a.census;
  // Only position ties a value to its column: a new one goes to the same place among the names,
  // the braces and the arguments.
  return fmt::format(
      "N,CONTESTS,KNOWN_PAIRS,UNKNOWN_PAIRS,TIED_PAIRS,PROPORTION_UNKNOWN,DCI,TTRI,TTRI_P,H_PRIME,H_PRIME_P,STEEPNESS,"
      "STEEPNESS_P_RIGHT,STEEPNESS_P_LEFT,METHOD,GENERATOR,SEED,ITERATIONS\n"
      "{},{},{},{},{},{},{},{},{},{},{},{},{},{},{},{},{},{}\n",
      c.individuals, c.contests, c.known_pairs, c.unknown_pairs, c.tied_pairs, csv_number(c.unknown_share()),
      csv_value(a.dci), csv_value(a.ttri), csv_value(a.ttri_p), csv_value(a.h_prime), csv_value(a.h_prime_p),
      csv_value(a.steepness), csv_value(a.steepness_p_right), csv_value(a.steepness_p_left),
      core::score_method_name(a.method), kIndexGenerator, a.seed, a.iterations);
}

// Expects each line of the group table, the last one included, to end with a newline, and its
// first line to be the header. An empty table stays empty.
std::string with_index_columns(std::string_view group_table, const IndexAnalysis& a) {
  // Header and row both begin with a comma because they are appended to the end of a line that
  // already has columns. The seed and iterations are named with INDEX_ here, unlike in
  // indices_csv, and the generator is not among the columns.
  const std::string header =
      ",DCI,TTRI,TTRI_P,H_PRIME,H_PRIME_P,STEEPNESS,STEEPNESS_P_RIGHT,STEEPNESS_P_LEFT,METHOD,INDEX_SEED,"
      "INDEX_ITERATIONS";
  const std::string row = fmt::format(",{},{},{},{},{},{},{},{},{},{},{}", csv_value(a.dci), csv_value(a.ttri),
                                      csv_value(a.ttri_p), csv_value(a.h_prime), csv_value(a.h_prime_p),
                                      csv_value(a.steepness), csv_value(a.steepness_p_right),
                                      csv_value(a.steepness_p_left), core::score_method_name(a.method), a.seed,
                                      a.iterations);
  std::string table;
  bool first = true;
  for (std::size_t start = 0; start < group_table.size();) {
    const std::size_t end = group_table.find('\n', start);
    table.append(group_table.substr(start, end - start));
    // The exchange yields true once, so the first line gets the names and each later line the same
    // values: a table of a header and two rows ends with the indices repeated on both rows.
    table += std::exchange(first, false) ? header : row;
    table += '\n';
    start = end + 1;
  }
  return table;
}

std::string scores_csv(const IndexAnalysis& a, const std::vector<std::string>& names) {
  std::string csv = "INDIVIDUAL,DS,NORM_DS,RANK\n";
  // The scores and the names run in parallel by position, and the length of ds sets the number of
  // rows. Too few names throw std::out_of_range through at; norm_ds and rank are read unchecked
  // and must be as long as ds.
  for (std::size_t i = 0; i < a.scores.ds.size(); ++i) {
    csv += fmt::format("{},{},{},{}\n", csv_field(names.at(i)), csv_number(a.scores.ds[i]),
                       csv_number(a.scores.norm_ds[i]), a.scores.rank[i]);
  }
  return csv;
}

// Writes the two members "indices" and "scores" into an object the caller has already begun and
// ends itself.
void write_index_members(JsonWriter& json, const IndexAnalysis& a, const std::vector<std::string>& names) {
  const core::PairCensus& c = a.census;
  // The key is written in either case, so a reader finds each index by name, with null when it has
  // no value.
  const auto optional = [&json](const char* name, const std::optional<double>& value) {
    json.key(name);
    if (value) {
      json.value(*value);
    } else {
      json.null();
    }
  };
  json.key("indices").begin_object();
  json.key("N").value(c.individuals);
  json.key("CONTESTS").value(c.contests);
  json.key("KNOWN_PAIRS").value(c.known_pairs);
  json.key("UNKNOWN_PAIRS").value(c.unknown_pairs);
  json.key("TIED_PAIRS").value(c.tied_pairs);
  json.key("PROPORTION_UNKNOWN").value(c.unknown_share());
  optional("DCI", a.dci);
  optional("TTRI", a.ttri);
  optional("TTRI_P", a.ttri_p);
  optional("H_PRIME", a.h_prime);
  optional("H_PRIME_P", a.h_prime_p);
  optional("STEEPNESS", a.steepness);
  optional("STEEPNESS_P_RIGHT", a.steepness_p_right);
  optional("STEEPNESS_P_LEFT", a.steepness_p_left);
  json.key("METHOD").value(core::score_method_name(a.method));
  json.key("GENERATOR").value(kIndexGenerator);
  json.key("SEED").value(a.seed);
  json.key("ITERATIONS").value(a.iterations);
  json.end_object();
  // The entries keep the order of the individuals, not of their ranks.
  json.key("scores").begin_array();
  for (std::size_t i = 0; i < a.scores.ds.size(); ++i) {
    json.begin_object();
    json.key("INDIVIDUAL").value(names.at(i));
    json.key("DS").value(a.scores.ds[i]);
    json.key("NORM_DS").value(a.scores.norm_ds[i]);
    json.key("RANK").value(a.scores.rank[i]);
    json.end_object();
  }
  json.end_array();
}

std::string indices_text(const IndexAnalysis& a, const std::vector<std::string>& names) {
  const core::PairCensus& c = a.census;
  // An index without a value has its reason looked up in core, which is why the index's name is
  // passed along. The plain braces print the shortest digits that read back as the same double.
  const auto shown = [&a](const std::optional<double>& value, IndexName index) {
    return value ? fmt::format("{}", *value) : fmt::format("undefined ({})", core::undefined_reason(a, index));
  };
  // A P value carries no index name, so a missing one gets the same fixed wording for each test.
  const auto p = [](const std::optional<double>& value) {
    return value ? fmt::format("{}", *value) : std::string("undefined (not tested)");
  };
  std::string text = fmt::format(
      "\nDominance indices\n"
      "  Individuals                  {}\n"
      "  Contests                     {}\n"
      "  Pairs known                  {}\n"
      "  Pairs never seen             {}\n"
      "  Pairs tied                   {}\n"
      "  Proportion never seen        {}\n"
      "  Directional consistency DCI  {}\n"
      "  Triangle transitivity TTRI   {}\n"
      "    P (right tail)             {}\n"
      "  Modified linearity H_PRIME   {}\n"
      "    P (right tail)             {}\n"
      "  Steepness                    {}\n"
      "    P (right tail)             {}\n"
      "    P (left tail)              {}\n"
      "  Proportions of wins          {}\n"
      "  Random tables per test       {} (generator {}, seed {})\n",
      c.individuals, c.contests, c.known_pairs, c.unknown_pairs, c.tied_pairs, c.unknown_share(),
      shown(a.dci, IndexName::dci), shown(a.ttri, IndexName::ttri), p(a.ttri_p), shown(a.h_prime, IndexName::h_prime),
      p(a.h_prime_p), shown(a.steepness, IndexName::steepness), p(a.steepness_p_right), p(a.steepness_p_left),
      core::score_method_name(a.method), a.iterations, kIndexGenerator, a.seed);
  text += "\nDominance scores\n  RANK  DS                      NORM_DS                 INDIVIDUAL\n";
  for (std::size_t i = 0; i < a.scores.ds.size(); ++i) {
    // The widths match the heading above: two spaces, 5 for the rank, then 23 for each score, with
    // a space between. A longer value is not cut but pushes the rest of its line to the right; the
    // name comes last, so its length moves nothing.
    text += fmt::format("  {:<5} {:<23} {:<23} {}\n", a.scores.rank[i], a.scores.ds[i], a.scores.norm_ds[i],
                        printable_text(names.at(i)));
  }
  return text;
}

}  // namespace formats
