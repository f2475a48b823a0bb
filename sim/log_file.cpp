#include "sim/log_file.h"

#include <time.h>

#include <array>
#include <bit>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <span>
#include <string_view>

#include "sim/auv.h"
#include "sim/file_error.h"
#include "sim/number_format.h"
#include "sim/output_file.h"
#include "sim/world_lines.h"

namespace norvo {
namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kSeparator = "  ";
constexpr std::string_view kColumnHeader = "%  k   x   y    theta     v     u1     u2    d   ";

// Builds one line in place; the longest is a step line of eight numbers.
class LineBuilder {
 public:
  void Text(std::string_view text) {
    std::memcpy(end_, text.data(), text.size());
    end_ += text.size();
  }
  void Real(double value) { end_ = FormatReal(end_, value); }
  // The same bytes as Real(value), from `last` when it holds this value.
  template <typename LastText>
  void Real(double value, LastText& last) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    if (last.size < 0 || last.bits != bits) {
      last.bits = bits;
      last.size = static_cast<int>(FormatReal(last.text, value) - last.text);
    }
    std::memcpy(end_, last.text, static_cast<std::size_t>(last.size));
    end_ += last.size;
  }
  void Integer(long long value) { end_ = FormatInteger(end_, value); }
  // Two blanks before every number but the first of a line.
  void Reals(std::span<const double> values) {
    bool first = true;
    for (const double value : values) {
      if (!first) Text(kSeparator);
      Real(value);
      first = false;
    }
  }
  void EndLine() { Text(kLineEnd); }
  const char* data() const { return buffer_; }
  std::size_t size() const { return static_cast<std::size_t>(end_ - buffer_); }

 private:
  char buffer_[8 * (kMaxNumberChars + 2) + 64];
  char* end_ = buffer_;
};

// Pending lines are handed to the file in pieces of about this many bytes,
// or sooner when they have waited this long (nanoseconds), so that a reader
// following the log (tail -f) or a SIGKILL finds at most this much missing.
constexpr std::size_t kFlushBytes = 1 << 16;
constexpr std::int64_t kFlushAfterNs = 400'000'000;
// A line that comes this long after the one before is handed on at once:
// steps that slow cost far more than a write each.
constexpr std::int64_t kSlowLineNs = 50'000'000;

// The coarse monotonic clock (a few milliseconds' resolution) costs a
// memory read, not a system call, which keeps the check cheap enough to
// make at every line.
std::int64_t NowNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

}  // namespace

LogFile::~LogFile() { Close(); }

void LogFile::Open(const std::filesystem::path& file) {
  Close();
  inMemory_ = false;
  path_ = file;
  name_ = file.filename().string();
  error_.reset();
  lastStep_ = {};
  pending_.clear();
  pending_.reserve(kFlushBytes + sizeof(LineBuilder));
  committed_ = 0;
  Error error;
  file_ = CreateOutputFile(path_, error);
  if (file_ == nullptr) {
    error_ = std::move(error);
    return;
  }
  std::setvbuf(file_, nullptr, _IONBF, 0);
  lastFlushNs_ = lastLineNs_ = NowNs();
}

void LogFile::OpenInMemory() {
  Close();
  path_.clear();
  name_.clear();
  error_.reset();
  lastStep_ = {};
  pending_.clear();
  committed_ = 0;
  inMemory_ = true;
}

void LogFile::WriteHeader(const auv& robot) {
  if (!Writing()) return;
  // A title line, the number of items, then one line of numbers per item,
  // its fields in the order auv.txt gives them.
  const auto section = [this, &robot](std::string_view title, const auto& lists) {
    const std::size_t count = (robot.*lists[0]).size();
    LineBuilder head;
    head.Text(title);
    head.EndLine();
    head.Integer(static_cast<long long>(count));
    head.EndLine();
    Write(head.data(), head.size());
    for (std::size_t i = 0; i < count; ++i) {
      LineBuilder line;
      line.Reals(LineNumbers(robot, lists, i));
      line.EndLine();
      Write(line.data(), line.size());
    }
  };
  section("% number of circles", kCircleLists);
  section("% number of wall", kWallLists);

  LineBuilder columns;
  columns.Text(kColumnHeader);
  columns.EndLine();
  Write(columns.data(), columns.size());
}

void LogFile::WriteStep(long long k, const auv& robot, double u1, double u2, double d) {
  if (!Writing()) return;
  LineBuilder line;
  line.Text(kSeparator);
  line.Integer(k);
  const std::array<double, kStepColumns> values = {robot.x, robot.y, robot.theta, robot.v, u1, u2, d};
  for (int column = 0; column < kStepColumns; ++column) {
    line.Text(kSeparator);
    line.Real(values[column], lastStep_[column]);
  }
  line.EndLine();
  Write(line.data(), line.size());
}

void LogFile::Close() {
  if (file_ == nullptr) return;
  Flush();
  if (std::fclose(file_) != 0 && !error_) Fail("cannot write", errno);
  file_ = nullptr;
}

void LogFile::Write(const char* text, std::size_t size) {
  if (!Writing()) return;
  pending_.append(text, size);
  if (file_ == nullptr) return;
  const std::int64_t now = NowNs();
  const bool slowLine = now - lastLineNs_ >= kSlowLineNs;
  lastLineNs_ = now;
  if (pending_.size() >= kFlushBytes || slowLine || now - lastFlushNs_ >= kFlushAfterNs) Flush();
}

// On a short write, cuts the file back to the last line end that reached it.
void LogFile::Flush() {
  if (file_ == nullptr || error_ || pending_.empty()) return;
  lastFlushNs_ = NowNs();
  const std::size_t written = std::fwrite(pending_.data(), 1, pending_.size(), file_);
  if (written == pending_.size()) {
    committed_ += written;
    pending_.clear();
    return;
  }
  Fail("cannot write", errno);
  // The file holds committed_ bytes of whole lines and then the first
  // `written` pending bytes, which may stop inside a line.
  const std::string_view reached(pending_.data(), written);
  const std::size_t lastLineEnd = reached.rfind('\n');
  if (lastLineEnd != std::string_view::npos) committed_ += lastLineEnd + 1;
  std::error_code ignored;  // the write error is the one to report
  std::filesystem::resize_file(path_, committed_, ignored);
  pending_.clear();
}

void LogFile::Fail(const char* action, int errorNumber) {
  error_ = SystemError(ErrorKind::kWrite, action, name_, errorNumber);
}

}  // namespace norvo
