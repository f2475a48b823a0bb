#include "sim/log_file.h"

#include <cerrno>
#include <cstring>
#include <string_view>

#include "sim/auv.h"
#include "sim/file_error.h"
#include "sim/number_format.h"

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
  void Integer(long long value) { end_ = FormatInteger(end_, value); }
  // Two blanks before every number but the first of a line.
  void Reals(std::initializer_list<double> values) {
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

constexpr std::size_t kStreamBuffer = 1 << 16;

}  // namespace

LogFile::~LogFile() { Close(); }

void LogFile::Open(const std::string& fileName) {
  Close();
  name_ = fileName;
  error_.reset();
  file_ = std::fopen(fileName.c_str(), "wb");
  if (file_ == nullptr) {
    Fail("cannot create", errno);
    return;
  }
  std::setvbuf(file_, nullptr, _IOFBF, kStreamBuffer);
}

void LogFile::WriteHeader(const auv& robot) {
  LineBuilder line;
  line.Text("% number of circles");
  line.EndLine();
  line.Integer(static_cast<long long>(robot.cx.size()));
  line.EndLine();
  Write(line.data(), line.size());
  for (std::size_t i = 0; i < robot.cx.size(); ++i) {
    LineBuilder circle;
    circle.Reals({robot.cx[i], robot.cy[i], robot.r[i]});
    circle.EndLine();
    Write(circle.data(), circle.size());
  }

  LineBuilder walls;
  walls.Text("% number of wall");
  walls.EndLine();
  walls.Integer(static_cast<long long>(robot.xa.size()));
  walls.EndLine();
  Write(walls.data(), walls.size());
  for (std::size_t i = 0; i < robot.xa.size(); ++i) {
    LineBuilder wall;
    wall.Reals({robot.xa[i], robot.ya[i], robot.xb[i], robot.yb[i]});
    wall.EndLine();
    Write(wall.data(), wall.size());
  }

  LineBuilder columns;
  columns.Text(kColumnHeader);
  columns.EndLine();
  Write(columns.data(), columns.size());
}

void LogFile::WriteStep(long long k, const auv& robot, double u1, double u2, double d) {
  LineBuilder line;
  line.Text(kSeparator);
  line.Integer(k);
  line.Text(kSeparator);
  line.Reals({robot.x, robot.y, robot.theta, robot.v, u1, u2, d});
  line.EndLine();
  Write(line.data(), line.size());
}

void LogFile::Close() {
  if (file_ == nullptr) return;
  if (std::fflush(file_) != 0 && !error_) Fail("cannot write", errno);
  if (std::fclose(file_) != 0 && !error_) Fail("cannot write", errno);
  file_ = nullptr;
}

void LogFile::Write(const char* text, std::size_t size) {
  if (file_ == nullptr || error_) return;
  if (std::fwrite(text, 1, size, file_) != size) Fail("cannot write", errno);
}

void LogFile::Fail(const char* action, int errorNumber) {
  error_ = FileErrorMessage(action, name_, errorNumber);
}

}  // namespace norvo
