#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "sim/error.h"
#include "sim/number_format.h"

namespace norvo {

class auv;

// The log's name in the run's output folder.
inline constexpr char kLogFileName[] = "data.txt";

// The run's log, data.txt. Lines end with CR LF on every platform. Like a
// stream, the log goes into a failed state on the first open or write
// error and skips every later write; unlike a silent stream it keeps the
// reason, which error() gives once the log is closed. After a failed write
// (a full disk, a file size limit) the file is cut back to the end of its
// last complete line, so that it never ends in the middle of one.
//
// Lines reach the file in pieces, at the latest about half a second after
// they were written: a reader following the file sees it grow steadily,
// and a process killed outright loses at most that much.
class LogFile {
 public:
  LogFile() = default;
  ~LogFile();
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;

  // Creates or truncates the file and clears any earlier failure. Errors
  // name the file without its folder. A symbolic link is followed; a
  // target that is not a regular file (a fifo, a device) is never opened:
  // "cannot create data.txt: not a regular file". The open cannot block.
  void Open(const std::filesystem::path& file);
  // Keeps the lines in memory instead, from empty, for a caller that wants
  // the bytes a file would hold: Text() gives them. Never fails.
  void OpenInMemory();
  // The world: circle count and circles, wall count and walls, then the
  // column header line.
  void WriteHeader(const auv& robot);
  // One step line: k, then the pose after the step's motion, the inputs of
  // the next step and the range measured before the motion.
  void WriteStep(long long k, const auv& robot, double u1, double u2, double d);
  // Hands every complete line so far to the file, so that a reader sees
  // them (a paused run); a failure is kept as the log's error.
  void Flush();
  // Flushes and closes; a failure of either is kept as the log's error.
  void Close();

  // "cannot create data.txt: Permission denied" and the like (a write
  // error on data.txt), or nothing.
  const std::optional<Error>& error() const { return error_; }
  // Everything written since OpenInMemory; empty for a log on a file.
  const std::string& Text() const { return inMemory_ ? pending_ : noText_; }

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

  // False for a log that is neither open on a file nor in memory, or that
  // has failed: its lines are not even formatted.
  bool Writing() const { return (file_ != nullptr || inMemory_) && !error_; }
  // Appends one or more complete lines to the pending buffer.
  void Write(const char* text, std::size_t size);
  void Fail(const char* action, int errorNumber);

  std::array<LastText, kStepColumns> lastStep_{};
  std::filesystem::path path_;
  std::string name_;
  // Unbuffered: the stream's count of bytes written is then the count that
  // reached the file, which the cut back after a short write relies on.
  std::FILE* file_ = nullptr;
  // Whole lines not yet handed to the file; in memory, every line.
  std::string pending_;
  bool inMemory_ = false;
  static inline const std::string noText_;
  // Bytes in the file, every one of them part of a complete line.
  std::uintmax_t committed_ = 0;
  // When lines last went to the file, and when the last one came
  // (monotonic nanoseconds).
  std::int64_t lastFlushNs_ = 0;
  std::int64_t lastLineNs_ = 0;
  std::optional<Error> error_;
};

}  // namespace norvo
