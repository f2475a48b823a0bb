#include "app/common/scenario_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "app/batch/folder_run.h"
#include "app/batch/run_table.h"
#include "sim/folder_lock.h"
#include "tests/test_support.h"

namespace norvo {
namespace {

namespace fs = std::filesystem;

// One normal form of a folder however the command line or a dialog spells
// it, and the name a run's table gives it.
TEST(ScenarioFolder, HasOneNormalFormAndName) {
  const fs::path here = fs::current_path();
  const struct {
    const char* given;
    fs::path normal;
    std::string name;
  } cases[] = {
      {"", here, here.filename().string()},
      {".", here, here.filename().string()},
      {"scenes/", here / "scenes", "scenes"},
      {"scenes/./a/../b/", here / "scenes/b", "b"},
      {"..", here.parent_path(), here.parent_path().filename().string()},
      {"/", "/", "root"},
      {"/x//y/", "/x/y", "y"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    EXPECT_EQ(NormalFolder(c.given), c.normal);
    EXPECT_EQ(FolderName(c.given), c.name.empty() ? "root" : c.name);
  }
  EXPECT_EQ(ScenarioFolder(""), fs::path("."));
  EXPECT_EQ(ShownFolder(""), ".");
  EXPECT_EQ(ShownFolder("a\nb"), "$'a\\nb'");
}

// A folder that cannot be entered is a reading failure, one that cannot be
// made a writing one, and --out's folder held by another run is locked:
// each names the folder as its message quotes it.
TEST(FolderErrors, NameTheFolderAsTheirMessageQuotesIt) {
  const testing::ScratchDir dir;
  dir.Write("afile", "");
  const std::string base = dir.path().string();
  const struct {
    std::string dir;
    std::optional<Error> cannotEnter;
    std::optional<Error> cannotCreate;
  } cases[] = {
      {base, std::nullopt, std::nullopt},
      {base + "/missing",
       Error{ErrorKind::kRead, base + "/missing", "cannot enter folder " + base + "/missing: No such file or directory"},
       std::nullopt},
      {base + "/afile", Error{ErrorKind::kRead, base + "/afile", "cannot enter folder " + base + "/afile: Not a directory"},
       Error{ErrorKind::kWrite, base + "/afile", "cannot create folder " + base + "/afile: Not a directory"}},
      {base + "/afile/x\n",
       Error{ErrorKind::kRead, "$'" + base + "/afile/x\\n'",
             "cannot enter folder $'" + base + "/afile/x\\n': Not a directory"},
       Error{ErrorKind::kWrite, "$'" + base + "/afile/x\\n'",
             "cannot create folder $'" + base + "/afile/x\\n': Not a directory"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dir);
    EXPECT_EQ(CannotEnter(c.dir), c.cannotEnter);
    EXPECT_EQ(CreateFolder(c.dir), c.cannotCreate);
  }

  FolderLock held;
  ASSERT_EQ(TakeOutputFolder(dir / "out", held), std::nullopt);
  FolderLock refused;
  const std::optional<Error> locked = TakeOutputFolder(dir / "out", refused);
  ASSERT_TRUE(locked);
  EXPECT_EQ(locked->kind, ErrorKind::kLocked);
  EXPECT_EQ(locked->file, base + "/out");
  EXPECT_TRUE(locked->message.starts_with(base + "/out is being written by another run")) << locked->message;
}

}  // namespace
}  // namespace norvo
