// The progress line of a long run.
#include "batch/progress_line.h"

#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>

#include "formats/text_escape.h"
#include "recordio/terminal.h"

namespace batch {

namespace {

// Keeps one status line up to date on a terminal while a long run goes on. update and
// update_before store the latest counts and go through tick, which holds back redraws in the first
// second and within 250 ms of the last one. draw then estimates the time left, has progress_text
// word the line and writes it over the earlier one. drawn_width_ carries the widest line drawn
// over to clear, which blanks it. The object takes no lock, so calls from several threads need one
// outside it.
constexpr auto kQuietStart = std::chrono::seconds(1);
constexpr auto kRedrawInterval = std::chrono::milliseconds(250);

void write_all(int fd, const std::string& text) {
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n <= 0) {
      // An interrupted write has taken no bytes, so the same rest is tried again.
      if (n < 0 && errno == EINTR) continue;
      return;  // a terminal that fails takes the progress line with it, nothing else
    }
    written += static_cast<std::size_t>(n);
  }
}

}  // namespace

// Rounds up before it picks the form, so 59.2 becomes 60 and reads "1 min 00 s". From an hour on
// the seconds are dropped: 7679 reads "2 h 07 min". Negative input counts as 0.
std::string duration_text(double seconds) {
  const auto whole = static_cast<int64_t>(std::ceil(std::max(seconds, 0.0)));
  if (whole < 60) return fmt::format("{} s", whole);
  if (whole < 3600) return fmt::format("{} min {:02} s", whole / 60, whole % 60);
  return fmt::format("{} h {:02} min", whole / 3600, whole / 60 % 60);
}

std::string progress_text(const ProgressState& state) {
  // The label holds a file name: filtered as the messages are, so that no
  // terminal escape in it reaches the terminal.
  std::string text = fmt::format("{}: ", state.program);
  if (!state.label.empty()) text += fmt::format("{}: ", formats::printable_text(state.label));
  if (state.done == 0 && !state.before.empty()) {
    text += formats::printable_text(state.before);
    if (state.branches > 0) {
      text += fmt::format(": {}% of {} branches", state.branches_done * 100 / state.branches, state.branches);
      if (state.branch_seconds_left && state.branches_done < state.branches) {
        text += ", about " + duration_text(*state.branch_seconds_left) + " left";
      }
    }
    return text;
  }
  // The division rounds down, so 999 of 1000 reads 99% and 100% waits for the last iteration. A
  // total of 0 reads 100% instead of dividing by zero.
  const int64_t percent = state.total > 0 ? state.done * 100 / state.total : 100;
  text += fmt::format("{}% of {} iterations", percent, state.total);
  if (state.seconds_left && state.done < state.total) text += ", about " + duration_text(*state.seconds_left) + " left";
  return text;
}

std::optional<double> seconds_left(int64_t first_done, double first_seconds, int64_t done, double seconds,
                                   int64_t total) {
  constexpr double kShortestWatch = 1.0;
  const double watched = seconds - first_seconds;
  // No progress since the first report would make the divisor below zero or less.
  if (done <= first_done || watched < kShortestWatch) return std::nullopt;
  // With 100 done at 2 s and 300 at 6 s of 1000 in all: 4 * 700 / 200 = 14 s.
  return watched * static_cast<double>(total - done) / static_cast<double>(done - first_done);
}

ProgressLine::ProgressLine(int fd, std::string program, int64_t total, std::string label, std::string before)
    : fd_(fd),
      active_(recordio::is_terminal(fd)),
      program_(std::move(program)),
      label_(std::move(label)),
      before_(std::move(before)),
      total_(total),
      start_(Clock::now()) {}

ProgressLine::~ProgressLine() { clear(); }

void ProgressLine::update(int64_t done) {
  // The first report is only the baseline of the rate; work done before it is not counted.
  if (!first_report_) {
    first_report_ = Clock::now();
    first_done_ = done;
  }
  done_ = done;
  tick();
}

void ProgressLine::update_before(int64_t done, int64_t total) {
  branches_done_ = done;
  branches_ = total;
  tick();
}

void ProgressLine::tick() {
  if (!active_) return;
  const Clock::time_point now = Clock::now();
  if (now - start_ < kQuietStart || now - last_draw_ < kRedrawInterval) return;
  draw(now);
}

void ProgressLine::draw(Clock::time_point now) {
  last_draw_ = now;
  const auto since_start = [this](Clock::time_point t) { return std::chrono::duration<double>(t - start_).count(); };
  // Filled by position, so the order must follow the fields of ProgressState. Its views point into
  // this object's strings.
  ProgressState state{program_, label_, before_, done_, total_, std::nullopt, branches_done_, branches_, std::nullopt};
  // The branches' rate is taken from the start: the count begins at once.
  state.branch_seconds_left = seconds_left(0, 0.0, branches_done_, since_start(now), branches_);
  if (first_report_) {
    state.seconds_left = seconds_left(first_done_, since_start(*first_report_), done_, since_start(now), total_);
  }
  std::string text(1, '\r');
  text += progress_text(state);
  const std::size_t width = text.size() - 1;
  // Blanks over what is left of a longer earlier line.
  if (width < drawn_width_) text.append(drawn_width_ - width, ' ');
  write_all(fd_, text);
  drawn_width_ = std::max(drawn_width_, width);
}

void ProgressLine::clear() {
  if (drawn_width_ == 0) return;
  // For a width of 10: a return, 10 blanks and a return, which leaves the cursor at the start of
  // an empty line.
  std::string blank(drawn_width_ + 2, ' ');
  blank.front() = '\r';
  blank.back() = '\r';
  write_all(fd_, blank);
  drawn_width_ = 0;
}

}  // namespace batch
