// The progress line of a long run.
#include "batch/progress_line.h"

#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>

#include "recordio/terminal.h"

namespace batch {

namespace {

constexpr auto kQuietStart = std::chrono::seconds(1);
constexpr auto kRedrawInterval = std::chrono::milliseconds(250);

void write_all(int fd, const std::string& text) {
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n <= 0) {
      if (n < 0 && errno == EINTR) continue;
      return;  // a terminal that fails takes the progress line with it, nothing else
    }
    written += static_cast<std::size_t>(n);
  }
}

}  // namespace

std::string duration_text(double seconds) {
  const auto whole = static_cast<int64_t>(std::ceil(std::max(seconds, 0.0)));
  if (whole < 60) return fmt::format("{} s", whole);
  if (whole < 3600) return fmt::format("{} min {:02} s", whole / 60, whole % 60);
  return fmt::format("{} h {:02} min", whole / 3600, whole / 60 % 60);
}

std::string progress_text(std::string_view program, int64_t done, int64_t total, double elapsed_seconds) {
  const int64_t percent = total > 0 ? done * 100 / total : 100;
  std::string text = fmt::format("{}: {}% of {} iterations", program, percent, total);
  if (done > 0 && done < total) {
    const double left = elapsed_seconds * static_cast<double>(total - done) / static_cast<double>(done);
    text += ", about " + duration_text(left) + " left";
  }
  return text;
}

ProgressLine::ProgressLine(int fd, std::string program, int64_t total)
    : fd_(fd), active_(recordio::is_terminal(fd)), program_(std::move(program)), total_(total), start_(Clock::now()) {}

ProgressLine::~ProgressLine() { clear(); }

void ProgressLine::update(int64_t done) {
  done_ = done;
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
  const double elapsed = std::chrono::duration<double>(now - start_).count();
  std::string text(1, '\r');
  text += progress_text(program_, done_, total_, elapsed);
  const std::size_t width = text.size() - 1;
  // Blanks over what is left of a longer earlier line.
  if (width < drawn_width_) text.append(drawn_width_ - width, ' ');
  write_all(fd_, text);
  drawn_width_ = std::max(drawn_width_, width);
}

void ProgressLine::clear() {
  if (drawn_width_ == 0) return;
  std::string blank(drawn_width_ + 2, ' ');
  blank.front() = '\r';
  blank.back() = '\r';
  write_all(fd_, blank);
  drawn_width_ = 0;
}

}  // namespace batch
