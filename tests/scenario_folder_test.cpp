#include "app/common/scenario_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/batch/run_table.h"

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

}  // namespace
}  // namespace norvo
