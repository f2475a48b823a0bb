/*
 * Gives tests a throwaway folder, whole-file reading and writing in binary mode, hand-made step
 * samples and a line-ending check for logs. File trouble is thrown as runtime_error, while a
 * malformed log is reported through test assertions. Scenario copying goes through the same read
 * and write helpers, so it fails the same way.
 */
#include "tests/test_support.h"

#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include <gtest/gtest.h>


namespace norvo::testing {

ScratchDir::ScratchDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "norvo-test-XXXXXX").string();
  // mkdtemp replaces the six X's inside the string's own buffer, so pattern holds the real folder
  // name only after this call.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  // Tests may have taken permissions away; give them back so that removal works.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(path_, ignored)) {
    // A folder gets its permissions back before the iterator's next increment descends into it.
    std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
  }
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                               ignored);
  std::filesystem::remove_all(path_, ignored);
}

// The name must be relative, since joining an absolute path would discard path_.
void ScratchDir::Write(const std::string& name, const std::string& content) const {
  WriteFile(path_ / name, content);
}

void WriteFile(const std::filesystem::path& file, const std::string& content) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << content;
  // A failed open leaves the stream in a failed state through the insertion, so this check catches
  // it too.
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

void ScratchDir::CopyScenario(const std::filesystem::path& scenario) const {
  // A missing controller.txt throws after auv.txt has already been copied.
  for (const char* name : {"auv.txt", "controller.txt"}) Write(name, ReadFile(scenario / name));
}

StepSample StepAt(int command, double x, double y, double d) {
  StepSample step;
  step.command = command;
  step.before.x = x;
  step.before.y = y;
  step.d = d;
  return step;
}

std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  std::ostringstream content;
  // An empty file sets failbit on content, not on in, and str() still returns an empty string.
  content << in.rdbuf();
  return content.str();
}

void ExpectWholeLines(const std::string& log) {
  ASSERT_FALSE(log.empty());
  EXPECT_TRUE(log.ends_with("\r\n"));
  for (std::size_t i = log.find('\n'); i != std::string::npos; i = log.find('\n', i + 1)) {
    // Guards log[i - 1] when the log starts with a line feed. For "a\nb\r\n" the ending passes,
    // but the loop stops at byte 1.
    ASSERT_GT(i, 0u);
    ASSERT_EQ(log[i - 1], '\r') << "bare line feed at byte " << i;
  }
}

std::filesystem::path SourceDir() { return NORVO_SOURCE_DIR; }
std::filesystem::path FixturesDir() { return SourceDir() / "tests"; }

}  // namespace norvo::testing
