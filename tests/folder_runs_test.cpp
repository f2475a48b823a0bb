// norvo-simu --batch with several folders, through the built binary.
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>
#include <new>
#include <vector>

#include "app/batch/folder_runs.h"
#include "app/batch/run_plan.h"
#include "app/common/exit_status.h"
#include "tests/program_runner.h"
#include "tests/test_support.h"

namespace norvo {
namespace {

namespace fs = std::filesystem;
using testing::ExpectWholeLines;
using testing::FixturesDir;
using testing::ReadFile;
using testing::RunSimulatorIn;
using testing::ScratchDir;
using testing::WriteFile;
using testing::SourceDir;

// Checks what a batch over several folders leaves behind: the files in the folders, the two output
// streams and the exit status. Most tests fill a scratch directory with MakeFolder, start the
// built simulator inside it and compare the results with a lone run or with literal text. Folder
// names are given relative to that directory, so they come back unchanged as line prefixes. The
// last two tests stay in this process instead: one hands RunFolders a runner of its own, the other
// asks PlanRuns for its runs by index.
const char* const kOutputs[] = {"data.txt", "Im1.bmp", "Im2.bmp", "Im3.bmp", "Im4.bmp"};
// The tests rely on this one command still being under way after 600000 steps, so that --max-steps
// or a signal ends the run. It also earns one note about a leniently read line, which the exact
// comparison of standard error below expects.
constexpr char kEndless[] = "1\ng 5 5 0\n";
constexpr char kOpenWorld[] = "0 0 0 0\n0\n-10 -10 10 -10\n";

// The scenarios of the comparison: clean, lenient and odd ones.
std::vector<fs::path> Scenarios() {
  // The default example stands both first and last, so one batch holds two folders with equal
  // input. The GNU parallel test takes the first three entries by index, so keep at least three.
  return {SourceDir() / "examples/default", FixturesDir() / "golden/readers", FixturesDir() / "golden/edge",
          FixturesDir() / "fixtures/one_of_each", FixturesDir() / "fixtures/overlaps", SourceDir() / "examples/default"};
}

void MakeFolder(const fs::path& folder, const std::string& world, const std::string& commands) {
  fs::create_directories(folder);
  WriteFile(folder / "auv.txt", world);
  WriteFile(folder / "controller.txt", commands);
}

// "DIR: " before every line.
std::string Prefixed(const std::string& dir, const std::string& text) {
  // Expects text to be empty or to end in a newline, since the scan moves on from the newline it
  // finds. With dir "a", "x\ny\n" becomes "a: x\na: y\n", and empty text gives an empty result.
  std::string out;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find('\n', at);
    out += dir + ": " + text.substr(at, end - at) + "\n";
    at = end + 1;
  }
  return out;
}

// Six folders share four jobs, so some have to wait for a free one and they may finish in any
// order. The expected text is built in argument order, which holds the batch to that order on both
// streams.
TEST(FolderRuns, FourJobsWriteWhatSeparateRunsWrite) {
  ScratchDir dir;
  std::vector<std::string> arguments = {"--batch", "--jobs", "4"};
  std::string expectedOut;
  std::string expectedErr;
  const std::vector<fs::path> scenarios = Scenarios();
  for (std::size_t i = 0; i < scenarios.size(); ++i) {
    const std::string together = "together/" + std::to_string(i);
    const std::string alone = "alone/" + std::to_string(i);
    // Both runs get their own copy of the input, so the files compared at the end cannot be the
    // same ones written twice.
    for (const std::string& folder : {together, alone}) {
      MakeFolder(dir / folder, ReadFile(scenarios[i] / "auv.txt"), ReadFile(scenarios[i] / "controller.txt"));
    }
    arguments.push_back(together);
    // A batch of one folder prints its lines without a folder prefix, which is why Prefixed adds
    // it to the expected text.
    const auto separate = RunSimulatorIn(dir.path(), {"--batch", alone});
    ASSERT_EQ(separate.status, 0) << separate.err;
    // The notes name the folder they were given.
    expectedOut += Prefixed(together, separate.out);
    // A name such as "alone/3" has no special regex characters, so it can serve as the pattern as
    // it is. The name inside the notes is replaced first, then the prefix is added.
    expectedErr += Prefixed(together, std::regex_replace(separate.err, std::regex(alone), together));
  }
  const auto result = RunSimulatorIn(dir.path(), arguments);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, expectedOut);
  EXPECT_EQ(result.err, expectedErr);
  for (std::size_t i = 0; i < scenarios.size(); ++i) {
    SCOPED_TRACE(scenarios[i].string());
    for (const char* name : kOutputs) {
      const fs::path alone = dir / "alone" / std::to_string(i) / name;
      const fs::path together = dir / "together" / std::to_string(i) / name;
      ASSERT_TRUE(fs::exists(alone)) << alone;
      // Comparing inside EXPECT_TRUE keeps the contents of whole logs and bitmaps out of a failure
      // message, which EXPECT_EQ would print.
      EXPECT_TRUE(ReadFile(together) == ReadFile(alone)) << together << " differs";
    }
  }
}

