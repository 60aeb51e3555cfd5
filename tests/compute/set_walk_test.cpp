// Tests of the pruned depth-first walk over species sets, for the 13-species
// walk of the programs and the wide walk of up to 32 species.
#include "compute/set_walk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using compute::BasicSpeciesList;
using compute::BasicSpeciesMask;
using compute::kMaxSpecies;
using compute::kMaxWideSpecies;
using compute::LengthCounts;
using compute::species_bit;
using compute::species_up_to;
using compute::SpeciesList;
using compute::SpeciesMask;
using compute::walk_species_sets;
using compute::WideLengthCounts;
using compute::WideSpeciesMask;

using Set = std::vector<int32_t>;

// Records every set it is handed; the verdict comes from a rule on the set.
template <int Capacity>
struct BasicRecordingVisitor {
  std::function<bool(const Set&)> passes;
  std::vector<Set> visited;

  bool visit(const BasicSpeciesList<Capacity>& path, int32_t k) {
    visited.emplace_back(path.begin(), path.begin() + k);
    return passes(visited.back());
  }
};

using RecordingVisitor = BasicRecordingVisitor<kMaxSpecies>;
using WideRecordingVisitor = BasicRecordingVisitor<kMaxWideSpecies>;

bool everything(const Set&) { return true; }

int64_t choose(int n, int k) {
  int64_t result = 1;
  for (int i = 1; i <= k; ++i) {
    result = result * (n - k + i) / i;
  }
  return result;
}

TEST(SetWalk, VisitsTheSetsOfFourSpeciesInLexicographicOrder) {
  RecordingVisitor visitor{everything, {}};
  LengthCounts counts{};
  walk_species_sets(4, visitor, counts);
  const std::vector<Set> expected = {{1, 2}, {1, 2, 3}, {1, 2, 3, 4}, {1, 2, 4}, {1, 3}, {1, 3, 4},
                                     {1, 4},  {2, 3},    {2, 3, 4},    {2, 4},    {3, 4}};
  EXPECT_EQ(visitor.visited, expected);
  EXPECT_EQ(counts, (LengthCounts{6, 4, 1}));
}

TEST(SetWalk, EverySetOnceEachRightAfterTheSetItExtends) {
  for (int32_t n = 2; n <= 13; ++n) {
    RecordingVisitor visitor{everything, {}};
    LengthCounts counts{};
    walk_species_sets(n, visitor, counts);
    ASSERT_EQ(static_cast<int64_t>(visitor.visited.size()), (int64_t{1} << n) - n - 1) << n;
    for (size_t i = 0; i < visitor.visited.size(); ++i) {
      const Set& set = visitor.visited[i];
      ASSERT_GE(set.size(), 2u);
      ASSERT_TRUE(std::is_sorted(set.begin(), set.end()));
      ASSERT_EQ(std::adjacent_find(set.begin(), set.end()), set.end());
      ASSERT_GE(set.front(), 1);
      ASSERT_LE(set.back(), n);
      if (i > 0) {
        ASSERT_LT(visitor.visited[i - 1], set) << "lexicographic order, n = " << n;
      }
      if (set.size() >= 3) {
        const Set prefix(set.begin(), set.end() - 1);
        ASSERT_GT(i, 0u);
        // The set it extends is the latest set of its size or smaller.
        size_t j = i - 1;
        while (visitor.visited[j].size() > prefix.size()) {
          --j;
        }
        ASSERT_EQ(visitor.visited[j], prefix) << "n = " << n;
      }
    }
    for (int32_t length = 1; length <= 12; ++length) {
      EXPECT_EQ(counts[length - 1], length <= n - 1 ? choose(n, length + 1) : 0)
          << "n = " << n << ", length " << length;
    }
  }
}

TEST(SetWalk, ThirteenSpeciesReachTheWholeSetAndGoNoDeeper) {
  RecordingVisitor visitor{everything, {}};
  LengthCounts counts{};
  walk_species_sets(13, visitor, counts);
  size_t deepest = 0;
  for (const Set& set : visitor.visited) {
    deepest = std::max(deepest, set.size());
  }
  EXPECT_EQ(deepest, 13u);
  EXPECT_EQ(counts[11], 1);
  EXPECT_EQ(visitor.visited[11], (Set{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}));
}

