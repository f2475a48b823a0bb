#include "sim/simulate.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <stdexcept>
#include <filesystem>
#include <string>

#include "sim/file_error.h"
#include "tests/test_support.h"

namespace norvo {
namespace {

using testing::FixturesDir;
using testing::ReadFile;
using testing::ScopedWorkDir;

constexpr char kHeaderOnlyEmptyWorld[] =
    "% number of circles\r\n0\r\n% number of wall\r\n0\r\n"
    "%  k   x   y    theta     v     u1     u2    d   \r\n";

// A run as Start makes it, in a new process: the window state is built from
// the folder's files, dt is 0.1, the noise starts afresh.
class StartedRun {
 public:
  StartedRun() : form_(state_) { state_.dt = 0.1; }
  RunResult Simulate(const RunLimits& limits = {}) { return norvo::Simulate(state_, limits); }
  MainWindowState& state() { return state_; }

 private:
  MainWindowState state_;
  testing::ScopedForm1 form_;
};

class ExpectedLog : public ::testing::TestWithParam<std::string> {};

// The golden logs come from an independent model of the run; the small
// fixture's log was worked out by hand.
TEST_P(ExpectedLog, IsWrittenByteForByte) {
  ScopedWorkDir dir;
  const std::filesystem::path scenario = FixturesDir() / GetParam();
  dir.CopyScenario(scenario);
  StartedRun run;
  const RunResult result = run.Simulate();
  EXPECT_EQ(result.end, RunEnd::kCommandsDone);
  EXPECT_FALSE(result.logError);
  EXPECT_EQ(ReadFile("data.txt"), ReadFile(scenario / "data.txt"));
}

INSTANTIATE_TEST_SUITE_P(Scenarios, ExpectedLog,
                         ::testing::Values("golden/basic", "golden/readers", "golden/edge", "fixtures/one_of_each"),
                         [](const auto& info) {
                           std::string name = info.param;
                           for (char& c : name) {
                             if (c == '/') c = '_';
                           }
                           return name;
                         });

TEST(Simulate, SecondRunWritesTheHeaderOnlyAndRestartsTheRobot) {
  ScopedWorkDir dir;
  dir.CopyScenario(FixturesDir() / "fixtures/one_of_each");
  StartedRun run;
  EXPECT_EQ(run.Simulate().steps, 2);
  EXPECT_DOUBLE_EQ(run.state().robot.v, 0.02);
  const RunResult second = run.Simulate();
  EXPECT_EQ(second.steps, 0);
  EXPECT_EQ(run.state().robot.v, 0.0);
  const std::string log = ReadFile("data.txt");
  EXPECT_TRUE(log.ends_with("%  k   x   y    theta     v     u1     u2    d   \r\n")) << log;
}

TEST(Simulate, EmptyCommandListAndEmptyWorldWriteTheHeaderOnly) {
  ScopedWorkDir dir;
  dir.Write("auv.txt", "0 0 0 0\n-4\n");
  dir.Write("controller.txt", "0\n");
  StartedRun run;
  int drawn = 0;
  run.state().updateViews = [&](double, double, double) { ++drawn; };
  EXPECT_EQ(run.Simulate().steps, 0);
  EXPECT_EQ(drawn, 0);
  EXPECT_EQ(ReadFile("data.txt"), kHeaderOnlyEmptyWorld);
}

TEST(Simulate, WritesAnInfiniteRangeAsInf) {
  ScopedWorkDir dir;
  dir.Write("auv.txt", "0 0 0 0\n0\n");
  dir.Write("controller.txt", "1\nu 0 0 0\n");
  StartedRun run;
  run.Simulate();
  EXPECT_EQ(ReadFile("data.txt"), std::string(kHeaderOnlyEmptyWorld) + "  1  0  0  0  0  0  0  inf\r\n");
}

TEST(Simulate, UnreadableAuvFileLeavesTheOldLogUntouched) {
  ScopedWorkDir dir;
  dir.CopyScenario(FixturesDir() / "fixtures/one_of_each");
  StartedRun run;
  dir.Write("data.txt", "old log");
  std::filesystem::remove("auv.txt");
  EXPECT_THROW(run.Simulate(), FileError);
  EXPECT_EQ(ReadFile("data.txt"), "old log");
}

TEST(Simulate, LogThatCannotBeCreatedIsReportedWhileTheRunStillSteps) {
  ScopedWorkDir dir;
  dir.CopyScenario(FixturesDir() / "fixtures/one_of_each");
  std::filesystem::create_directory("data.txt");
  StartedRun run;
  int drawn = 0;
  run.state().updateViews = [&](double, double, double) { ++drawn; };
  const RunResult result = run.Simulate();
  EXPECT_EQ(result.steps, 2);
  EXPECT_EQ(drawn, 2);
  ASSERT_TRUE(result.logError);
  EXPECT_EQ(*result.logError, "cannot create data.txt: Is a directory");
}

TEST(Simulate, WriteErrorIsReported) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  ScopedWorkDir dir;
  dir.CopyScenario(FixturesDir() / "golden/basic");
  std::filesystem::create_symlink("/dev/full", "data.txt");
  StartedRun run;
  const RunResult result = run.Simulate();
  ASSERT_TRUE(result.logError);
  EXPECT_EQ(*result.logError, "cannot write data.txt: No space left on device");
}

// Lowers the soft limit on the size of files this process writes, with
// SIGXFSZ ignored, so that a write past it comes back short and then fails
// with EFBIG: a full disk that needs no privileges. Both are restored.
class ScopedFileSizeLimit {
 public:
  explicit ScopedFileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &previous_);
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit lowered = previous_;
    lowered.rlim_cur = bytes;
    set_ = setrlimit(RLIMIT_FSIZE, &lowered) == 0;
  }
  ~ScopedFileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previousHandler_);
  }
  ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
  ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;
  bool set() const { return set_; }

 private:
  rlimit previous_{};
  void (*previousHandler_)(int) = SIG_DFL;
  bool set_ = false;
};

