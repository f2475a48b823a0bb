// norvo-simu --check and the note a batch run gives, through the built binary.
#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <set>
#include <string>

#include "tests/program_runner.h"
#include "tests/test_support.h"

namespace norvo {
namespace {

using testing::RunSimulator;
using testing::RunSimulatorIn;
using testing::ScratchDir;
using testing::WriteFile;

// A set, because directory_iterator gives its entries in no particular order and two listings of
// the same folder must compare equal.
std::set<std::string> FolderContent(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

// Each outcome has its own status: 0 for clean files, 3 for findings, 1 for a file that can't be
// opened and 2 for a command line or folder that can't be used. Findings go to standard output and
// their count to standard error, so a clean pair prints nothing on either.
TEST(CheckCli, PrintsTheFindingsWithAStatusAndWritesNothing) {
  const struct {
    const char* name;
    const char* world;  // nullptr: no auv.txt
    const char* commands;
    std::vector<std::string> arguments;
    int status;
    std::string out;
    std::string err;
  } cases[] = {
      {"clean pair", "0 0 0 0\n0\n-10 -10 10 -10\n", "1\nu 0.1 0.1 1\n", {"--check"}, 0, "", ""},
      {"findings in both files, auv.txt first", "0 0 0 0 junk\n0\n-10 -10 10 -10\n", "1\ng 5 5 0\n",
       {"--check", "."}, 3,
       "auv.txt:1: text after the 4 numbers is ignored: \"junk\"\n"
       "controller.txt:2: reach 0 can never be met (its square does not exceed 0.001): the run does not end by "
       "itself; --max-steps or a stop ends it\n",
       "norvo-simu: 2 findings\n"},
      {"missing auv.txt", nullptr, "1\nu 0 0 1\n", {"--check"}, 1, "",
       "norvo-simu: cannot open auv.txt: No such file or directory\n"},
      {"folder that does not exist", "0 0 0 0\n0\n", "0\n", {"--check", "no/such/folder"}, 2, "",
       "norvo-simu: cannot enter folder no/such/folder: No such file or directory\n"},
      {"check goes alone", "0 0 0 0\n0\n", "0\n", {"--check", "--no-views"}, 2, "",
       "norvo-simu: --max-steps, --no-views and --jobs go with --batch (see norvo-simu --help)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    if (c.world != nullptr) dir.Write("auv.txt", c.world);
    dir.Write("controller.txt", c.commands);
    // Taken after the inputs are written and before the run, so a log or bitmap created by the
    // check would show up as an extra name.
    const std::set<std::string> before = FolderContent(dir.path());
    const auto result = RunSimulatorIn(dir.path(), c.arguments);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(FolderContent(dir.path()), before);
  }
}

// Ten thousand lines that each make a finding: every one listed, with its
// line, and the count after them.
TEST(CheckCli, ListsTenThousandFindingsAndCountsThem) {
  ScratchDir dir;
  std::string world = "0 0 0 0\n0\n";
  for (int i = 0; i < 10000; ++i) world += std::to_string(i) + " 1 2\n";
  dir.Write("auv.txt", world);
  dir.Write("controller.txt", "1\nu 0 0 1\n");
  const auto result = RunSimulatorIn(dir.path(), {"--check"});
  EXPECT_EQ(result.status, 3);
  EXPECT_EQ(result.err, "norvo-simu: 10000 findings\n");
  EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 10000);
  EXPECT_EQ(result.out.rfind("auv.txt:10002: wall line has 3 of its 4 numbers", 0), std::string::npos);
  EXPECT_NE(result.out.find("\nauv.txt:10002: wall line has 3 of its 4 numbers"), std::string::npos);
  EXPECT_EQ(result.out.rfind("auv.txt:3: wall line has 3 of its 4 numbers", 0), 0u);
}

TEST(CheckCli, BatchRunNotesEachLenientFileBeforeItsRun) {
  ScratchDir dir;
  // The space in the name makes the note put quotes around the folder, so that the suggested
  // command can be pasted into a shell as it stands.
  std::filesystem::create_directory(dir / "my scene");
  dir.Write("my scene/auv.txt", "0 0 0 0 x\n1\n0 5 1 y\n-10 -10 10 -10\n");
  dir.Write("my scene/controller.txt", "2\nU 1 1 1\nu 0 0 0\n");
  const auto result = RunSimulatorIn(dir.path(), {"--batch", "--no-views", "my scene"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err,
            "auv.txt: 2 lines read leniently; norvo-simu --check 'my scene' lists them\n"
            "controller.txt: 2 lines read leniently; norvo-simu --check 'my scene' lists them\n");
  EXPECT_TRUE(result.out.find(" steps, final pose ") != std::string::npos) << result.out;
  // What the note points at lists exactly those lines.
  const auto check = RunSimulatorIn(dir.path(), {"--check", "my scene"});
  EXPECT_EQ(check.status, 3);
  EXPECT_EQ(check.err, "norvo-simu: 4 findings\n");
  EXPECT_EQ(check.out,
            "auv.txt:1: text after the 4 numbers is ignored: \"x\"\n"
            "auv.txt:3: text after the 3 numbers is ignored: \"y\"\n"
            "controller.txt:2: kind 'U' is not u or g: taken as a go-to and not drawn\n"
            "controller.txt:3: duration 0 is not positive: the command lasts one step\n");
}

// Files that cannot be opened are told alike by every mode: both named,
// auv.txt first, when both are missing.
TEST(CheckCli, EveryModeNamesTheFilesThatCannotBeOpenedAlike) {
  const struct {
    const char* name;
    bool withWorld;
    bool withCommands;
    std::string err;
  } files[] = {
      {"both missing", false, false,
       "norvo-simu: cannot open auv.txt: No such file or directory; cannot open controller.txt: No such file or "
       "directory\n"},
      {"auv.txt missing", false, true, "norvo-simu: cannot open auv.txt: No such file or directory\n"},
      {"controller.txt missing", true, false, "norvo-simu: cannot open controller.txt: No such file or directory\n"},
  };
  // The empty list is the window's mode, which has no option of its own. With three sets of files
  // this makes nine runs, each in a fresh folder.
  const std::vector<std::vector<std::string>> modes = {{"--batch"}, {"--check"}, {}};
  for (const auto& c : files) {
    for (const auto& mode : modes) {
      SCOPED_TRACE(std::string(c.name) + ", mode " + (mode.empty() ? "window" : mode[0]));
      ScratchDir dir;
      if (c.withWorld) dir.Write("auv.txt", "0 0 0 0\n0\n");
      if (c.withCommands) dir.Write("controller.txt", "0\n");
      testing::Launch launch{mode};
      launch.workingDir = dir.path();
      // A window that opened despite the missing files would wait for its user, so this run gets a
      // time limit.
      launch.deadline = std::chrono::seconds(30);
      // The window's mode on a platform where no box waits for a click.
      launch.environment = {"QT_QPA_PLATFORM=offscreen"};
      const auto result = RunSimulator(launch);
      EXPECT_EQ(result.status, 1);
      // Qt may add lines of its own (a missing XDG_RUNTIME_DIR); ours is first and alone.
      EXPECT_EQ(result.err.substr(0, c.err.size()), c.err) << result.err;
      // The search starts at position 1 to step over the program name that opens our own message.
      // Any later match would be a second message.
      EXPECT_EQ(result.err.find("norvo-simu:", 1), std::string::npos) << result.err;
    }
  }
}

}  // namespace
}  // namespace norvo
