// Checking the fill fraction of an observed matrix (see fill_check.h).
#include "formats/fill_check.h"

#include <fmt/format.h>

#include <cstdint>

#include "formats/usage_error.h"

namespace formats {

// Counts the nonzero entries of the whole matrix, diagonal included, against the n(n-1) cells off
// it. More ones than cells throws; otherwise ones on the diagonal give a warning, and none there
// gives nullopt.
std::optional<std::string> check_fill(const core::CompetitionTable& table, std::string_view source) {
  const int32_t n = table.species();
  int64_t ones = 0;
  int64_t diagonal = 0;
  for (int32_t i = 1; i <= n; ++i) {
    for (int32_t j = 1; j <= n; ++j) {
      ones += table(i, j) != 0;
      diagonal += i == j && table(i, j) != 0;
    }
  }
  // Widened before multiplying, since n(n-1) passes the 32-bit range from n = 46342 on.
  const int64_t cells = static_cast<int64_t>(n) * (n - 1);
  // Comparing whole counts keeps a fill of exactly 1 allowed: with n = 3, 6 ones pass and 7 throw.
  if (ones > cells) {
    throw UsageError(fmt::format(
        "{}: expected a fill fraction of at most 1, found {:.4g} ({} ones over {} cells off the diagonal; the {} on "
        "the diagonal count too): no probability can be computed from it",
        source, static_cast<double>(ones) / static_cast<double>(cells), ones, cells, diagonal));
  }
  if (diagonal == 0) return std::nullopt;
  return fmt::format("warning: {}: {} on the diagonal {} in the fill fraction, as the dialogue counts {}", source,
                     diagonal == 1 ? "the 1" : fmt::format("the {} ones", diagonal),
                     diagonal == 1 ? "counts" : "count", diagonal == 1 ? "it" : "them");
}

}  // namespace formats
