// The built binary, end to end.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>

#include "tests/program_runner.h"
#include "tests/test_support.h"

namespace norvo {
namespace {

using testing::ExpectWholeLines;
using testing::FixturesDir;
using testing::ReadFile;
using testing::RunSimulator;
using testing::RunSimulatorIn;
using testing::ScratchDir;
using testing::WriteFile;
using testing::SourceDir;

TEST(BatchCli, WritesTheGoldenLogAndPrintsASummary) {
  ScratchDir dir;
  dir.CopyScenario(FixturesDir() / "golden/basic");
  // Emptied first, so the log compared below must come from this run and not from a copy that was
  // already in the folder.
  dir.Write("data.txt", "");
  const auto result = RunSimulatorIn(dir.path(), {"--batch", "--no-views", dir.path().string()});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(ReadFile(dir.path() / "data.txt"), ReadFile(FixturesDir() / "golden/basic/data.txt"));
  // The step count and the rounded final pose are part of the expectation, so a change in the
  // arithmetic shows up here as well as in the byte-for-byte comparison of the log.
  EXPECT_EQ(result.out, "1430 steps, final pose x=6.85913 y=-5.61163 theta=-1.331 v=0.197298; wrote data.txt\n");
  EXPECT_EQ(result.err, "");
}

TEST(BatchCli, RunsEveryExampleToItsEnd) {
  int examples = 0;
  for (const auto& entry : std::filesystem::directory_iterator(SourceDir() / "examples")) {
    if (!entry.is_directory()) continue;
    SCOPED_TRACE(entry.path().filename().string());
    ++examples;
    ScratchDir dir;
    dir.CopyScenario(entry.path());
    // No --max-steps here: each example has to end by itself. The views stay on, so drawing is
    // exercised too.
    const auto result = RunSimulatorIn(dir.path(), {"--batch"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(result.out.find(" steps, final pose ") != std::string::npos) << result.out;
    ExpectWholeLines(ReadFile(dir / "data.txt"));
  }
  // Without this, an examples folder with no subfolders would pass, since the loop would check
  // nothing.
  EXPECT_GE(examples, 1);
}

// Status 2 stands for a command line that can't be used, including a folder that can't be entered,
// and status 1 for input files that can't be opened. In all these rows the program must give up
// before it touches data.txt, which is why each run starts with an old log and ends by comparing
// it.
TEST(BatchCli, ReportsBadArgumentsAndFilesWithOneLineAndAStatus) {
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    bool withScenario;
    int status;
    std::string errorPattern;
  } cases[] = {
      {"unknown option", {"--batch", "--fast"}, true, 2, "norvo-simu: unknown option --fast.*\n"},
      {"bad step count", {"--batch", "--max-steps", "ten"}, true, 2, "norvo-simu: --max-steps needs .*'ten'.*\n"},
      {"missing step count", {"--batch", "--max-steps"}, true, 2, "norvo-simu: --max-steps needs .*\n"},
      {"folder that does not exist", {"--batch", "no/such/folder"}, true, 2,
       "norvo-simu: cannot enter folder no/such/folder: No such file or directory\n"},
      {"both input files missing", {"--batch"}, false, 1,
       "norvo-simu: cannot open auv.txt: No such file or directory; "
       "cannot open controller.txt: No such file or directory\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    if (c.withScenario) dir.CopyScenario(FixturesDir() / "fixtures/one_of_each");
    dir.Write("data.txt", "old log");
    const auto result = RunSimulatorIn(dir.path(), c.arguments);
    EXPECT_EQ(result.status, c.status);
    // regex_match needs the whole of standard error to fit, and a dot doesn't match a line end, so
    // a second line of output fails the row.
    EXPECT_TRUE(std::regex_match(result.err, std::regex(c.errorPattern))) << result.err;
    EXPECT_EQ(ReadFile(dir / "data.txt"), "old log");
  }
}

// Only the missing file may be named: the message has no second part about controller.txt, which
// is present here.
TEST(BatchCli, MissingAuvFileNamesItAndKeepsTheLog) {
  ScratchDir dir;
  dir.Write("controller.txt", "1\nu 0 0 0\n");
  dir.Write("data.txt", "old log");
  const auto result = RunSimulatorIn(dir.path(), {"--batch"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "norvo-simu: cannot open auv.txt: No such file or directory\n");
  EXPECT_EQ(ReadFile(dir / "data.txt"), "old log");
}

TEST(BatchCli, LogThatCannotBeCreatedIsAnError) {
  ScratchDir dir;
  dir.CopyScenario(FixturesDir() / "fixtures/one_of_each");
  // A directory under the log's name blocks its creation for every user, root included, so this
  // test needs no unprivileged run.
  std::filesystem::create_directory(dir / "data.txt");
  const auto result = RunSimulatorIn(dir.path(), {"--batch", "--no-views"});
  EXPECT_EQ(result.status, 1);
  // one_of_each holds a "u" command of duration 0, which the note before the run counts.
  EXPECT_EQ(result.err, "controller.txt: 1 line read leniently; norvo-simu --check lists them\n"
                        "norvo-simu: cannot create data.txt: not a regular file\n");
}

TEST(BatchCli, MaxStepsCutsAnEndlessRunShortWithACompleteLog) {
  ScratchDir dir;
  dir.Write("auv.txt", "0 0 0 0\n0\n-10 -10 10 -10\n");
  // The first command lasts 0.3, about three steps of 0.1. The second has reach 0, which can't be
  // met, so the limit of 50 falls within command 2. That reach is also the one line the note
  // counts as read leniently.
  dir.Write("controller.txt", "2\nu 0.1 0.1 0.3\ng 5 5 0\n");
  const auto result = RunSimulatorIn(dir.path(), {"--max-steps", "50", "--batch", "--no-views", dir.path().string()});
  EXPECT_EQ(result.status, 0) << result.err;
  // The folder was given as an argument, so the command suggested in the note repeats it. Runs
  // started without a folder argument get the note without one.
  EXPECT_EQ(result.err,
            "controller.txt: 1 line read leniently; norvo-simu --check " + dir.path().string() +
                " lists them\n"
                "norvo-simu: run cut short by --max-steps after 50 steps, at command 2 of 2\n");
  const std::string log = ReadFile(dir / "data.txt");
  ExpectWholeLines(log);
  // The line end before the number ties the match to the start of a row. Row 50 must be there and
  // row 51 must not, so the limit is exact and its last step is logged.
  EXPECT_TRUE(log.find("\r\n  50  ") != std::string::npos);
  EXPECT_TRUE(log.find("\r\n  51  ") == std::string::npos);
}

// The expected statuses follow the shell's convention of 128 plus the signal number: 128 + 2 = 130
// for SIGINT and 128 + 15 = 143 for SIGTERM.
TEST(BatchCli, StopSignalsEndAnEndlessRunWithACompleteLog) {
  const struct {
    int signal;
    int status;
    const char* name;
  } cases[] = {{SIGINT, 130, "SIGINT"}, {SIGTERM, 143, "SIGTERM"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    dir.Write("auv.txt", "0 0 0 0\n0\n-10 -10 10 -10\n");
    dir.Write("controller.txt", "1\ng 5 5 0\n");
    testing::Launch launch{{"--batch", "--no-views"}};
    launch.workingDir = dir.path();
    testing::RunningProgram program(launch);
    // Wait until the run is well under way, then stop it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // On an error file_size returns the largest value its type holds, which would end the wait at
    // once. A file that doesn't exist yet therefore has to count as size 0.
    const auto logSize = [&dir] {
      std::error_code notYet;
      const auto size = std::filesystem::file_size(dir / "data.txt", notYet);
      return notYet ? 0 : size;
    };
    // 100000 bytes of log show that steps are being written, so the signal arrives in the middle
    // of the work. After the deadline the signal is sent all the same, so a run that never gets
    // going can't hold the test in this loop.
    while (logSize() < 100000 && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The go-to with reach 0 doesn't end by itself, so the signal must be sent before Wait.
    kill(program.pid(), c.signal);
    const auto result = program.Wait();
    EXPECT_EQ(result.status, c.status);
    // A search and not a full match, because the note about the leniently read reach comes first
    // on standard error.
    EXPECT_TRUE(std::regex_search(result.err, std::regex(std::string("stopped by ") + c.name + " after \\d+ steps")))
        << result.err;
    ExpectWholeLines(ReadFile(dir / "data.txt"));
  }
}

TEST(BatchCli, SavesTheFourViewsAndWritesTheSameLogWithoutThem) {
  ScratchDir dir;
  dir.CopyScenario(FixturesDir() / "golden/readers");
  const auto withViews = RunSimulatorIn(dir.path(), {"--batch"});
  EXPECT_EQ(withViews.status, 0) << withViews.err;
  EXPECT_TRUE(withViews.out.ends_with("; wrote data.txt, Im1.bmp, Im2.bmp, Im3.bmp, Im4.bmp\n")) << withViews.out;
  const std::string log = ReadFile(dir / "data.txt");
  for (const char* name : {"Im1.bmp", "Im2.bmp", "Im3.bmp", "Im4.bmp"}) {
    const std::string bitmap = ReadFile(dir / name);
    // Bitmap files begin with the two letters BM. Each file is then removed, so that a bitmap
    // found after the second run could only have been written by that run.
    EXPECT_EQ(bitmap.substr(0, 2), "BM") << name;
    std::filesystem::remove(dir / name);
  }

  const auto withoutViews = RunSimulatorIn(dir.path(), {"--batch", "--no-views"});
  EXPECT_EQ(withoutViews.status, 0) << withoutViews.err;
  EXPECT_TRUE(withoutViews.out.ends_with("; wrote data.txt\n")) << withoutViews.out;
  // Both runs use the same folder, so the first log was kept in memory before the second overwrote
  // it. Drawing must not change a single byte of it.
  EXPECT_EQ(ReadFile(dir / "data.txt"), log);
  EXPECT_EQ(ReadFile(dir / "data.txt"), ReadFile(FixturesDir() / "golden/readers/data.txt"));
  EXPECT_FALSE(std::filesystem::exists(dir / "Im1.bmp"));
}

TEST(BatchCli, RunWithoutStepsWritesNoBitmapAndKeepsOlderOnes) {
  ScratchDir dir;
  dir.Write("auv.txt", "0 0 0 0\n0\n-9 -9 9 -9\n");
  // A command count of 0 gives a run of no steps, so there is no picture to save. The older
  // Im1.bmp must stay as it is, and the summary must not list any bitmap.
  dir.Write("controller.txt", "0\n");
  dir.Write("Im1.bmp", "older");
  const auto result = RunSimulatorIn(dir.path(), {"--batch"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(result.out.starts_with("0 steps,")) << result.out;
  EXPECT_TRUE(result.out.ends_with("; wrote data.txt\n")) << result.out;
  EXPECT_EQ(ReadFile(dir / "Im1.bmp"), "older");
  EXPECT_FALSE(std::filesystem::exists(dir / "Im2.bmp"));
}

TEST(BatchCli, BitmapThatCannotBeWrittenIsAnErrorAndTheOthersAreStillWritten) {
  ScratchDir dir;
  dir.CopyScenario(FixturesDir() / "fixtures/one_of_each");
  // The blocked bitmap is the third of four: Im2.bmp and Im4.bmp on either side of it show that
  // one failure doesn't stop the rest. The status is still 1, although the log is complete.
  std::filesystem::create_directory(dir / "Im3.bmp");
  const auto result = RunSimulatorIn(dir.path(), {"--batch"});
  EXPECT_EQ(result.status, 1);
  EXPECT_TRUE(std::regex_match(result.err, std::regex("controller.txt: 1 line read leniently; .*\n"
                                                      "norvo-simu: cannot write Im3.bmp: .+\n")))
      << result.err;
  EXPECT_TRUE(std::filesystem::is_regular_file(dir / "Im2.bmp"));
  EXPECT_TRUE(std::filesystem::is_regular_file(dir / "Im4.bmp"));
  ExpectWholeLines(ReadFile(dir / "data.txt"));
}

// Two failures in one run: the log is reported first, then the bitmap, and Im2.bmp is written even
// though no log could be created. The go-on-after-failure rule thus covers the log as well as the
// bitmaps.
TEST(BatchCli, LogAndBitmapThatCannotBeWrittenAreBothReported) {
  ScratchDir dir;
  dir.CopyScenario(FixturesDir() / "fixtures/one_of_each");
  std::filesystem::create_directory(dir / "data.txt");
  std::filesystem::create_directory(dir / "Im1.bmp");
  const auto result = RunSimulatorIn(dir.path(), {"--batch"});
  EXPECT_EQ(result.status, 1);
  EXPECT_TRUE(std::regex_match(result.err, std::regex("controller.txt: 1 line read leniently; .*\n"
                                                      "norvo-simu: cannot create data.txt: not a regular file\n"
                                                      "norvo-simu: cannot write Im1.bmp: .+\n")))
      << result.err;
  EXPECT_TRUE(std::filesystem::is_regular_file(dir / "Im2.bmp"));
}

TEST(BatchCli, HelpAndVersion) {
  const auto help = RunSimulator({"--help"});
  // Compared byte for byte with a stored text, so any change to the options or their wording needs
  // the fixture changed with it.
  EXPECT_EQ(help.status, 0);
  // Made from the table of options: the same text, column and all.
  EXPECT_EQ(help.out, ReadFile(FixturesDir() / "fixtures/help.txt"));
  const auto version = RunSimulator({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_TRUE(std::regex_match(version.out, std::regex("norvo-simu \\d+\\.\\d+\\.\\d+\n")));
}

// The window is a module of its own, which only the window needs: a copy
// of the program without it still runs in batch mode and checks, and for
// the window names what could not be loaded instead of crashing.
TEST(BatchCli, OnlyTheWindowNeedsTheWindowModule) {
  ScratchDir dir;
  std::filesystem::create_directory(dir / "bin");
  // Only the program itself is copied, so the new folder has no window module beside it. The same
  // Launch then serves all three modes, with just its arguments and settings changed in between.
  std::filesystem::copy_file(testing::SimulatorBinary(), dir / "bin/norvo-simu");
  dir.CopyScenario(FixturesDir() / "golden/basic");
  testing::Launch launch{{"--batch", "--max-steps", "50", dir.path().string()}};
  launch.program = dir / "bin/norvo-simu";
  const auto batch = testing::RunSimulator(launch);
  EXPECT_EQ(batch.status, 0) << batch.err;
  // The last of the four bitmaps exists, so the views are drawn without the window module.
  EXPECT_TRUE(std::filesystem::exists(dir / "Im4.bmp"));

  launch.arguments = {"--check", dir.path().string()};
  EXPECT_EQ(testing::RunSimulator(launch).status, 0);

  launch.arguments = {dir.path().string()};
  // Qt's offscreen platform needs no display, so the failure seen is that of the missing module
  // and not that of a machine without a screen.
  launch.environment = {"QT_QPA_PLATFORM=offscreen"};
  launch.deadline = std::chrono::seconds(20);
  const auto window = testing::RunSimulator(launch);
  EXPECT_EQ(window.status, 2);
  EXPECT_TRUE(std::regex_match(window.err, std::regex("norvo-simu: the window could not be loaded: .*"
                                                      "norvo-simu-window\\.so: cannot open shared object file: "
                                                      "No such file or directory \\(--batch and --check need no "
                                                      "window\\)\n")))
      << window.err;
}

}  // namespace
}  // namespace norvo