TEST(SetWalk, FailingSetIsNotExtendedAndCountsOnlyPasses) {
  // Species 2 and 4 fail together: no set holding both is passed.
  const auto apart = [](const Set& set) {
    return std::count(set.begin(), set.end(), 2) + std::count(set.begin(), set.end(), 4) < 2;
  };
  RecordingVisitor visitor{apart, {}};
  LengthCounts counts{};
  walk_species_sets(5, visitor, counts);
  for (const Set& set : visitor.visited) {
    const Set prefix(set.begin(), set.end() - 1);
    EXPECT_TRUE(set.size() == 2 || apart(prefix)) << "extended a failing set";
  }
  // Of the 26 sets of 5 species, the 8 holding both 2 and 4 fail.
  EXPECT_EQ(counts, (LengthCounts{9, 7, 2, 0}));
  // A failing set is tested only when the set without its largest species
  // passed (or it is a pair).
  std::vector<Set> failing;
  for (const Set& set : visitor.visited) {
    if (!apart(set)) {
      failing.push_back(set);
    }
  }
  EXPECT_EQ(failing, (std::vector<Set>{{1, 2, 3, 4}, {1, 2, 4}, {2, 3, 4}, {2, 4}}));
}

TEST(SetWalk, FewerThanTwoSpeciesVisitNothingAndLeaveTheCounts) {
  for (int32_t n : {1, 0, -1, -13}) {
    RecordingVisitor visitor{everything, {}};
    LengthCounts before;
    before.fill(77);
    LengthCounts counts = before;
    walk_species_sets(n, visitor, counts);
    EXPECT_TRUE(visitor.visited.empty()) << "n = " << n;
    EXPECT_EQ(counts, before) << "n = " << n;
  }
}

TEST(SetWalk, TwoSpeciesVisitTheOnePairOnly) {
  for (bool pass : {true, false}) {
    RecordingVisitor visitor{[pass](const Set&) { return pass; }, {}};
    LengthCounts counts{};
    walk_species_sets(2, visitor, counts);
    EXPECT_EQ(visitor.visited, (std::vector<Set>{{1, 2}}));
    EXPECT_EQ(counts[0], pass ? 1 : 0);
    EXPECT_EQ(counts[1], 0);
  }
}

TEST(SetWalk, CountsAreAddedToNotReset) {
  RecordingVisitor visitor{everything, {}};
  LengthCounts counts{};
  counts.fill(100);
  walk_species_sets(3, visitor, counts);
  EXPECT_EQ(counts[0], 103);
  EXPECT_EQ(counts[1], 101);
  EXPECT_EQ(counts[2], 100);
}

std::string species_text(const SpeciesList& path, int32_t count) {
  std::string text;
  for (int32_t i = 0; i < count; ++i) {
    if (i > 0) {
      text += ',';
    }
    text += std::to_string(path[i]);
  }
  return text;
}

std::string mask_text(SpeciesMask mask) {
  std::string text;
  for (int32_t s = 1; s <= 13; ++s) {
    if (mask & species_bit(s)) {
      if (!text.empty()) {
        text += ',';
      }
      text += std::to_string(s);
    }
  }
  return text;
}

// Logs both calls; extensions() drops the species in `left_out`, visit()
// fails the sets in `failing`.
struct NarrowingVisitor {
  SpeciesMask left_out = 0;
  std::vector<std::string> failing;
  std::vector<std::string> log;

  SpeciesMask extensions(const SpeciesList& path, int32_t k, SpeciesMask candidates) {
    log.push_back("extend " + species_text(path, k - 1) + " at " + std::to_string(k) + " with " +
                  mask_text(candidates));
    return static_cast<SpeciesMask>(candidates & ~left_out);
  }
  bool visit(const SpeciesList& path, int32_t k) {
    const std::string set = species_text(path, k);
    log.push_back("visit " + set);
    return std::find(failing.begin(), failing.end(), set) == failing.end();
  }
};

TEST(SetWalk, AsksForExtensionsBeforeEachLevelThatHasCandidates) {
  NarrowingVisitor visitor;
  visitor.failing = {"1,3"};
  LengthCounts counts{};
  walk_species_sets(4, visitor, counts);
  const std::vector<std::string> expected = {
      "extend 1 at 2 with 2,3,4",
      "visit 1,2",
      "extend 1,2 at 3 with 3,4",
      "visit 1,2,3",
      "extend 1,2,3 at 4 with 4",
      "visit 1,2,3,4",
      "visit 1,2,4",
      "visit 1,3",
      "visit 1,4",
      "extend 2 at 2 with 3,4",
      "visit 2,3",
      "extend 2,3 at 3 with 4",
      "visit 2,3,4",
      "visit 2,4",
      "extend 3 at 2 with 4",
      "visit 3,4",
  };
  EXPECT_EQ(visitor.log, expected);
  EXPECT_EQ(counts, (LengthCounts{5, 3, 1}));
}

