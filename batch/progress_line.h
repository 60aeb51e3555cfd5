// One line on a terminal that shows how far a long Monte Carlo run has got
// and about how long it still takes, rewritten in place with a carriage
// return and cleared at the end. It names the run (the matrix file, and its
// place among several: "3/30 meadow.csv") and the phase: the work before the
// iterations (kadris counts the observed paths), with the share of its
// branches finished and the time they leave at the rate so far, then the
// share of iterations done. The time left comes from the iterations' own
// rate since the first report of progress, so that the phase before them
// does not distort it. It stays silent when its output is not a terminal and during
// the first second, so that short runs and scripts see nothing.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace batch {

// "12 s", "3 min 05 s", "2 h 07 min".
std::string duration_text(double seconds);

// What the line says, from the state of the run.
struct ProgressState {
  std::string_view program;  // "kadris-batch"
  std::string_view label;    // "3/30 meadow.csv"; empty: none
  std::string_view before;   // the phase before the iterations; empty: "0% of ..."
  int64_t done = 0;          // iterations reported done (0 before the first report)
  int64_t total = 0;
  std::optional<double> seconds_left;
  // The phase before the iterations: its branches finished and in all (none
  // reported: total 0), and the time they leave.
  int64_t branches_done = 0;
  int64_t branches = 0;
  std::optional<double> branch_seconds_left;
};

// "PROGRAM: LABEL: counting the observed paths",
// "PROGRAM: LABEL: counting the observed paths: 37% of 32640 branches, about 2 min 10 s left" or
// "PROGRAM: LABEL: 42% of 100000 iterations, about 1 min 05 s left".
std::string progress_text(const ProgressState& state);

// The seconds left at the iterations' rate between two reports: none until
// the rate has been seen over a second time.
std::optional<double> seconds_left(int64_t first_done, double first_seconds, int64_t done, double seconds,
                                   int64_t total);

class ProgressLine {
 public:
  // Shows progress on `fd` when it is a terminal.
  ProgressLine(int fd, std::string program, int64_t total, std::string label = {}, std::string before = {});
  ~ProgressLine();
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // Iterations `done` have completed.
  void update(int64_t done);
  // Of the phase before the iterations, `done` of `total` branches are
  // finished.
  void update_before(int64_t done, int64_t total);
  // Redraws when due; called while the run goes on.
  void tick();
  // Removes the line, if one was drawn.
  void clear();

 private:
  using Clock = std::chrono::steady_clock;
  void draw(Clock::time_point now);

  int fd_;
  bool active_;
  std::string program_;
  std::string label_;
  std::string before_;
  int64_t total_;
  int64_t done_ = 0;
  Clock::time_point start_;
  std::optional<Clock::time_point> first_report_;
  int64_t first_done_ = 0;
  Clock::time_point last_draw_{};
  int64_t branches_done_ = 0;
  int64_t branches_ = 0;
  std::size_t drawn_width_ = 0;
};

}  // namespace batch
