// The bridge from win counts and contest lists to the competition matrix:
// core's tally of contests and its dominance rules, R values in and out.
#include <Rcpp.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/dominance.h"

namespace {

core::DominanceRule dominance_rule(const std::string& rule) {
  if (rule == "majority") return core::DominanceRule::majority;
  if (rule == "any") return core::DominanceRule::any;
  Rcpp::stop("the rule must be \"majority\" or \"any\"");
}

Rcpp::IntegerMatrix as_matrix(const core::CompetitionTable& table) {
  const int n = table.species();
  Rcpp::IntegerMatrix cells(n, n);
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) cells(i - 1, j - 1) = table(i, j);
  }
  return cells;
}

// Refusals of core (a species out of range, a negative count, a sum beyond
// 64 bits) become R errors.
template <class Step>
auto refused_as_error(Step&& step) {
  try {
    return step();
  } catch (const std::invalid_argument& refused) {
    Rcpp::stop(std::string(refused.what()));
  } catch (const std::overflow_error& overflow) {
    Rcpp::stop(std::string(overflow.what()));
  }
}

}  // namespace

// Win counts as doubles, whole and from 0 to 2^53 (checked in R).
// [[Rcpp::export(.dominance_from_counts)]]
Rcpp::IntegerMatrix dominance_from_counts(Rcpp::NumericMatrix wins, std::string rule) {
  const int n = wins.nrow();
  if (wins.ncol() != n) Rcpp::stop("the win counts must be square");
  return as_matrix(refused_as_error([&] {
    core::WinCounts counts(n);
    for (int i = 1; i <= n; ++i) {
      for (int j = 1; j <= n; ++j) counts(i, j) = static_cast<int64_t>(wins(i - 1, j - 1));
    }
    return core::dominance_matrix(counts, dominance_rule(rule));
  }));
}

// Contests as species numbers from 1 and counts as whole doubles.
// [[Rcpp::export(.dominance_from_contests)]]
Rcpp::IntegerMatrix dominance_from_contests(int species, Rcpp::IntegerVector winner, Rcpp::IntegerVector loser,
                                            Rcpp::NumericVector count, std::string rule) {
  if (loser.size() != winner.size() || count.size() != winner.size()) {
    Rcpp::stop("winners, losers and counts must be as many");
  }
  std::vector<core::Contest> contests(static_cast<std::size_t>(winner.size()));
  for (R_xlen_t c = 0; c < winner.size(); ++c) {
    contests[static_cast<std::size_t>(c)] = {winner[c], loser[c], static_cast<int64_t>(count[c])};
  }
  return as_matrix(refused_as_error([&] {
    return core::dominance_matrix(core::tally_contests(species, contests), dominance_rule(rule));
  }));
}
