#include "sim/output_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/test_support.h"

namespace norvo {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::ScratchDir;

// The names in `folder`, sorted: a failure leaves no temporary file.
std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A target that cannot be published is an output's failure naming the
// file without its folder, and what was at the name stays.
TEST(PublishedFile, RefusedTargetIsAWriteErrorOfThatFile) {
  const struct {
    const char* name;
    std::function<void(const fs::path&)> prepare;
    std::string target;
    Error error;
  } cases[] = {
      {"a folder", [](const fs::path& d) { fs::create_directory(d / "out.txt"); }, "out.txt",
       {ErrorKind::kWrite, "out.txt", "cannot create out.txt: not a regular file"}},
      {"a fifo", [](const fs::path& d) { ASSERT_EQ(mkfifo((d / "out.txt").c_str(), 0644), 0); }, "out.txt",
       {ErrorKind::kWrite, "out.txt", "cannot create out.txt: not a regular file"}},
      {"in a missing folder", [](const fs::path&) {}, "missing/out.txt",
       {ErrorKind::kWrite, "out.txt", "cannot create out.txt: No such file or directory"}},
      {"a loop of links", [](const fs::path& d) { fs::create_symlink("out.txt", d / "out.txt"); }, "out.txt",
       {ErrorKind::kWrite, "out.txt", "cannot create out.txt: Too many levels of symbolic links"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ScratchDir dir;
    c.prepare(dir.path());
    const std::vector<std::string> before = Names(dir.path());
    EXPECT_EQ(WriteWholeFile(dir / c.target, "new"), c.error);
    EXPECT_EQ(Names(dir.path()), before);
  }
}

// The log's file is refused as a published one is, with the same Error.
TEST(CreateOutputFile, RefusedTargetIsAWriteErrorOfThatFile) {
  const ScratchDir dir;
  ASSERT_EQ(mkfifo((dir / "data.txt").c_str(), 0644), 0);
  fs::create_directory(dir / "sub");
  const struct {
    fs::path file;
    Error error;
  } cases[] = {
      {dir / "data.txt", {ErrorKind::kWrite, "data.txt", "cannot create data.txt: not a regular file"}},
      {dir / "sub", {ErrorKind::kWrite, "sub", "cannot create sub: not a regular file"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    Error error;
    EXPECT_EQ(CreateOutputFile(c.file, error), nullptr);
    EXPECT_EQ(error, c.error);
  }
}

// Files published together: when one cannot be, each has an error of its
// own file, the whole one naming the file that failed, and neither old
// file is replaced.
TEST(WriteWholeFiles, OneFailureKeepsEveryOldFileAndNamesEach) {
  const ScratchDir dir;
  dir.Write("map.pgm", "old picture");
  fs::create_directory(dir / "map.yaml");
  const std::vector<Error> errors = WriteWholeFiles({{dir / "map.pgm", "new picture"}, {dir / "map.yaml", "new"}});
  EXPECT_EQ(errors, (std::vector<Error>{
                        {ErrorKind::kWrite, "map.pgm", "cannot write map.pgm: map.yaml could not be written"},
                        {ErrorKind::kWrite, "map.yaml", "cannot create map.yaml: not a regular file"},
                    }));
  EXPECT_EQ(ReadFile(dir / "map.pgm"), "old picture");
  EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"map.pgm", "map.yaml"}));

  fs::remove(dir / "map.yaml");
  EXPECT_TRUE(WriteWholeFiles({{dir / "map.pgm", "new picture"}, {dir / "map.yaml", "new"}}).empty());
  EXPECT_EQ(ReadFile(dir / "map.pgm"), "new picture");
}

}  // namespace
}  // namespace norvo
