// Tests of the random competition matrix: the worked matrices of seed -1, the
// order and number of deviates drawn, the comparison with THETA (equality
// included), the extreme THETAs, and the block that is left alone; and the
// threshold streams of the analyses against the generator for every fill that
// kadris can compute and every THETA that veltor reads.
#include "core/random_matrices.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <vector>

#include "compute/competition_matrix.h"
#include "compute/generator_position.h"
#include "compute/threshold_draw.h"
#include "compute/uniform_deviate.h"
#include "core/competition_table.h"
#include "core/path_analysis.h"

namespace core {
namespace {

using compute::CompetitionMatrix;
using compute::kMaxSpecies;
using compute::UniformDeviateGenerator;

constexpr int32_t kOutside = 7;  // a value no drawing ever writes

CompetitionMatrix filled_with(int32_t value) {
  CompetitionMatrix a;
  for (auto& row : a.cells) row.fill(value);
  return a;
}

std::vector<std::vector<int32_t>> block(const CompetitionMatrix& a, int32_t n) {
  // Copies only the n by n part, turning species numbers from 1 into indices from 0, so a test can
  // compare it apart from the surrounding cells.
  std::vector<std::vector<int32_t>> rows(static_cast<size_t>(n), std::vector<int32_t>(static_cast<size_t>(n)));
  for (int32_t i = 1; i <= n; ++i) {
    for (int32_t j = 1; j <= n; ++j) rows[i - 1][j - 1] = a(i, j);
  }
  return rows;
}

void expect_outside_untouched(const CompetitionMatrix& a, int32_t n) {
  for (int32_t i = 1; i <= kMaxSpecies; ++i) {
    for (int32_t j = 1; j <= kMaxSpecies; ++j) {
      // An entry is outside when either index exceeds n. With n = 0 that is the whole matrix,
      // which the tests without species use.
      if (i > n || j > n) {
        EXPECT_EQ(a(i, j), kOutside) << "entry (" << i << ", " << j << ")";
      }
    }
  }
}

// The generator after `calls` draws from the seed -1.
UniformDeviateGenerator after_draws(int calls) {
  UniformDeviateGenerator g;
  int32_t seed = -1;
  // The first call receives -1 and the later ones the seed it left. Only the generator is
  // returned, so callers that go on drawing after at least one call must supply the seed 1
  // themselves.
  for (int c = 0; c < calls; ++c) g.next(seed);
  return g;
}

const std::vector<std::vector<int32_t>> kFirstWorkedMatrix{{0, 1, 0}, {0, 0, 0}, {1, 1, 0}};
const std::vector<std::vector<int32_t>> kSecondWorkedMatrix{{0, 1, 0}, {0, 0, 0}, {0, 0, 0}};

TEST(DrawCompetitionMatrix, WorkedMatricesOneAfterTheOther) {
  UniformDeviateGenerator g;
  int32_t seed = -1;
  CompetitionMatrix a = filled_with(kOutside);
  draw_competition_matrix(a, g, seed, 3, 0.5f);
  EXPECT_EQ(block(a, 3), kFirstWorkedMatrix);
  EXPECT_EQ(seed, 1);
  expect_outside_untouched(a, 3);

  draw_competition_matrix(a, g, seed, 3, 0.5f);
  EXPECT_EQ(block(a, 3), kSecondWorkedMatrix);
  EXPECT_EQ(seed, 1);
  expect_outside_untouched(a, 3);

  // The eighteen deviates of the two matrices are gone: the next one is the
  // nineteenth of the stream.
  UniformDeviateGenerator reference = after_draws(18);
  int32_t reference_seed = 1;
  // Comparing the next deviate shows that neither too few nor too many were taken, even where the
  // matrices alone would look right.
  EXPECT_EQ(g.next(seed), reference.next(reference_seed));
}

TEST(DrawCompetitionMatrix, WorkedMatricesFromAGeneratorOfItsOwn) {
  UniformDeviateGenerator g;
  int32_t seed = -1;
  CompetitionMatrix a = filled_with(kOutside);
  draw_competition_matrix(a, g, seed, 3, 0.5f);
  EXPECT_EQ(block(a, 3), kFirstWorkedMatrix);
  // Nine deviates for nine cells: the three on the diagonal use theirs up too.
  EXPECT_EQ(g, after_draws(9));
  draw_competition_matrix(a, g, seed, 3, 0.5f);
  EXPECT_EQ(block(a, 3), kSecondWorkedMatrix);
  EXPECT_EQ(g, after_draws(18));
  EXPECT_EQ(seed, 1);
  expect_outside_untouched(a, 3);
}

TEST(DrawCompetitionMatrix, TakesNTimesNDeviatesRowByRow) {
  for (int32_t n = 1; n <= kMaxSpecies; ++n) {
    SCOPED_TRACE(n);
    for (const float theta : {0.25f, 0.5f, 0.9f}) {
      UniformDeviateGenerator g;
      int32_t seed = -1;
      CompetitionMatrix a = filled_with(kOutside);
      draw_competition_matrix(a, g, seed, n, theta);

      UniformDeviateGenerator reference;
      int32_t reference_seed = -1;
      for (int32_t i = 1; i <= n; ++i) {
        for (int32_t j = 1; j <= n; ++j) {
          // The deviate is drawn before the diagonal is looked at. Skipping it there would shift
          // the stream and change the entries that follow.
          const float x = reference.next(reference_seed);
          const int32_t expected = (i != j && x <= theta) ? 1 : 0;
          EXPECT_EQ(a(i, j), expected) << "entry (" << i << ", " << j << ") theta " << theta;
        }
      }
      EXPECT_EQ(g, reference);
      EXPECT_EQ(deviates_per_matrix(n), n * n);
      expect_outside_untouched(a, n);
    }
  }
}

TEST(DrawCompetitionMatrix, ADeviateEqualToThetaGivesOne) {
  // Entry (1, 2) of the first matrix takes the second deviate of the stream.
  UniformDeviateGenerator probe = after_draws(1);
  // The probe has already made its first draw, so it goes on with the seed 1; -1 would stand for a
  // fresh start.
  int32_t probe_seed = 1;
  const float second = probe.next(probe_seed);
  struct Case {
    float theta;
    int32_t entry;
  };
  // The neighbouring floats pin down the comparison: at the deviate itself and just above it the
  // entry is 1, and one step below it is 0.
  for (const Case c : {Case{second, 1}, Case{std::nextafter(second, 0.0f), 0}, Case{std::nextafter(second, 1.0f), 1}}) {
    UniformDeviateGenerator g;
    int32_t seed = -1;
    CompetitionMatrix a;
    draw_competition_matrix(a, g, seed, 2, c.theta);
    EXPECT_EQ(a(1, 2), c.entry) << "theta " << c.theta;
  }
}

TEST(DrawCompetitionMatrix, ThetaOfOneOrMoreSetsEveryOffDiagonalEntry) {
  for (const float theta : {1.0f, 1.5f, 9.999f}) {
    UniformDeviateGenerator g;
    int32_t seed = -1;
    // Fifty matrices of 169 entries test 8450 deviates for each theta, so a rare value near the
    // upper end has a chance to show.
    for (int matrix = 0; matrix < 50; ++matrix) {
      CompetitionMatrix a = filled_with(kOutside);
      draw_competition_matrix(a, g, seed, kMaxSpecies, theta);
      for (int32_t i = 1; i <= kMaxSpecies; ++i) {
        for (int32_t j = 1; j <= kMaxSpecies; ++j) ASSERT_EQ(a(i, j), i == j ? 0 : 1) << theta;
      }
    }
  }
}

TEST(DrawCompetitionMatrix, ThetaBelowZeroClearsEveryEntry) {
  // No deviate is below 0, so a negative theta is never reached, not even by the smallest one.
  for (const float theta : {-0.001f, -1.0f}) {
    UniformDeviateGenerator g;
    int32_t seed = -1;
    for (int matrix = 0; matrix < 50; ++matrix) {
      CompetitionMatrix a = filled_with(kOutside);
      draw_competition_matrix(a, g, seed, 6, theta);
      for (int32_t i = 1; i <= 6; ++i) {
        for (int32_t j = 1; j <= 6; ++j) ASSERT_EQ(a(i, j), 0) << theta;
      }
      expect_outside_untouched(a, 6);
    }
  }
}

TEST(DrawCompetitionMatrix, OneSpeciesDrawsOneDeviateAndClearsItsEntry) {
  UniformDeviateGenerator g;
  int32_t seed = -1;
  CompetitionMatrix a = filled_with(kOutside);
  // Theta 1 would set any entry off the diagonal, so the 0 checked below comes from the diagonal
  // rule and not from the comparison.
  draw_competition_matrix(a, g, seed, 1, 1.0f);
  EXPECT_EQ(a(1, 1), 0);
  EXPECT_EQ(g, after_draws(1));
  EXPECT_EQ(seed, 1);
  expect_outside_untouched(a, 1);
  EXPECT_EQ(deviates_per_matrix(1), 1);
}

TEST(DrawCompetitionMatrix, NoSpeciesDrawsNothing) {
  for (const int32_t n : {0, -1, -5}) {
    UniformDeviateGenerator g;
    int32_t seed = -1;
    CompetitionMatrix a = filled_with(kOutside);
    draw_competition_matrix(a, g, seed, n, 0.5f);
    // The generator still equals a new one and the seed is still -1: without species not even the
    // first draw has taken place.
    EXPECT_EQ(g, UniformDeviateGenerator{}) << n;
    EXPECT_EQ(seed, -1);
    expect_outside_untouched(a, 0);
    EXPECT_EQ(deviates_per_matrix(n), 0);
  }
}

// ------------------------------------------------------- threshold streams

// Chunk starts of a run of n species, and a place far into a long run.
std::vector<int64_t> chunk_starts(int32_t n) {
  const int64_t per_matrix = deviates_per_matrix(n);
  // The places are whole matrices, given in deviates: for 13 species 500 matrices are 500 * 169 =
  // 84500 calls.
  return {0, 500 * per_matrix, 16500 * per_matrix, 999998 * per_matrix};
}

// `matrices` matrices of n species drawn through the stream after `calls`
// deviates and with `draw` from the generator there, entry by entry.
template <class Draw>
void expect_same_matrices(const compute::ThresholdStreams& streams, int64_t calls, int32_t n, int matrices,
                          Draw&& draw) {
  compute::ThresholdStream stream = streams(calls);
  // Generator and seed are both moved to the same place as the stream, so a difference points to
  // the drawing there and not to the matrices before it.
  compute::GeneratorPosition reference = compute::generator_after_calls(calls, streams.seed());
  for (int m = 0; m < matrices; ++m) {
    // Both matrices start with the same filler and are compared whole, so a write outside the n by
    // n block by just one of them shows up as well.
    CompetitionMatrix through_stream = filled_with(kOutside);
    CompetitionMatrix through_generator = filled_with(kOutside);
    draw_matrix(through_stream, stream, n);
    draw(through_generator, reference.generator, reference.seed);
    // A failed assertion leaves only this function, so callers have to ask for a fatal failure
    // themselves if they want to stop.
    ASSERT_EQ(through_stream.cells, through_generator.cells) << "matrix " << m << " after " << calls;
  }
  EXPECT_EQ(stream.seed(), reference.seed);
}

// The fill of kadris for a table of n species with k ones: the cells off the
// diagonal first, then the diagonal's.
double fill_with_ones(int32_t n, int32_t k) {
  CompetitionTable table(n);
  int32_t placed = 0;
  for (const bool diagonal : {false, true}) {
    for (int32_t i = 1; i <= n; ++i) {
      for (int32_t j = 1; j <= n; ++j) {
        // The first pass takes the cells off the diagonal and the second those on it, until k ones
        // are placed. With 13 species, 156 ones give a fill of 1, and only the diagonal carries it
        // beyond, up to 169 / 156.
        if ((i == j) == diagonal && placed < k) {
          table(i, j) = 1;
          ++placed;
        }
      }
    }
  }
  return path_totals(table).fill;
}

TEST(ThresholdDraw, EveryFillOfUpToThirteenSpecies) {
  std::set<double> tried;
  for (int32_t n = 2; n <= kMaxSpecies; ++n) {
    // k runs to n * n, so fills above 1 are included.
    for (int32_t k = 0; k <= n * n; ++k) {
      const double fill = fill_with_ones(n, k);
      // Different tables can share a fill, such as one win among two species and three among
      // three, both 0.5. The set keeps each value from being tried twice.
      if (!tried.insert(fill).second) continue;
      SCOPED_TRACE(testing::Message() << n << " species, " << k << " ones, fill " << fill);
      const compute::ThresholdStreams streams = null_matrix_streams(fill, -1);
      for (const int64_t calls : chunk_starts(n)) {
        // Some draws of other species counts at the same fill, the largest included.
        for (const int32_t drawn : {n, kMaxSpecies}) {
          // The lambda draws for the species count of this round, which may differ from the n that
          // produced the fill; the threshold depends on the fill alone.
          expect_same_matrices(streams, calls, drawn, 20,
                               [drawn, fill](CompetitionMatrix& a, UniformDeviateGenerator& g, int32_t& seed) {
                                 draw_null_matrix(a, g, seed, drawn, fill);
                               });
          // Stops at the first mismatch; otherwise one error would be repeated for the remaining
          // fills.
          if (testing::Test::HasFatalFailure()) return;
        }
      }
    }
  }
  // Guards the sweep itself: if the fills collapsed to a few values, the comparisons would pass
  // while testing little.
  EXPECT_GT(tried.size(), 400u);
}

TEST(ThresholdDraw, EveryThetaThatVeltorReads) {
  // THETA under F5.3: 0.000 to 9.999, and the seeds other than -1.
  std::vector<float> thetas;
  // Steps of 0.001 run to 1.100, a little past the point where every deviate passes; 9.999 then
  // stands for the larger values.
  for (int thousandths = 0; thousandths <= 1100; ++thousandths) {
    char text[16];
    std::snprintf(text, sizeof text, "%d.%03d", thousandths / 1000, thousandths % 1000);
    // Converting the text gives the float nearest to the written decimal, as reading a typed
    // number would. Dividing in float could end on a neighbouring value and move the threshold.
    thetas.push_back(std::strtof(text, nullptr));
  }
  for (const float theta : {9.999f, -0.5f, -0.001f}) thetas.push_back(theta);
  for (const float theta : thetas) {
    SCOPED_TRACE(theta);
    const compute::ThresholdStreams streams = competition_matrix_streams(theta, -1);
    for (const int32_t n : {1, 5, kMaxSpecies}) {
      for (const int64_t calls : chunk_starts(n)) {
        expect_same_matrices(streams, calls, n, 10,
                             [n, theta](CompetitionMatrix& a, UniformDeviateGenerator& g, int32_t& seed) {
                               draw_competition_matrix(a, g, seed, n, theta);
                             });
        if (testing::Test::HasFatalFailure()) return;
      }
    }
  }
  for (const int32_t seed : {-7, 0, 12345}) {
    const compute::ThresholdStreams streams = competition_matrix_streams(0.3f, seed);
    // One start is at the seed itself, the other 84500 calls on, which is 500 matrices of 13
    // species, so both an unused and an advanced state are covered for these seeds.
    for (const int64_t calls : {int64_t{0}, int64_t{84500}}) {
      expect_same_matrices(streams, calls, kMaxSpecies, 30,
                           [](CompetitionMatrix& a, UniformDeviateGenerator& g, int32_t& s) {
                             draw_competition_matrix(a, g, s, kMaxSpecies, 0.3f);
                           });
    }
  }
}

TEST(ThresholdDraw, WorkedMatricesAndNoSpecies) {
  const compute::ThresholdStreams streams = competition_matrix_streams(0.5f, -1);
  compute::ThresholdStream stream = streams(0);
  CompetitionMatrix a = filled_with(kOutside);
  // Drawing for no species must not advance the stream: its seed stays -1, and the next draw still
  // gives the first worked matrix.
  draw_matrix(a, stream, 0);
  expect_outside_untouched(a, 0);
  EXPECT_EQ(stream.seed(), -1);
  draw_matrix(a, stream, 3);
  EXPECT_EQ(block(a, 3), kFirstWorkedMatrix);
  draw_matrix(a, stream, 3);
  EXPECT_EQ(block(a, 3), kSecondWorkedMatrix);
  expect_outside_untouched(a, 3);
  // The stream reports the seed that the generator would have left after its first draw.
  EXPECT_EQ(stream.seed(), 1);
}

}  // namespace
}  // namespace core
