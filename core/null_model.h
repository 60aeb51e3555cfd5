// The null model of the path test as a small policy that the simulation
// takes: which generator makes the random numbers, with which seed, and what
// is random in a random matrix.
//
// - cells: every off-diagonal cell is 1 with the probability given (the fill
//   fraction of the observed matrix, or THETA), each cell by itself.
// - dyads: who met whom stays as observed. Every pair with exactly one of its
//   two cells 1 (a decided pair) gets its direction by a fair coin; pairs
//   with both cells 0 (never met, or tied) or both 1 stay as they are, and
//   so are never part of a path.
//
// Two generators: "classic", the dialogues' own stream of deviates, every
// matrix drawn after the one before it; and "philox", the counter-based
// generator, the matrix of iteration i a pure function of (seed, i).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "compute/counter_generator.h"
#include "compute/deviate_threshold.h"
#include "core/competition_table.h"
#include "core/run_control.h"

namespace core {

enum class Generator : uint8_t { philox, classic };
enum class NullModel : uint8_t { cells, dyads };

std::string_view generator_name(Generator generator);
std::string_view null_model_name(NullModel model);
// The generator or null model of that name; none for any other text.
std::optional<Generator> generator_named(std::string_view name);
std::optional<NullModel> null_model_named(std::string_view name);

// How the random matrices of a run are made. Only the seed of the generator
// chosen is used: classic takes a 32-bit seed (the programs' own is -1),
// philox a 64-bit one.
struct Sampling {
  Generator generator = Generator::classic;
  NullModel null = NullModel::cells;
  int32_t classic_seed = kProgramSeed;
  uint64_t counter_seed = compute::kDefaultCounterSeed;

  // The seed in use, as the outputs write it.
  std::string seed_text() const;
  // The seed of the index tests, which always draw from the counter-based
  // generator: the philox seed, or the classic one widened as a 64-bit two's
  // complement.
  uint64_t index_test_seed() const {
    return generator == Generator::philox ? counter_seed : static_cast<uint64_t>(static_cast<int64_t>(classic_seed));
  }
  // The classic run of the dialogues, with the seed given.
  static Sampling classic_cells(int32_t seed) { return {Generator::classic, NullModel::cells, seed}; }

  friend bool operator==(const Sampling&, const Sampling&) = default;
};

// A pair of species i < j whose direction a dyad draw decides.
struct DecidedPair {
  int16_t first = 0;
  int16_t second = 0;
};

// What a random matrix of N species is made of. For cells, the cell
// probability as each generator compares it: the classic deviate against a
// limit, the counter word against an integer threshold. For dyads, the
// decided pairs in order of the rows, the first species' row by row.
struct NullPolicy {
  NullModel model = NullModel::cells;
  int32_t species = 0;
  compute::DeviateThreshold classic_limit{0.0};
  uint64_t counter_threshold = 0;
  std::vector<DecidedPair> decided;

  // Every off-diagonal cell 1 with `probability` (classic: a deviate widened
  // to double at most the probability).
  static NullPolicy cells(int32_t n, double probability);
  // The cells of veltor: a deviate at most THETA in single precision, a
  // counter word below the threshold of THETA widened exactly to double.
  static NullPolicy cells_at_most(int32_t n, float theta);
  // The decided pairs of the observed table: one cell exactly 1, the other
  // exactly 0.
  static NullPolicy dyads(const CompetitionTable& observed);

  // The deviates of the classic generator one random matrix takes.
  int32_t classic_deviates() const;
};

// The observed table's decided pairs, each turned so that the lower-numbered
// species wins: its strongly transitive paths of length L are exactly the
// sets of L+1 species whose every pair is decided.
CompetitionTable decided_pairs_in_order(const CompetitionTable& observed);

}  // namespace core
