// The records of the kadris result file (see result_report.h).
#include "kadris/result_report.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "recordio/memory_report.h"
#include "recordio/records.h"

namespace kadris {

using recordio::kResultUnit;

void write_heading() {
  recordio::write(kResultUnit,
                  "(1X,'Output of program KADRIS'/                            ' STRONGLY TRANSITIVE PATHS "
                  "WITHIN THE MATRIX')");
}

Columns columns_for(int32_t species) {
  if (species > core::kWideMostSpecies) return Columns::huge;
  return species > core::kDialogueMostSpecies ? Columns::wide : Columns::dialogue;
}

int32_t count_places(int32_t species) {
  const auto digits = static_cast<int32_t>(core::to_decimal(core::exact_binomial(species, species / 2)).size());
  return std::max(digits, 10);
}

void write_path_listing(std::span<const int32_t> dominance_order) {
  write_path_of_community(dominance_order, core::kDialogueMostSpecies);
}

void write_path_of_community(std::span<const int32_t> dominance_order, int32_t species) {
  // A path of more than 13 species goes on in the same columns on one line;
  // species numbers above 99 take three places.
  const char* format = species > 99 ? "(1X, 256(I3,1X))"
                       : dominance_order.size() > static_cast<std::size_t>(core::kDialogueMostSpecies)
                           ? "(1X, 256(I2,1X))"
                           : "(1X, 13(I2,1X))";
  recordio::WriteStatement statement(kResultUnit, format);
  for (int32_t species : dominance_order) statement.item(species);
  statement.end();
}

void write_theta_header() {
  recordio::write(kResultUnit,
                  "(1X,/'......................................'//           ' (1) PATH LENGTH - L'/        "
                  "                                   ' (2) PROB. OF FINDING A SINGLE TRANSITIVE PATH - THETA'/   "
                  "      ' L                     THETA')");
}

void write_theta_row(int32_t length, double theta) {
  recordio::write(kResultUnit, "(1X,I2,10X, F20.18)", length, theta);
}

// The explanation of the columns, then their labels; the labels of the wide
// columns stand where they stand over the dialogue's: T three places before
// the end of its field, MEAN and M at the end of theirs, P(=>M) six places
// into its field.
constexpr std::string_view kColumnExplanation =
    "(1X,'---------------------'//, '(1) PATH LENGTH - L '//     ' (2) TOTAL NUMBER OF PATHS "
    "POSSIBLE OF THAT LENGTH - T '//       ' (3) EXPECTED NUMBER OF STRONGLY TRANSITIVE PATHS - "
    "MEAN'//      ' (4) OBSERVED NUMBER OF STRONGLY TRANSITIVE PATHS - M'//         ' (5) "
    "PROBABILITY OF OBSERVING AT LEAST THAT NUMBER'/             '     OF STRONGLY TRANSITIVE PATHS "
    "- P(=>M)'///                   ";
constexpr std::string_view kDialogueLabels = "' L       T            MEAN     M      P(=>M)')";
constexpr std::string_view kWideLabels = "' L          T                 MEAN          M      P(=>M)')";

// The labels over the huge columns, placed as over the wide ones: L, T of
// `places` places, MEAN of 17, M of `places`, P(=>M) of 20, one blank apart.
std::string huge_labels(int32_t places) {
  std::string labels(static_cast<std::size_t>(5 + places + 18 + 1 + places + 1 + 20), ' ');
  const auto put = [&labels](std::size_t last_column, std::string_view text) {
    labels.replace(last_column - text.size(), text.size(), text);
  };
  const auto t_end = static_cast<std::size_t>(5 + places);
  const std::size_t mean_end = t_end + 18;
  const std::size_t m_end = mean_end + 1 + static_cast<std::size_t>(places);
  put(2, "L");
  put(t_end - 3, "T");
  put(mean_end, "MEAN");
  put(m_end, "M");
  put(m_end + 7 + 5, "P(=>M)");
  labels.resize(m_end + 12);
  return "'" + labels + "')";
}

void write_column_header(Columns columns, int32_t places) {
  std::string format(kColumnExplanation);
  format.append(columns == Columns::dialogue ? std::string(kDialogueLabels)
                : columns == Columns::wide   ? std::string(kWideLabels)
                                             : huge_labels(places));
  recordio::write(kResultUnit, format);
}

void write_final_row(const core::PathLength& row, Columns columns, int32_t places) {
  if (columns == Columns::huge) {
    // T and M exactly, right-justified in their places.
    const auto justified = [places](const core::ExactCount& count) {
      const std::string digits = core::to_decimal(count);
      return std::string(static_cast<std::size_t>(std::max<int32_t>(places - static_cast<int32_t>(digits.size()), 0)),
                         ' ') +
             digits;
    };
    recordio::write(kResultUnit, "(1X,I3,1X,A,1X,F17.6,1X,A,1X,F20.17)", row.length, justified(row.possible),
                    row.mean, justified(row.observed), row.at_least_observed);
    return;
  }
  if (columns == Columns::dialogue) {
    recordio::write(kResultUnit, "(1X,I3,1X,F8.0,1X,F12.6,1X,I5,1X,F20.17)", row.length, row.total, row.mean,
                    static_cast<int32_t>(row.observed), row.at_least_observed);
  } else {
    // C(32, 16) = 601080390 paths of one length: ten places for T and M.
    recordio::write(kResultUnit, "(1X,I3,1X,F11.0,1X,F17.6,1X,I10,1X,F20.17)", row.length, row.total, row.mean,
                    static_cast<int32_t>(row.observed), row.at_least_observed);
  }
}

void stream_result_file(const core::PathAnalysis& analysis,
                        const std::function<void(const core::PathListener&)>& list_paths,
                        const std::function<void(std::string_view bytes)>& take) {
  // The bytes laid out go on every few thousand paths: some hundred
  // kilobytes at most are held.
  constexpr int kPathsPerPiece = 4096;
  recordio::stream_result_file(
      kResultUnit,
      [&](const std::function<void()>& drain) {
        write_heading();
        int since_drain = 0;
        list_paths([&](std::span<const int32_t> path) {
          write_path_of_community(path, analysis.species);
          if (++since_drain == kPathsPerPiece) {
            since_drain = 0;
            drain();
          }
        });
        write_theta_header();
        for (const core::PathLength& row : analysis.lengths) write_theta_row(row.length, row.theta);
        const Columns columns = columns_for(analysis.species);
        const int32_t places = columns == Columns::huge ? count_places(analysis.species) : 0;
        write_column_header(columns, places);
        for (const core::PathLength& row : analysis.lengths) write_final_row(row, columns, places);
      },
      take);
}

std::string result_file_text(const core::PathAnalysis& analysis) {
  std::string text;
  stream_result_file(
      analysis,
      [&analysis](const core::PathListener& listen) {
        for (const auto& path : analysis.paths) listen(path);
      },
      [&text](std::string_view bytes) { text.append(bytes); });
  return text;
}

}  // namespace kadris
