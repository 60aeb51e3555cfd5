// One line on a terminal that shows how far a long Monte Carlo run has got
// and about how long it still takes, rewritten in place with a carriage
// return and cleared at the end. It stays silent when its output is not a
// terminal and during the first second, so that short runs and scripts see
// nothing.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace batch {

// "PROGRAM: 42% of 100000 iterations, about 1 min 05 s left".
std::string progress_text(std::string_view program, int64_t done, int64_t total, double elapsed_seconds);

// "12 s", "3 min 05 s", "2 h 07 min".
std::string duration_text(double seconds);

class ProgressLine {
 public:
  // Shows progress on `fd` when it is a terminal.
  ProgressLine(int fd, std::string program, int64_t total);
  ~ProgressLine();
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // Iterations `done` have completed.
  void update(int64_t done);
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
  int64_t total_;
  int64_t done_ = 0;
  Clock::time_point start_;
  Clock::time_point last_draw_{};
  std::size_t drawn_width_ = 0;
};

}  // namespace batch
