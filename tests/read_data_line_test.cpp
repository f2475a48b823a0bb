/*
 * Checks how ReadDataLine turns raw bytes into data lines: it skips pieces that begin with a
 * percent sign, joins CR LF into one newline and cuts long lines into pieces of at most 255
 * characters. Each case feeds a string through an in-memory file and compares all the pieces
 * returned until null.
 */
#include "sim/scenario/read_data_line.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace norvo {
namespace {

std::vector<std::string> DataLines(const std::string& content) {
  std::FILE* file = fmemopen(const_cast<char*>(content.data()), content.size(), "rb");
  std::vector<std::string> lines;
  // The same buffer takes every read, so each piece is copied into a string before the next call
  // overwrites it.
  char buffer[kLineBufferSize];
  while (ReadDataLine(file, buffer) != nullptr) lines.emplace_back(buffer);
  std::fclose(file);
  return lines;
}

struct ReaderCase {
  const char* name;
  std::string content;
  std::vector<std::string> lines;
};

TEST(ReadDataLine, SplitsSkipsAndPiecesLikeATextModeLineRead) {
  // With the leading percent sign, 254 characters fill one piece of 255 exactly, so whatever
  // follows is judged as a new line.
  const std::string a254(254, 'a');
  const std::string a255(255, 'a');
  const ReaderCase cases[] = {
      {"comments skipped anywhere", "%a\n1\n%b\n%\n2\n", {"1\n", "2\n"}},
      {"blank then percent is data", " % x\n", {" % x\n"}},
      {"empty line is data", "\n\n", {"\n", "\n"}},
      {"last line without newline", "1\n2", {"1\n", "2"}},
      {"CR LF is one line end", "1\r\n%c\r\n2\r\n", {"1\n", "2\n"}},
      {"lone CR is an ordinary character", "1\r2\n", {"1\r2\n"}},
      {"CR at end of file", "1\r", {"1\r"}},
      {"long line in pieces of 255", a255 + "bc\n", {a255, "bc\n"}},
      {"255 characters leave the newline as a line", a255 + "\n", {a255, "\n"}},
      {"CR LF does not count toward the 255", a254 + "\r\n", {a254 + "\n"}},
      {"rest of a long comment is data", "%" + a254 + "tail\n", {"tail\n"}},
      {"rest of a long comment may be a comment", "%" + a254 + "%tail\n1\n", {"1\n"}},
      {"empty file", "", {}},
  };
  for (const ReaderCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DataLines(c.content), c.lines);
  }
}

}  // namespace
}  // namespace norvo
