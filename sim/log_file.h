#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "sim/number_format.h"

namespace norvo {

class auv;

// The run's log, data.txt. Lines end with CR LF on every platform. Like a
// stream, the log goes into a failed state on the first open or write
// error and skips every later write; unlike a silent stream it keeps the
// reason, which Error() gives once the log is closed.
class LogFile {
 public:
  LogFile() = default;
  ~LogFile();
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;

  // Creates or truncates the file and clears any earlier failure.
  void Open(const std::string& fileName);
  // The world: circle count and circles, wall count and walls, then the
  // column header line.
  void WriteHeader(const auv& robot);
  // One step line: k, then the pose after the step's motion, the inputs of
  // the next step and the range measured before the motion.
  void WriteStep(long long k, const auv& robot, double u1, double u2, double d);
  // Flushes and closes; a failure of either is kept as the log's error.
  void Close();

  bool IsOpen() const { return file_ != nullptr; }
  // "cannot create data.txt: Permission denied" and the like, or nothing.
  const std::optional<std::string>& Error() const { return error_; }

 private:
  // The text of one step-line column's last value. Consecutive lines repeat
  // many values (the inputs of a command, a settled speed), and formatting
  // is most of what a step costs.
  struct LastText {
    std::uint64_t bits = 0;
    int size = -1;  // none yet
    char text[kMaxNumberChars];
  };
  static constexpr int kStepColumns = 7;  // x, y, theta, v, u1, u2, d

  void Write(const char* text, std::size_t size);
  void Fail(const char* action, int errorNumber);

  std::array<LastText, kStepColumns> lastStep_{};
  std::string name_;
  std::FILE* file_ = nullptr;
  std::optional<std::string> error_;
};

}  // namespace norvo