TEST(FolderRuns, ExitStatusIsTheWorstOfTheFolders) {
  ScratchDir dir;
  MakeFolder(dir / "fine", kOpenWorld, "1\nu 0.1 0.1 1\n");
  // The folder exists and lacks just auv.txt, so it passes the check of the arguments and fails
  // when its run starts: status 1, not the 2 of a usage error.
  fs::create_directory(dir / "no_world");
  dir.Write("no_world/controller.txt", "1\nu 0 0 1\n");
  const auto result = RunSimulatorIn(dir.path(), {"--batch", "--no-views", "fine", "no_world", "fine"});
  EXPECT_EQ(result.status, 1);
  // regex_match has to cover the whole output, and "." does not match a newline, so this admits
  // exactly two lines and none from no_world. The folder given twice is reported twice, and the
  // run after the failed one still takes place.
  EXPECT_TRUE(std::regex_match(result.out, std::regex("fine: 11 steps, .*\nfine: 11 steps, .*\n"))) << result.out;
  EXPECT_EQ(result.err, "no_world: norvo-simu: cannot open auv.txt: No such file or directory\n");
  ExpectWholeLines(ReadFile(dir / "fine/data.txt"));
}

TEST(FolderRuns, UsageErrorStopsBeforeAnyRun) {
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    std::string err;
  } cases[] = {
      {"folder that does not exist", {"--batch", "a", "missing", "b"},
       "norvo-simu: cannot enter folder missing: No such file or directory\n"},
      {"a file for a folder", {"--batch", "a", "a/auv.txt"},
       "norvo-simu: cannot enter folder a/auv.txt: Not a directory\n"},
      {"no jobs", {"--batch", "--jobs", "0", "a", "b"},
       "norvo-simu: --jobs needs a whole number of folders from 1 to 1024, not '0' (see norvo-simu --help)\n"},
      {"option after the folders", {"--batch", "a", "b", "--no-views"},
       "norvo-simu: options go before the folders: --no-views (see norvo-simu --help)\n"},
  };
  // In each case the valid folder a comes before the faulty argument. A program that checked its
  // arguments while running would already have written a/data.txt, which the last expectations
  // rule out.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    MakeFolder(dir / "a", kOpenWorld, "1\nu 0 0 1\n");
    MakeFolder(dir / "b", kOpenWorld, "1\nu 0 0 1\n");
    const auto result = RunSimulatorIn(dir.path(), c.arguments);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.out, "");
    EXPECT_FALSE(fs::exists(dir / "a/data.txt"));
    EXPECT_FALSE(fs::exists(dir / "b/data.txt"));
  }
}

std::uintmax_t SizeOf(const fs::path& file) {
  std::error_code notYet;
  // On failure file_size returns the largest uintmax_t, which would look like a huge log and end
  // the wait below at once. A file not yet created therefore counts as 0.
  const auto size = fs::file_size(file, notYet);
  return notYet ? 0 : size;
}

