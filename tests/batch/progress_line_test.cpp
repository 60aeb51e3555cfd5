// What the progress line says: the run, the phase, the share of iterations
// and the time left at the iterations' own rate.
#include "batch/progress_line.h"

#include <gtest/gtest.h>

namespace batch {
namespace {

TEST(ProgressText, NamesTheRunAndThePhase) {
  EXPECT_EQ(progress_text({"kadris-batch", "3/30 meadow.csv", "counting the observed paths", 0, 100000, {}}),
            "kadris-batch: 3/30 meadow.csv: counting the observed paths");
  EXPECT_EQ(progress_text({"kadris-batch", "meadow.csv", "counting the observed paths", 42000, 100000, 65.0}),
            "kadris-batch: meadow.csv: 42% of 100000 iterations, about 1 min 05 s left");
  EXPECT_EQ(progress_text({"veltor-batch", "", "", 0, 7, {}}), "veltor-batch: 0% of 7 iterations");
  EXPECT_EQ(progress_text({"veltor-batch", "", "", 500, 1000, {}}), "veltor-batch: 50% of 1000 iterations");
}

TEST(ProgressText, TheCountShowsItsBranchesAndTheTimeTheyLeave) {
  ProgressState state{"kadris-batch", "t256.csv", "counting the observed paths", 0, 1000, {}};
  state.branches = 32640;
  state.branches_done = 12078;
  EXPECT_EQ(progress_text(state), "kadris-batch: t256.csv: counting the observed paths: 37% of 32640 branches");
  state.branch_seconds_left = 130.0;
  EXPECT_EQ(progress_text(state),
            "kadris-batch: t256.csv: counting the observed paths: 37% of 32640 branches, about 2 min 10 s left");
  // Once the iterations report, they alone are shown.
  state.done = 500;
  EXPECT_EQ(progress_text(state), "kadris-batch: t256.csv: 50% of 1000 iterations");
  // The branches' estimate is the rate since the count began: 12078 in 48 s.
  EXPECT_DOUBLE_EQ(*seconds_left(0, 0.0, 12078, 48.0, 32640), 48.0 * (32640 - 12078) / 12078);
}

TEST(ProgressText, TimeLeftComesFromTheIterationsAlone) {
  // Ten seconds of counting before the first report at 500 iterations do not
  // count: 1000 iterations a second since then leave 8.5 s for the rest.
  EXPECT_DOUBLE_EQ(*seconds_left(500, 10.0, 1500, 11.0, 10000), 8.5);
  // No estimate until the rate has been watched for a second.
  EXPECT_FALSE(seconds_left(500, 10.0, 1000, 10.5, 10000));
  EXPECT_FALSE(seconds_left(500, 10.0, 500, 20.0, 10000));
}

TEST(DurationText, RoundsUpToTheShownUnit) {
  EXPECT_EQ(duration_text(0.2), "1 s");
  EXPECT_EQ(duration_text(65), "1 min 05 s");
  EXPECT_EQ(duration_text(7620), "2 h 07 min");
}

}  // namespace
}  // namespace batch
