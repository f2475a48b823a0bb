#include "app/batch/step_report.h"

#include <sys/socket.h>

#include <charconv>

namespace norvo {
namespace {

// Steps between two looks at the clock: a step without views takes about a
// microsecond.
constexpr long long kStepsPerLook = 64;
constexpr std::chrono::milliseconds kInterval{100};

}  // namespace

StepReport::StepReport(int fd) : fd_(fd), lastSent_(std::chrono::steady_clock::now()) {}

void StepReport::AfterStep() {
  ++steps_;
  if (fd_ < 0 || steps_ % kStepsPerLook != 0) return;
  const auto now = std::chrono::steady_clock::now();
  if (now - lastSent_ < kInterval) return;
  lastSent_ = now;
  Send();
}

void StepReport::Send() {
  char text[24];
  char* end = std::to_chars(text, text + sizeof text - 1, steps_).ptr;
  *end++ = '\n';
  const auto size = static_cast<std::size_t>(end - text);
  // Without waiting and without SIGPIPE; a report that does not go at once
  // is dropped. A descriptor that is no socket gets none.
  [[maybe_unused]] const ssize_t sent = send(fd_, text, size, MSG_DONTWAIT | MSG_NOSIGNAL);
}

}  // namespace norvo