TEST(FolderRuns, StopSignalEndsEveryRunningFolderAndStartsNoNewOne) {
  ScratchDir dir;
  for (const char* folder : {"a", "b", "c"}) MakeFolder(dir / folder, kOpenWorld, kEndless);
  testing::Launch launch{{"--batch", "--no-views", "--jobs", "2", "a", "b", "c"}};
  launch.workingDir = dir.path();
  testing::RunningProgram program(launch);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // Waits until both logs have grown to 100000 bytes, so the signal finds a and b in mid-run while
  // c still waits for one of the two jobs. The deadline keeps a program that writes nothing from
  // hanging the test.
  while ((SizeOf(dir / "a/data.txt") < 100000 || SizeOf(dir / "b/data.txt") < 100000) &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  kill(program.pid(), SIGINT);
  const auto result = program.Wait();
  // The shell's convention for an end by signal: 128 plus SIGINT's number, 2.
  EXPECT_EQ(result.status, 130);
  for (const char* folder : {"a", "b"}) {
    SCOPED_TRACE(folder);
    // The step count depends on when the signal arrives, so it is matched as digits. The group at
    // the front ties the folder name to the start of a line, wherever that line stands in the
    // output.
    EXPECT_TRUE(std::regex_search(result.err, std::regex(std::string("(^|\n)") + folder +
                                                         ": norvo-simu: run stopped by SIGINT after \\d+ steps")))
        << result.err;
    EXPECT_TRUE(std::regex_search(result.out, std::regex(std::string("(^|\n)") + folder + ": \\d+ steps, ")))
        << result.out;
    ExpectWholeLines(ReadFile(dir / folder / "data.txt"));
  }
  EXPECT_TRUE(result.err.ends_with("norvo-simu: stopped by SIGINT; not run: c\n")) << result.err;
  EXPECT_FALSE(fs::exists(dir / "c/data.txt"));
}

TEST(FolderRuns, ProgressLineOnATerminalIsErasedAtTheEnd) {
  ScratchDir dir;
  // Long enough to be drawn a few times: about a second of steps each.
  for (const char* folder : {"a", "b", "c"}) MakeFolder(dir / folder, kOpenWorld, kEndless);
  const std::string binary = testing::SimulatorBinary().string();
  int master = -1;
  const auto started = std::chrono::steady_clock::now();
  // The child gets a terminal for standard input, output and error, which makes the progress line
  // appear. Summaries and progress therefore arrive mixed on the one master descriptor.
  const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // After the fork the child must leave through _exit, or it would run the test program's exit
    // handlers and flush its copied buffers. The codes 126 and 127 show up in the status check as
    // a failed chdir or exec.
    if (chdir(dir.path().c_str()) != 0) _exit(126);
    execl(binary.c_str(), binary.c_str(), "--batch", "--no-views", "--max-steps", "600000", "--jobs", "2", "a", "b",
          "c", static_cast<char*>(nullptr));
    _exit(127);
  }
  std::string screen;
  char buffer[4096];
  // The output is drained before waitpid: a child blocked on a full terminal buffer could not end,
  // and waiting for it first would hang both.
  while (true) {
    const ssize_t got = read(master, buffer, sizeof buffer);
    if (got <= 0) break;  // EIO once the program has ended
    screen.append(buffer, static_cast<std::size_t>(got));
  }
  int status = 0;
  waitpid(pid, &status, 0);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  close(master);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << screen;

  // A draw is a carriage return, the escape sequence that erases to the end of the line, then the
  // text. The groups are runs done, runs going on, total steps and steps per second.
  const std::regex drawn("\r\x1b\\[K(\\d+)/3 runs done, (\\d) running: (\\d+) steps, (\\d+) steps/s");
  int draws = 0;
  bool stepsSeen = false;
  long long lastSteps = 0;
  for (auto it = std::sregex_iterator(screen.begin(), screen.end(), drawn); it != std::sregex_iterator(); ++it) {
    ++draws;
    const long long steps = std::stoll((*it)[3]);
    if (steps > 0 && std::stoll((*it)[4]) > 0) stepsSeen = true;
    // Finished folders keep their steps in the count, which only grows.
    EXPECT_GE(steps, lastSteps) << (*it)[0];
    // A finished run has added its full 600000 steps, so a line saying "2/3 runs done" must show
    // at least 1200000.
    EXPECT_GE(steps, 600000LL * std::stoll((*it)[1])) << (*it)[0];
    lastSteps = steps;
  }
  EXPECT_GE(draws, 1) << screen;
  EXPECT_TRUE(stepsSeen) << screen;
  // Allows ten draws a second and two to spare: 3 seconds permit 32. The time includes the
  // program's start and end, so the bound errs on the generous side.
  EXPECT_LE(draws, seconds * 10 + 2);
  // The summaries (the terminal turns each LF into CR LF), and no progress
  // text left on the last line.
  for (const char* folder : {"a", "b", "c"}) {
    EXPECT_NE(screen.find(std::string(folder) + ": 600000 steps, "), std::string::npos) << screen;
  }
  const std::size_t lastDraw = screen.rfind(" steps/s");
  ASSERT_NE(lastDraw, std::string::npos);
  // Looks for an erase after the last progress text; the one that began that draw lies before
  // lastDraw and does not count.
  EXPECT_NE(screen.find("\r\x1b[K", lastDraw), std::string::npos) << "the last progress line is not erased";
  EXPECT_TRUE(screen.ends_with("\r\x1b[K") || screen.ends_with("\r\n")) << screen.substr(screen.size() - 80);
}