TEST(Simulate, ShortWriteLeavesOnlyTheWholeLinesBeforeIt) {
  ScopedWorkDir dir;
  // A reach of 0 is never met: the run goes on until the step limit.
  dir.Write("auv.txt", "0 0 0 0\n1\n3 4 1\n-10 -10 10 -10\n");
  dir.Write("controller.txt", "1\ng 5 5 0\n");
  RunLimits limits;
  limits.maxSteps = 20000;  // about 1.2 MB of log
  std::string fullLog;
  {
    StartedRun run;
    ASSERT_FALSE(run.Simulate(limits).logError);
    fullLog = ReadFile("data.txt");
  }
  // An odd limit, so that the write that meets it stops inside a line.
  constexpr rlim_t kLimit = 200 * 1024 + 7;
  ASSERT_GT(fullLog.size(), kLimit);
  RunResult result;
  {
    const ScopedFileSizeLimit limit(kLimit);
    if (!limit.set()) GTEST_SKIP() << "cannot lower RLIMIT_FSIZE";
    StartedRun run;
    result = run.Simulate(limits);
  }
  EXPECT_EQ(result.steps, 20000);
  ASSERT_TRUE(result.logError);
  EXPECT_EQ(*result.logError, "cannot write data.txt: File too large");
  const std::string log = ReadFile("data.txt");
  ASSERT_FALSE(log.empty());
  EXPECT_LE(log.size(), kLimit);
  EXPECT_GT(log.size(), kLimit - 100) << "more than the last partial line was dropped";
  testing::ExpectWholeLines(log);
  EXPECT_EQ(log, fullLog.substr(0, log.size()));
}

// The run binds Form1 for its own duration; a second state's run while one
// is bound would be two runs at once.
TEST(Simulate, BindsForm1OnlyForTheRunAndRefusesASecondStateMeanwhile) {
  ScopedWorkDir dir;
  dir.CopyScenario(FixturesDir() / "fixtures/one_of_each");
  testing::ResetSensorNoise();
  MainWindowState state;
  state.dt = 0.1;
  MainWindowState other;
  bool bound = false;
  std::string refused;
  state.updateViews = [&](double, double, double) {
    bound = Form1 == &state;
    try {
      const Form1Binding second(other);
    } catch (const std::logic_error& error) {
      refused = error.what();
    }
  };
  ASSERT_EQ(Form1, nullptr);
  EXPECT_EQ(norvo::Simulate(state).steps, 2);
  EXPECT_TRUE(bound);
  EXPECT_EQ(refused, "Form1 is bound to another window state: two runs at once");
  EXPECT_EQ(Form1, nullptr);
}

TEST(Simulate, LimitsEndTheRunAfterACompleteStep) {
  ScopedWorkDir dir;
  // A reach of 0 is never met: without a limit this run does not end.
  dir.Write("auv.txt", "0 0 0 0\n0\n-10 -10 10 -10\n");
  dir.Write("controller.txt", "1\ng 5 5 0\n");
  {
    StartedRun run;
    RunLimits limits;
    limits.maxSteps = 7;
    const RunResult result = run.Simulate(limits);
    EXPECT_EQ(result.end, RunEnd::kMaxSteps);
    EXPECT_EQ(result.steps, 7);
    const std::string log = ReadFile("data.txt");
    EXPECT_NE(log.find("\r\n  7  "), std::string::npos);
    EXPECT_EQ(log.find("\r\n  8  "), std::string::npos);
    EXPECT_TRUE(log.ends_with("\r\n"));
  }
  {
    StartedRun run;
    RunLimits limits;
    int polls = 0;
    limits.stopRequested = [&] { return ++polls == 3; };
    const RunResult result = run.Simulate(limits);
    EXPECT_EQ(result.end, RunEnd::kStopped);
    EXPECT_EQ(result.steps, 3);
  }
}

}  // namespace
}  // namespace norvo
