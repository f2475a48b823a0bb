/*
 * Keeps one status line on a terminal, redrawn in place. Show limits the rate, cuts the text to
 * the terminal's width and writes it over the old line; Erase takes away what Show left, and the
 * destructor calls it, so no stale line remains.
 */
#include "app/batch/progress_line.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>

namespace norvo {
namespace {

constexpr std::chrono::milliseconds kRedrawInterval{100};
// Back to the start of the line and clear it.
constexpr char kClearLine[] = "\r\x1b[K";

}  // namespace

std::string ProgressText(const Progress& progress) {
  return std::to_string(progress.done) + "/" + std::to_string(progress.total) + " runs done, " +
         std::to_string(progress.running) + " running: " + std::to_string(progress.steps) + " steps, " +
         std::to_string(std::llround(progress.stepsPerSecond)) + " steps/s";
}

ProgressLine::ProgressLine(int fd) : fd_(fd), active_(isatty(fd) == 1) {}

ProgressLine::~ProgressLine() { Erase(); }

void ProgressLine::Show(const Progress& progress) {
  if (!active_) return;
  const auto now = std::chrono::steady_clock::now();
  // An erased line waits for its turn too.
  if (lastDrawn_ && now - *lastDrawn_ < kRedrawInterval) return;
  std::string text = ProgressText(progress);
  // A line that wraps could not be redrawn in place.
  winsize size{};
  // The last column stays free: at width 80, a text of 80 or more bytes is cut to 79. With no
  // known width, or one below 2, the text goes out whole.
  if (ioctl(fd_, TIOCGWINSZ, &size) == 0 && size.ws_col > 1 && text.size() >= size.ws_col) {
    text.resize(size.ws_col - 1u);
  }
  Write(kClearLine + text);
  shown_ = true;
  lastDrawn_ = now;
}

void ProgressLine::Erase() {
  if (!active_ || !shown_) return;
  Write(kClearLine);
  shown_ = false;
}

void ProgressLine::Write(const std::string& text) const {
  std::size_t at = 0;
  while (at < text.size()) {
    const ssize_t written = write(fd_, text.data() + at, text.size() - at);
    if (written < 0 && errno == EINTR) continue;
    // Any other failure drops the rest of the text, without a report.
    if (written <= 0) return;
    at += static_cast<std::size_t>(written);
  }
}

}  // namespace norvo