TEST(SetWalk, SpeciesLeftOutByExtensionsAreNeverVisited) {
  NarrowingVisitor visitor;
  visitor.left_out = species_bit(3) | species_bit(6);
  LengthCounts counts{};
  walk_species_sets(6, visitor, counts);
  // Level 1 has no test: 3 still starts sets, but joins none.
  for (const std::string& entry : visitor.log) {
    if (entry.starts_with("visit")) {
      EXPECT_EQ(entry.find(",3"), std::string::npos) << entry;
      EXPECT_EQ(entry.find(",6"), std::string::npos) << entry;
    }
  }
  // The sets of two or more of 1, 2, 4, 5, and {3,4}, {3,5}, {3,4,5}.
  EXPECT_EQ(counts, (LengthCounts{8, 5, 1, 0, 0}));

  NarrowingVisitor none;
  none.left_out = 0x1FFF;
  LengthCounts untouched{};
  walk_species_sets(13, none, untouched);
  EXPECT_EQ(untouched, LengthCounts{});
  EXPECT_EQ(none.log.size(), 12u) << "one call per first species, no visit";
}

// A set passes when it holds no two species of a forbidden pair, a rule under
// which every subset of a passing set passes, as the walk requires.
struct PairRule {
  std::vector<std::pair<int32_t, int32_t>> forbidden;

  bool operator()(const Set& set) const {
    for (const auto& [a, b] : forbidden) {
      if (std::count(set.begin(), set.end(), a) + std::count(set.begin(), set.end(), b) == 2) {
        return false;
      }
    }
    return true;
  }
};

// Each pair of 1..n forbidden with probability percent / 100.
PairRule random_rule(int32_t n, int32_t percent, uint64_t seed) {
  PairRule rule;
  for (int32_t a = 1; a <= n; ++a) {
    for (int32_t b = a + 1; b <= n; ++b) {
      seed = seed * 6364136223846793005ull + 1442695040888963407ull;
      if (static_cast<int32_t>((seed >> 33) % 100) < percent) {
        rule.forbidden.emplace_back(a, b);
      }
    }
  }
  return rule;
}

template <class Mask = SpeciesMask>
Set species_of(Mask mask) {
  Set species;
  for (int32_t s = 1; s <= static_cast<int32_t>(8 * sizeof(Mask)); ++s) {
    if (mask & species_bit<Mask>(s)) {
      species.push_back(s);
    }
  }
  return species;
}

// Answers extensions() exactly by the rule and has no visit() at all.
template <int Capacity>
struct BasicExactVisitor {
  using Mask = BasicSpeciesMask<Capacity>;
  static constexpr bool kExactExtensions = true;
  PairRule passes;
  std::vector<std::pair<Set, Set>> asked;  // the set, the candidates offered

  Mask extensions(const BasicSpeciesList<Capacity>& path, int32_t k, Mask candidates) {
    const Set prefix(path.begin(), path.begin() + k - 1);
    asked.emplace_back(prefix, species_of(candidates));
    Mask chosen = 0;
    for (int32_t s : asked.back().second) {
      Set set = prefix;
      set.push_back(s);
      if (passes(set)) {
        chosen |= species_bit<Mask>(s);
      }
    }
    return chosen;
  }
};

using ExactVisitor = BasicExactVisitor<kMaxSpecies>;
using WideExactVisitor = BasicExactVisitor<kMaxWideSpecies>;

static_assert(compute::ExactExtensionVisitor<ExactVisitor>);
static_assert(compute::SpeciesSetVisitor<ExactVisitor>);
static_assert(!compute::ExactExtensionVisitor<RecordingVisitor>);
static_assert(compute::ExactExtensionVisitor<WideExactVisitor, kMaxWideSpecies>);
static_assert(!compute::SpeciesSetVisitor<WideExactVisitor>, "a wide visitor is no 13-species visitor");