TEST(FolderRuns, NothingButTheSummariesWhenStandardErrorIsNoTerminal) {
  ScratchDir dir;
  for (const char* folder : {"a", "b"}) MakeFolder(dir / folder, kOpenWorld, kEndless);
  const auto result = RunSimulatorIn(dir.path(), {"--batch", "--no-views", "--max-steps", "300000", "a", "b"});
  EXPECT_EQ(result.status, 0) << result.err;
  // An exact comparison, so a single progress line or escape sequence would fail it.
  EXPECT_EQ(result.err,
            "a: controller.txt: 1 line read leniently; norvo-simu --check a lists them\n"
            "a: norvo-simu: run cut short by --max-steps after 300000 steps, at command 1 of 1\n"
            "b: controller.txt: 1 line read leniently; norvo-simu --check b lists them\n"
            "b: norvo-simu: run cut short by --max-steps after 300000 steps, at command 1 of 1\n");
  EXPECT_TRUE(std::regex_match(result.out, std::regex("a: 300000 steps, [^\n]*\nb: 300000 steps, [^\n]*\n")))
      << result.out;
}

// The README's example of GNU parallel on one machine, run as written there.
TEST(FolderRuns, GnuParallelExampleOfTheReadmeWritesWhatSeparateRunsWrite) {
  if (std::system("command -v parallel >/dev/null 2>&1") != 0) GTEST_SKIP() << "GNU parallel is not installed";
  const std::string readme = ReadFile(SourceDir() / "README.md");
  std::smatch example;
  // The command is taken from the README itself, so it must stay there on one line of its own that
  // starts with "parallel --jobs 4 ".
  ASSERT_TRUE(std::regex_search(readme, example, std::regex("\n(parallel --jobs 4 [^\n]*)\n")));
  ScratchDir dir;
  for (int i = 0; i < 3; ++i) {
    const fs::path scenario = Scenarios()[static_cast<std::size_t>(i)];
    for (const char* set : {"runs", "alone"}) {
      MakeFolder(dir / set / ("scene" + std::to_string(i)), ReadFile(scenario / "auv.txt"),
                 ReadFile(scenario / "controller.txt"));
    }
    ASSERT_EQ(RunSimulatorIn(dir.path(), {"--batch", "--no-views", "alone/scene" + std::to_string(i)}).status, 0);
  }
  // The directory of the built simulator goes first in PATH, so the README's bare program name
  // finds this build before an installed one. With /dev/null as input, parallel cannot read from
  // the test's own standard input.
  const std::string command = "cd '" + dir.path().string() + "' && PATH=" + testing::SimulatorBinary().parent_path().string() + ":$PATH " +
                              example[1].str() + " >parallel.out 2>parallel.err </dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0) << ReadFile(dir / "parallel.err");
  for (int i = 0; i < 3; ++i) {
    const std::string scene = "scene" + std::to_string(i);
    EXPECT_TRUE(ReadFile(dir / ("runs/" + scene + "/data.txt")) == ReadFile(dir / ("alone/" + scene + "/data.txt"))) << scene;
    EXPECT_NE(ReadFile(dir / "parallel.out").find(" steps, final pose "), std::string::npos);
  }
}

