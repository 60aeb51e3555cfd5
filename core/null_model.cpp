// The null models and generators of the path test (see null_model.h).
#include "core/null_model.h"

#include <string>

namespace core {

// Translates generators and null models to and from their names, and builds the policy that says
// what is random in a matrix. A cells policy carries the probability in the form of both
// generators, so either can use it; a dyads policy carries a list of decided pairs instead.
std::string_view generator_name(Generator generator) {
  return generator == Generator::philox ? "philox" : "classic";
}

std::string_view null_model_name(NullModel model) { return model == NullModel::dyads ? "dyads" : "cells"; }

// The match is exact, case included: "Philox" gives no generator.
std::optional<Generator> generator_named(std::string_view name) {
  if (name == "philox") return Generator::philox;
  if (name == "classic") return Generator::classic;
  return std::nullopt;
}

std::optional<NullModel> null_model_named(std::string_view name) {
  if (name == "cells") return NullModel::cells;
  if (name == "dyads") return NullModel::dyads;
  return std::nullopt;
}

// The classic seed is written signed, so -1 reads "-1", although index_test_seed() widens it to 64
// bits.
std::string Sampling::seed_text() const {
  return generator == Generator::philox ? std::to_string(counter_seed) : std::to_string(classic_seed);
}

NullPolicy NullPolicy::cells(int32_t n, double probability) {
  NullPolicy policy;
  policy.species = n;
  policy.classic_limit = compute::DeviateThreshold(probability);
  policy.counter_threshold = compute::cell_threshold(probability);
  return policy;
}

NullPolicy NullPolicy::cells_at_most(int32_t n, float theta) {
  NullPolicy policy;
  policy.species = n;
  policy.classic_limit = compute::DeviateThreshold::at_most(theta);
  policy.counter_threshold = compute::cell_threshold(static_cast<double>(theta));
  return policy;
}

namespace {

// Exactly one cell must be 1 and the other 0; a pair holding any other value is not decided.
bool is_decided(const CompetitionTable& table, int32_t i, int32_t j) {
  return (table(i, j) == 1 && table(j, i) == 0) || (table(i, j) == 0 && table(j, i) == 1);
}

}  // namespace

NullPolicy NullPolicy::dyads(const CompetitionTable& observed) {
  NullPolicy policy;
  policy.model = NullModel::dyads;
  policy.species = observed.species();
  for (int32_t i = 1; i <= policy.species; ++i) {
    for (int32_t j = i + 1; j <= policy.species; ++j) {
      if (is_decided(observed, i, j)) policy.decided.push_back({static_cast<int16_t>(i), static_cast<int16_t>(j)});
    }
  }
  return policy;
}

// Cells take N x N deviates, the diagonal included, so 13 species use 169. The test on species
// keeps a negative number from giving a positive square.
int32_t NullPolicy::classic_deviates() const {
  if (model == NullModel::dyads) return static_cast<int32_t>(decided.size());
  return species > 0 ? species * species : 0;
}

CompetitionTable decided_pairs_in_order(const CompetitionTable& observed) {
  const int32_t n = observed.species();
  CompetitionTable ordered(n);
  for (int32_t i = 1; i <= n; ++i) {
    for (int32_t j = i + 1; j <= n; ++j) {
      // The observed winner is ignored: if 2 beat 1, the entry still goes to (1, 2).
      if (is_decided(observed, i, j)) ordered(i, j) = 1;
    }
  }
  return ordered;
}

}  // namespace core