// What the walk must ask an exact visitor, in lexicographic order of the
// sets: every first species with the species after it, and every passing set
// of 2..12 species that some species still pending after its last one could
// extend, with those species: the ones after its last that pass in its place.
std::vector<std::pair<Set, Set>> expected_questions(int32_t n, const PairRule& passes) {
  std::vector<std::pair<Set, Set>> questions;
  for (uint32_t bits = 1; bits < (1u << n); ++bits) {
    const Set set = species_of(static_cast<SpeciesMask>(bits));
    Set pending;
    for (int32_t s = set.back() + 1; s <= n; ++s) {
      Set in_place = set;
      in_place.back() = s;
      if (set.size() == 1 || passes(in_place)) {
        pending.push_back(s);
      }
    }
    if (set.size() <= 12 && !pending.empty() && passes(set)) {
      questions.emplace_back(set, pending);
    }
  }
  std::sort(questions.begin(), questions.end());
  return questions;
}

TEST(SetWalk, ExactExtensionsAreCountedAtOnceAndAskedOnlyWhereASetCanFollow) {
  struct Case {
    int32_t percent;
    uint64_t seed;
  };
  const std::vector<Case> cases = {{0, 1}, {10, 2}, {30, 3}, {50, 4}, {75, 5}, {100, 6}};
  for (int32_t n = 2; n <= 13; ++n) {
    for (const Case& c : cases) {
      const PairRule rule = random_rule(n, c.percent, c.seed + static_cast<uint64_t>(n));
      ExactVisitor exact{rule, {}};
      LengthCounts counts;
      counts.fill(3);
      walk_species_sets(n, exact, counts);
      RecordingVisitor plain{rule, {}};
      LengthCounts expected;
      expected.fill(3);
      walk_species_sets(n, plain, expected);
      ASSERT_EQ(counts, expected) << "n = " << n << ", " << c.percent << "% forbidden";
      ASSERT_EQ(exact.asked, expected_questions(n, rule))
          << "n = " << n << ", " << c.percent << "% forbidden";
    }
  }
}

TEST(SetWalk, ExactVisitorOfFourSpeciesIsAskedThisMuch) {
  // {2,4} is forbidden. {1,2} is offered 3 and 4, which pass with 1, and
  // keeps 3; {1,3} keeps 4. Species 2 and 3 start a level of one species
  // each, which is counted but not run, so {2,3} is never asked.
  ExactVisitor exact{PairRule{{{2, 4}}}, {}};
  LengthCounts counts{};
  walk_species_sets(4, exact, counts);
  const std::vector<std::pair<Set, Set>> expected = {
      {{1}, {2, 3, 4}}, {{1, 2}, {3, 4}}, {{1, 3}, {4}}, {{2}, {3, 4}}, {{3}, {4}}};
  EXPECT_EQ(exact.asked, expected);
  // All pairs but {2,4}; the triples {1,2,3} and {1,3,4}.
  EXPECT_EQ(counts, (LengthCounts{5, 2, 0}));
}

// The same questions for a wide walk, found by growing the passing sets one
// species at a time, as trying every subset of 32 species is out of reach.
void grow_questions(int32_t n, const PairRule& passes, Set& set, std::vector<std::pair<Set, Set>>& questions) {
  Set pending;
  for (int32_t s = set.back() + 1; s <= n; ++s) {
    Set in_place = set;
    in_place.back() = s;
    if (set.size() == 1 || passes(in_place)) {
      pending.push_back(s);
    }
  }
  if (set.size() <= kMaxWideSpecies - 1 && !pending.empty()) {
    questions.emplace_back(set, pending);
  }
  for (int32_t s = set.back() + 1; s <= n; ++s) {
    set.push_back(s);
    if (passes(set)) {
      grow_questions(n, passes, set, questions);
    }
    set.pop_back();
  }
}

std::vector<std::pair<Set, Set>> expected_wide_questions(int32_t n, const PairRule& passes) {
  std::vector<std::pair<Set, Set>> questions;
  for (int32_t first = 1; first <= n; ++first) {
    Set set = {first};
    grow_questions(n, passes, set, questions);
  }
  std::sort(questions.begin(), questions.end());
  return questions;
}