// In this process, with a runner of the test's own: a folder whose run
// throws, std::bad_alloc as a full memory would, fails alone.
TEST(FolderRuns, AFolderWhoseRunThrowsFailsAloneAndTheOthersGoOn) {
  ScratchDir dir;
  CommandLine commandLine;
  commandLine.mode = CommandLine::Mode::kBatch;
  commandLine.jobs = 2;
  for (const char* folder : {"a", "b", "c", "d"}) {
    MakeFolder(dir / folder, kOpenWorld, "1\nu 0 0 1\n");
    commandLine.dirs.push_back((dir / folder).string());
  }
  // Atomic because with two jobs the runner may be called from several threads at once.
  std::atomic<int> ran{0};
  const FolderRunner runner = [&](const std::string& folder, const FolderRunOptions&, RunOutput& output,
                                  std::atomic<long long>* steps, RunSummary*) {
    // Counted before the throw, so folder b is included and the total reaches 4.
    ++ran;
    steps->store(3);
    if (fs::path(folder).filename() == "b") throw std::bad_alloc();
    output.Out("ran " + fs::path(folder).filename().string());
    return kExitOk;
  };
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  const int status = RunFolders(commandLine, runner);
  const std::string out = ::testing::internal::GetCapturedStdout();
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, kExitFileError);
  EXPECT_EQ(ran.load(), 4);
  const std::string prefix = dir.path().string() + "/";
  // The runner's text has no newline, yet a whole line is expected per folder. Folder b printed
  // nothing before it threw, so it has no line here, just its error below.
  EXPECT_EQ(out, prefix + "a: ran a\n" + prefix + "c: ran c\n" + prefix + "d: ran d\n");
  EXPECT_EQ(err, prefix + "b: norvo-simu: out of memory\n");
}

// A sweep's runs made from their index, as threads take them, and the runs
// from one on, as a stop names those not run: each folder once, its seeds
// as a range; a range that ends at the last seed ends.
TEST(RunPlan, MakesEachRunFromItsIndexAndTellsTheRestAsRanges) {
  CommandLine sweep;
  sweep.dirs = {"x/a", "b"};
  // Both ends belong to the range: 5 to 9 is five seeds, and two folders make ten runs. Seeds vary
  // fastest, so index 4 is x/a with seed 9 and index 5 is b with seed 5.
  sweep.seeds = CommandLine::SeedRange{5, 9};
  sweep.out = "o";
  const RunPlan plan = PlanRuns(sweep);
  ASSERT_FALSE(plan.error);
  ASSERT_EQ(plan.size(), 10u);
  const struct {
    std::size_t index;
    const char* dir;
    std::uint32_t seed;
    // Built from the last part of the folder's path, so "x/a" writes under "o/a", while the label
    // keeps the path as given.
    const char* folder;
    const char* label;
    const char* rest;
  } runs[] = {
      {0, "x/a", 5, "o/a/seed-5", "x/a seed 5", "x/a seeds 5-9, b seeds 5-9"},
      {4, "x/a", 9, "o/a/seed-9", "x/a seed 9", "x/a seed 9, b seeds 5-9"},
      {5, "b", 5, "o/b/seed-5", "b seed 5", "b seeds 5-9"},
      {9, "b", 9, "o/b/seed-9", "b seed 9", "b seed 9"},
  };
  for (const auto& c : runs) {
    SCOPED_TRACE(c.index);
    const PlannedRun run = plan.Run(c.index);
    EXPECT_EQ(run.dir, c.dir);
    EXPECT_EQ(run.folderName, fs::path(c.dir).filename());
    EXPECT_EQ(run.options.seed, c.seed);
    EXPECT_EQ(run.options.outputFolder, c.folder);
    EXPECT_EQ(run.label, c.label);
    EXPECT_EQ(plan.RunsFrom(c.index), c.rest);
  }
  // One past the last run is a valid start and leaves nothing to name.
  EXPECT_EQ(plan.RunsFrom(10), "");

  CommandLine folders;
  folders.dirs = {"a", "b", "c"};
  // A single seed is no sweep: there is one run per folder, all with seed 7, and the list of
  // remaining runs names folders without seeds.
  folders.seed = 7;
  const RunPlan each = PlanRuns(folders);
  ASSERT_EQ(each.size(), 3u);
  EXPECT_EQ(each.Run(2).options.seed, 7u);
  EXPECT_EQ(each.Run(2).options.outputFolder, "");
  EXPECT_EQ(each.RunsFrom(1), "b, c");

  CommandLine last;
  // The upper seed is the largest 32-bit value, so a loop that counted a 32-bit seed up while it
  // was at most the last would wrap to 0 and go on. No folder is given here, and the plan falls
  // back to ".".
  last.seeds = CommandLine::SeedRange{4294967294u, 4294967295u};
  last.out = "o";
  const RunPlan top = PlanRuns(last);
  ASSERT_EQ(top.size(), 2u);
  EXPECT_EQ(top.Run(1).options.seed, 4294967295u);
  EXPECT_EQ(top.RunsFrom(0), ". seeds 4294967294-4294967295");
}

}  // namespace
}  // namespace norvo
