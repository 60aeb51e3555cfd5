// The bridge to core's dominance indices: win counts as doubles in, the
// indices, their tests, the reasons of undefined ones and the dominance
// scores out, as a plain R list. Undefined values are NA.
#include <Rcpp.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

#include "core/dominance_indices.h"
#include "interruptible_run.h"

namespace {

// The test is on whether a value is held, not on the value itself, so a computed 0 goes out as 0
// and only an empty optional becomes NA.
double value_or_na(const std::optional<double>& value) { return value ? *value : NA_REAL; }

}  // namespace

// Win counts whole and from 0 to 2^53 (checked in R); the seed a whole
// number from 0 to 2^53.
// [[Rcpp::export(.dominance_indices)]]
Rcpp::List dominance_indices(Rcpp::NumericMatrix wins, double iterations, double seed, std::string method,
                             double threads, bool tests = true) {
  const int n = wins.nrow();
  if (wins.ncol() != n) Rcpp::stop("the win counts must be square");
  // Rcpp::stop throws, so the dereference of `named` further down is reached only when the name
  // was recognised.
  const auto named = core::score_method_named(method);
  if (!named) Rcpp::stop("the scores must be \"pij\" or \"dij\"");
  core::IndexSettings settings;
  settings.iterations = static_cast<int32_t>(iterations);
  // A double holds whole numbers exactly up to 2^53, so a seed in that range arrives unchanged.
  settings.seed = static_cast<uint64_t>(seed);
  settings.method = *named;
  // Declared outside the try because the list at the end is built from it.
  core::IndexAnalysis a;
  try {
    core::WinCounts counts(n);
    for (int i = 1; i <= n; ++i) {
      // Core numbers individuals from 1 and the R matrix is indexed from 0: counts(1, 2) takes
      // wins(0, 1).
      for (int j = 1; j <= n; ++j) counts(i, j) = static_cast<int64_t>(wins(i - 1, j - 1));
    }
    if (tests) {
      // No R function is handed over for progress; a cancelled run leaves by the last catch below.
      a = core::analyse_indices(counts, settings, interruptible_run(static_cast<int>(threads), R_NilValue, 0));
    } else {
      // Without tests only the census and the scores are filled in; the other members of `a` keep
      // their initial state and are still read for the list.
      a.census = core::pair_census(counts);
      a.scores = core::dominance_scores(counts, settings.method);
    }
  } catch (const std::invalid_argument& refused) {
    Rcpp::stop(std::string(refused.what()));
  } catch (const std::overflow_error& overflow) {
    Rcpp::stop(std::string(overflow.what()));
  } catch (const core::Cancelled& cancelled) {
    // A cancelled run thus reaches R as an ordinary error with core's message, and no partial list
    // is returned.
    Rcpp::stop(std::string(cancelled.what()));
  }
  const core::PairCensus& c = a.census;
  using core::IndexName;
  // Pair counts go out as doubles because R's integers have 32 bits. The P values have no entry of
  // their own among the reasons.
  return Rcpp::List::create(
      Rcpp::_["indices"] = Rcpp::List::create(
          Rcpp::_["N"] = c.individuals, Rcpp::_["CONTESTS"] = core::to_double(c.contests),
          Rcpp::_["KNOWN_PAIRS"] = static_cast<double>(c.known_pairs),
          Rcpp::_["UNKNOWN_PAIRS"] = static_cast<double>(c.unknown_pairs),
          Rcpp::_["TIED_PAIRS"] = static_cast<double>(c.tied_pairs),
          Rcpp::_["PROPORTION_UNKNOWN"] = c.unknown_share(), Rcpp::_["DCI"] = value_or_na(a.dci),
          Rcpp::_["TTRI"] = value_or_na(a.ttri), Rcpp::_["TTRI_P"] = value_or_na(a.ttri_p),
          Rcpp::_["H_PRIME"] = value_or_na(a.h_prime), Rcpp::_["H_PRIME_P"] = value_or_na(a.h_prime_p),
          Rcpp::_["STEEPNESS"] = value_or_na(a.steepness),
          Rcpp::_["STEEPNESS_P_RIGHT"] = value_or_na(a.steepness_p_right),
          Rcpp::_["STEEPNESS_P_LEFT"] = value_or_na(a.steepness_p_left)),
      Rcpp::_["reasons"] = Rcpp::CharacterVector::create(
          Rcpp::_["DCI"] = std::string(core::undefined_reason(a, IndexName::dci)),
          Rcpp::_["TTRI"] = std::string(core::undefined_reason(a, IndexName::ttri)),
          Rcpp::_["H_PRIME"] = std::string(core::undefined_reason(a, IndexName::h_prime)),
          Rcpp::_["STEEPNESS"] = std::string(core::undefined_reason(a, IndexName::steepness))),
      Rcpp::_["scores"] = Rcpp::List::create(Rcpp::_["DS"] = a.scores.ds, Rcpp::_["NORM_DS"] = a.scores.norm_ds,
                                             Rcpp::_["RANK"] = a.scores.rank));
}