TEST(WideSetWalk, VisitsEverySetOnceEachRightAfterTheSetItExtends) {
  for (int32_t n : {2, 5, 14, 16}) {
    WideRecordingVisitor visitor{everything, {}};
    WideLengthCounts counts{};
    walk_species_sets(n, visitor, counts);
    ASSERT_EQ(static_cast<int64_t>(visitor.visited.size()), (int64_t{1} << n) - n - 1) << n;
    for (size_t i = 1; i < visitor.visited.size(); ++i) {
      const Set& set = visitor.visited[i];
      ASSERT_LT(visitor.visited[i - 1], set) << "lexicographic order, n = " << n;
      ASSERT_TRUE(std::is_sorted(set.begin(), set.end()));
      ASSERT_LE(set.back(), n);
      if (set.size() >= 3) {
        size_t j = i - 1;
        while (visitor.visited[j].size() >= set.size()) {
          --j;
        }
        ASSERT_EQ(visitor.visited[j], Set(set.begin(), set.end() - 1)) << "n = " << n;
      }
    }
    for (int32_t length = 1; length <= kMaxWideSpecies - 1; ++length) {
      EXPECT_EQ(counts[length - 1], length <= n - 1 ? choose(n, length + 1) : 0)
          << "n = " << n << ", length " << length;
    }
  }
}

// Only the sets 1..k pass: the walk goes down to all 32 species, visiting
// each failing set on the way, and adds to the 64-bit counts.
TEST(WideSetWalk, ThirtyTwoSpeciesReachTheWholeSet) {
  const auto leading = [](const Set& set) {
    for (size_t i = 0; i < set.size(); ++i) {
      if (set[i] != static_cast<int32_t>(i) + 1) return false;
    }
    return true;
  };
  WideRecordingVisitor visitor{leading, {}};
  WideLengthCounts counts;
  counts.fill(int64_t{1} << 40);
  walk_species_sets(32, visitor, counts);
  for (int32_t length = 1; length <= 31; ++length) {
    EXPECT_EQ(counts[length - 1], (int64_t{1} << 40) + 1) << "length " << length;
  }
  Set whole;
  for (int32_t s = 1; s <= 32; ++s) whole.push_back(s);
  EXPECT_EQ(visitor.visited[30], whole);
  // Level k holds 1..k-1 with each of k..32 (33 - k sets, 496 for k = 2..32);
  // each other first species is tried with every later one (465 pairs).
  EXPECT_EQ(visitor.visited.size(), 496u + 465u);
  EXPECT_EQ(std::count_if(visitor.visited.begin(), visitor.visited.end(),
                          [](const Set& set) { return set.front() != 1; }),
            465);
}

TEST(WideSetWalk, ExactExtensionsAreCountedAtOnceAndAskedOnlyWhereASetCanFollow) {
  struct Case {
    int32_t n;
    int32_t percent;
  };
  const std::vector<Case> cases = {{14, 0},  {16, 10}, {16, 100}, {20, 30}, {24, 50},
                                   {28, 60}, {32, 50}, {32, 75},  {32, 90}, {32, 100}};
  uint64_t seed = 40;
  for (const Case& c : cases) {
    const PairRule rule = random_rule(c.n, c.percent, ++seed);
    WideExactVisitor exact{rule, {}};
    WideLengthCounts counts;
    counts.fill(3);
    walk_species_sets(c.n, exact, counts);
    WideRecordingVisitor plain{rule, {}};
    WideLengthCounts expected;
    expected.fill(3);
    walk_species_sets(c.n, plain, expected);
    ASSERT_EQ(counts, expected) << "n = " << c.n << ", " << c.percent << "% forbidden";
    ASSERT_EQ(exact.asked, expected_wide_questions(c.n, rule))
        << "n = " << c.n << ", " << c.percent << "% forbidden";
  }
}

TEST(WideSetWalk, MasksOfSpeciesUpToThirtyTwo) {
  EXPECT_EQ(species_bit<WideSpeciesMask>(32), 0x80000000u);
  EXPECT_EQ(species_up_to<WideSpeciesMask>(32), 0xFFFFFFFFu);
  EXPECT_EQ(species_up_to<WideSpeciesMask>(31), 0x7FFFFFFFu);
  EXPECT_EQ(species_up_to<WideSpeciesMask>(0), 0u);
  EXPECT_EQ(compute::species_count<kMaxWideSpecies>(0xFFFFFFFFu), 32);
  EXPECT_EQ(compute::species_count<kMaxWideSpecies>(0x80010001u), 3);
  EXPECT_EQ(compute::species_count<kMaxSpecies>(0x1FFF), 13);
}

}  // namespace
