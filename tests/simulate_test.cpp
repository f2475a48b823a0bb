#include "sim/simulate.h"

#include <array>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "sim/log_file.h"
#include "sim/noise_generator.h"
#include "sim/number_format.h"
#include "sim/range_sensor.h"
#include "sim/scenario/scenario.h"
#include "sim/simulation_run.h"
#include "tests/test_support.h"

namespace norvo {
namespace {

using testing::FixturesDir;
using testing::ReadFile;
using testing::ScratchDir;

constexpr char kColumnHeader[] = "%  k   x   y    theta     v     u1     u2    d   \r\n";
constexpr char kHeaderOnlyEmptyWorld[] =
    "% number of circles\r\n0\r\n% number of wall\r\n0\r\n"
    "%  k   x   y    theta     v     u1     u2    d   \r\n";

// The scenario of `folder`, which must load.
Scenario Load(const std::filesystem::path& folder) {
  ScenarioLoad load = LoadScenario(folder);
  if (!load.scenario) throw std::runtime_error(load.error->message);
  return std::move(*load.scenario);
}

// A run as a --batch run makes it: the noise from the program's start, the
// default dt, the log in `output`.
SimulationRun NewRun(const Scenario& scenario, const std::filesystem::path& output) {
  return SimulationRun(scenario.world, scenario.commands, NoiseGenerator{}, output);
}

class ExpectedLog : public ::testing::TestWithParam<std::string> {};

// The golden logs come from an independent model of the run; the small
// fixture's log was worked out by hand.
TEST_P(ExpectedLog, IsWrittenByteForByte) {
  const std::filesystem::path expected = FixturesDir() / GetParam();
  const ScratchDir scenario;
  scenario.CopyScenario(expected);
  const ScratchDir output;
  SimulationRun run = NewRun(Load(scenario.path()), output.path());
  const RunResult result = Simulate(run);
  EXPECT_EQ(result.end, RunEnd::kCommandsDone);
  EXPECT_FALSE(result.logError);
  EXPECT_EQ(ReadFile(output / "data.txt"), ReadFile(expected / "data.txt"));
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

// The log goes where the run is told, and the scenario's folder is only read.
TEST(Simulate, WritesTheLogIntoTheOutputFolderAndLeavesTheScenarioFolderAlone) {
  const ScratchDir scenario;
  scenario.CopyScenario(FixturesDir() / "golden/basic");
  const ScratchDir output;
  {
    SimulationRun run = NewRun(Load(scenario.path()), output.path());
    EXPECT_FALSE(Simulate(run).logError);
  }
  EXPECT_EQ(ReadFile(output / "data.txt"), ReadFile(FixturesDir() / "golden/basic/data.txt"));
  std::vector<std::string> inScenario;
  for (const auto& entry : std::filesystem::directory_iterator(scenario.path())) {
    inScenario.push_back(entry.path().filename().string());
  }
  std::sort(inScenario.begin(), inScenario.end());
  EXPECT_EQ(inScenario, (std::vector<std::string>{"auv.txt", "controller.txt"}));
  std::vector<std::string> inOutput;
  for (const auto& entry : std::filesystem::directory_iterator(output.path())) {
    inOutput.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(inOutput, (std::vector<std::string>{"data.txt"}));
}

// Each step hands back the pose it measured at, for the views, and the very
// values of its log line.
TEST(Simulate, EachStepReturnsThePoseBeforeItsMotionAndWhatItLogged) {
  const ScratchDir output;
  const Scenario scenario = Load(FixturesDir() / "golden/readers");
  SimulationRun run = NewRun(scenario, output.path());
  ASSERT_FALSE(run.CommandsDone());
  std::string lines;
  auv before = scenario.world;
  while (!run.CommandsDone()) {
    const int command = run.commands().current;
    const StepSample step = run.Step();
    SCOPED_TRACE(step.k);
    ASSERT_EQ(step.k, run.steps());
    EXPECT_EQ(step.command, command);
    EXPECT_EQ(step.before.x, before.x);
    EXPECT_EQ(step.before.y, before.y);
    EXPECT_EQ(step.before.theta, before.theta);
    EXPECT_EQ(step.before.v, before.v);
    EXPECT_EQ(step.d, run.d());
    before = run.robot();
    EXPECT_EQ(step.after.x, before.x);
    EXPECT_EQ(step.after.y, before.y);
    EXPECT_EQ(step.after.theta, before.theta);
    EXPECT_EQ(step.after.v, before.v);
    EXPECT_EQ(step.u1, run.u1());
    EXPECT_EQ(step.u2, run.u2());
    lines += "  " + std::to_string(step.k);
    for (const double value : {step.after.x, step.after.y, step.after.theta, step.after.v, step.u1, step.u2, step.d}) {
      lines += "  " + RealText(value);
    }
    lines += "\r\n";
  }
  ASSERT_GT(run.steps(), 100);
  EXPECT_FALSE(run.Finish(RunEnd::kCommandsDone).logError);
  const std::string log = ReadFile(output / "data.txt");
  const std::size_t header = log.find(kColumnHeader);
  ASSERT_NE(header, std::string::npos);
  EXPECT_EQ(log.substr(header + std::string(kColumnHeader).size()), lines);
}

// A run without a log makes the very steps of a run with one and writes
// nothing; an in-memory log of those steps holds the bytes of the file.
TEST(Simulate, ARunWithoutALogStepsAsOneWithAndItsStepsLogInMemoryAsOnFile) {
  const ScratchDir output;
  // A log of more than one piece handed to a file.
  const Scenario scenario = Load(testing::SourceDir() / "examples/default");
  SimulationRun logged = NewRun(scenario, output.path());
  SimulationRun unlogged(scenario.world, scenario.commands, NoiseGenerator{});
  LogFile memory;
  memory.OpenInMemory();
  memory.WriteHeader(scenario.world);
  while (!logged.CommandsDone()) {
    ASSERT_FALSE(unlogged.CommandsDone());
    const StepSample a = logged.Step();
    const StepSample b = unlogged.Step();
    SCOPED_TRACE(a.k);
    ASSERT_EQ(a.k, b.k);
    EXPECT_EQ(a.command, b.command);
    const auto values = [](const StepSample& s) {
      return std::array{s.before.x, s.before.y, s.d, s.after.x, s.after.y, s.after.theta, s.after.v, s.u1, s.u2};
    };
    EXPECT_EQ(values(a), values(b));
    memory.WriteStep(b.k, unlogged.robot(), b.u1, b.u2, b.d);
  }
  EXPECT_TRUE(unlogged.CommandsDone());
  EXPECT_FALSE(logged.Finish(RunEnd::kCommandsDone).logError);
  EXPECT_FALSE(unlogged.Finish(RunEnd::kCommandsDone).logError);
  memory.Close();
  ASSERT_GT(memory.Text().size(), 1u << 16);
  EXPECT_EQ(memory.Text(), ReadFile(output / "data.txt"));
  memory.OpenInMemory();
  EXPECT_EQ(memory.Text(), "");
}

// Nothing is shared between runs: two runs of one scenario and a run of
// another, stepped in turn or on threads of their own, each write the log
// of a run alone.
TEST(Simulate, RunsInOneProcessAreIndependent) {
  const Scenario basic = Load(FixturesDir() / "golden/basic");
  const Scenario readers = Load(FixturesDir() / "golden/readers");
  const std::string basicLog = ReadFile(FixturesDir() / "golden/basic/data.txt");
  const std::string readersLog = ReadFile(FixturesDir() / "golden/readers/data.txt");
  {
    SCOPED_TRACE("stepped in turn");
    const ScratchDir first, second, other;
    SimulationRun a = NewRun(basic, first.path());
    SimulationRun b = NewRun(basic, second.path());
    SimulationRun c = NewRun(readers, other.path());
    while (!a.CommandsDone() || !b.CommandsDone() || !c.CommandsDone()) {
      for (SimulationRun* run : {&a, &b, &c}) {
        if (!run->CommandsDone()) run->Step();
      }
    }
    for (SimulationRun* run : {&a, &b, &c}) EXPECT_FALSE(run->Finish(RunEnd::kCommandsDone).logError);
    EXPECT_EQ(ReadFile(first / "data.txt"), basicLog);
    EXPECT_EQ(ReadFile(second / "data.txt"), basicLog);
    EXPECT_EQ(ReadFile(other / "data.txt"), readersLog);
  }
  {
    SCOPED_TRACE("on threads");
    const ScratchDir first, second, other;
    RunResult results[3];
    {
      std::vector<std::jthread> threads;
      const std::pair<const Scenario*, const ScratchDir*> runs[] = {
          {&basic, &first}, {&basic, &second}, {&readers, &other}};
      for (int i = 0; i < 3; ++i) {
        threads.emplace_back([&, i] {
          SimulationRun run = NewRun(*runs[i].first, runs[i].second->path());
          results[i] = Simulate(run);
        });
      }
    }
    for (const RunResult& result : results) EXPECT_FALSE(result.logError);
    EXPECT_EQ(ReadFile(first / "data.txt"), basicLog);
    EXPECT_EQ(ReadFile(second / "data.txt"), basicLog);
    EXPECT_EQ(ReadFile(other / "data.txt"), readersLog);
  }
}

// A window lends its generator to each run and takes it back: a second run
// given the first's noise() measures with the draws that follow the first's,
// as one generator over the life of the program would give them.
TEST(Simulate, NoiseLentToASecondRunGoesOnFromTheFirst) {
  const ScratchDir output, secondOutput;
  const Scenario scenario = Load(FixturesDir() / "golden/edge");
  const auv& world = scenario.world;
  NoiseGenerator program;
  const auto expectMeasuredWithTheNextDraw = [&](const StepSample& step) {
    EXPECT_EQ(step.d, MeasureRange(step.before.x, step.before.y, world.xa, world.ya, world.xb, world.yb, world.cx,
                                   world.cy, world.r, program));
  };
  SimulationRun first = NewRun(scenario, output.path());
  while (!first.CommandsDone()) expectMeasuredWithTheNextDraw(first.Step());
  first.Finish(RunEnd::kCommandsDone);
  ASSERT_GT(first.steps(), 1);
  const std::string firstLog = ReadFile(output / "data.txt");
  EXPECT_EQ(firstLog, ReadFile(FixturesDir() / "golden/edge/data.txt"));
  EXPECT_EQ(first.noise(), program);

  SimulationRun second(scenario.world, scenario.commands, first.noise(), secondOutput.path());
  const StepSample firstOfSecond = second.Step();
  NoiseGenerator fresh;
  EXPECT_NE(firstOfSecond.d, MeasureRange(firstOfSecond.before.x, firstOfSecond.before.y, world.xa, world.ya,
                                          world.xb, world.yb, world.cx, world.cy, world.r, fresh))
      << "the second run started the sequence again, at 130";
  expectMeasuredWithTheNextDraw(firstOfSecond);
  while (!second.CommandsDone()) expectMeasuredWithTheNextDraw(second.Step());
  EXPECT_EQ(second.steps(), first.steps());
  EXPECT_EQ(second.noise(), program);
  second.Finish(RunEnd::kCommandsDone);
  // This world's range is about 0, so the noise shows in the log: the
  // first step's line with the draw 130 is the first run's only.
  constexpr char kFirstStepWith130[] = "\r\n  1  0.1  0  0  0.9  0  0  -4.96033e-07\r\n";
  EXPECT_NE(firstLog.find(kFirstStepWith130), std::string::npos);
  const std::string secondLog = ReadFile(secondOutput / "data.txt");
  EXPECT_NE(secondLog.find("\r\n  1  0.1  0  0  0.9  0  0  "), std::string::npos);
  EXPECT_EQ(secondLog.find(kFirstStepWith130), std::string::npos);
}

// dt is the run's: the motion and a 'u' command's time both go by it.
TEST(Simulate, StepsByTheRunsTimeStep) {
  const ScratchDir dir;
  dir.Write("auv.txt", "0 0 0 1\n0\n-10 -10 10 -10\n");
  dir.Write("controller.txt", "1\nu 0 0 1\n");
  const Scenario scenario = Load(dir.path());
  SimulationRun run(scenario.world, scenario.commands, NoiseGenerator{}, dir.path(), RunSettings{0.5});
  EXPECT_EQ(run.dt(), 0.5);
  EXPECT_EQ(run.Step().after.x, 0.5);
  EXPECT_EQ(Simulate(run).steps, 3);
}

// A second Start in a window: the world read again, the command list as the
// first run left it (done), so the log holds its header only.
TEST(Simulate, SecondRunWritesTheHeaderOnlyAndRestartsTheRobot) {
  const ScratchDir dir;
  dir.CopyScenario(FixturesDir() / "fixtures/one_of_each");
  const Scenario scenario = Load(dir.path());
  SimulationRun first = NewRun(scenario, dir.path());
  EXPECT_EQ(Simulate(first).steps, 2);
  EXPECT_DOUBLE_EQ(first.robot().v, 0.02);
  SimulationRun second(Load(dir.path()).world, first.commands(), first.noise(), dir.path());
  const RunResult result = Simulate(second);
  EXPECT_EQ(result.steps, 0);
  EXPECT_EQ(second.robot().v, 0.0);
  const std::string log = ReadFile(dir / "data.txt");
  EXPECT_TRUE(log.ends_with(kColumnHeader)) << log;
}

TEST(Simulate, EmptyCommandListAndEmptyWorldWriteTheHeaderOnly) {
  const ScratchDir dir;
  dir.Write("auv.txt", "0 0 0 0\n-4\n");
  dir.Write("controller.txt", "0\n");
  SimulationRun run = NewRun(Load(dir.path()), dir.path());
  // No step to take, so none to draw.
  EXPECT_TRUE(run.CommandsDone());
  EXPECT_EQ(Simulate(run).steps, 0);
  EXPECT_EQ(ReadFile(dir / "data.txt"), kHeaderOnlyEmptyWorld);
}

TEST(Simulate, WritesAnInfiniteRangeAsInf) {
  const ScratchDir dir;
  dir.Write("auv.txt", "0 0 0 0\n0\n");
  dir.Write("controller.txt", "1\nu 0 0 0\n");
  SimulationRun run = NewRun(Load(dir.path()), dir.path());
  Simulate(run);
  EXPECT_EQ(ReadFile(dir / "data.txt"), std::string(kHeaderOnlyEmptyWorld) + "  1  0  0  0  0  0  0  inf\r\n");
}

// A folder whose auv.txt cannot be read gives no scenario, hence no run to
// touch its log.
TEST(Simulate, UnreadableAuvFileLeavesTheOldLogUntouched) {
  const ScratchDir dir;
  dir.CopyScenario(FixturesDir() / "fixtures/one_of_each");
  dir.Write("data.txt", "old log");
  std::filesystem::remove(dir / "auv.txt");
  const ScenarioLoad load = LoadScenario(dir.path());
  EXPECT_FALSE(load.scenario);
  EXPECT_EQ(load.error, (Error{ErrorKind::kRead, "auv.txt", "cannot open auv.txt: No such file or directory"}));
  EXPECT_EQ(ReadFile(dir / "data.txt"), "old log");
}

TEST(Simulate, LogThatCannotBeCreatedIsReportedWhileTheRunStillSteps) {
  const ScratchDir dir;
  dir.CopyScenario(FixturesDir() / "fixtures/one_of_each");
  std::filesystem::create_directory(dir / "data.txt");
  SimulationRun run = NewRun(Load(dir.path()), dir.path());
  ASSERT_TRUE(run.LogError()) << "known from the start";
  EXPECT_EQ(*run.LogError(), (Error{ErrorKind::kWrite, "data.txt", "cannot create data.txt: not a regular file"}));
  int stepped = 0;
  for (; !run.CommandsDone(); ++stepped) run.Step();
  EXPECT_EQ(stepped, 2);
  EXPECT_DOUBLE_EQ(run.robot().v, 0.02);
  const RunResult result = run.Finish(RunEnd::kCommandsDone);
  EXPECT_EQ(result.steps, 2);
  ASSERT_TRUE(result.logError);
  EXPECT_EQ(result.logError->message, "cannot create data.txt: not a regular file");
}

// A log that is a device (here through a link) is refused as the input
// files are: its writes could block or fail on every line. A full disk is
// the file size limit below.
TEST(Simulate, LogThatIsADeviceIsRefused) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  const ScratchDir dir;
  std::filesystem::create_symlink("/dev/full", dir / "data.txt");
  SimulationRun run = NewRun(Load(FixturesDir() / "golden/basic"), dir.path());
  const RunResult result = Simulate(run);
  EXPECT_EQ(result.steps, 1430) << "the run goes on without its log";
  ASSERT_TRUE(result.logError);
  EXPECT_EQ(result.logError->message, "cannot create data.txt: not a regular file");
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
  const ScratchDir dir;
  // A reach of 0 is never met: the run goes on until the step limit.
  dir.Write("auv.txt", "0 0 0 0\n1\n3 4 1\n-10 -10 10 -10\n");
  dir.Write("controller.txt", "1\ng 5 5 0\n");
  const Scenario scenario = Load(dir.path());
  RunLimits limits;
  limits.maxSteps = 20000;  // about 1.2 MB of log
  std::string fullLog;
  {
    SimulationRun run = NewRun(scenario, dir.path());
    ASSERT_FALSE(Simulate(run, limits).logError);
    fullLog = ReadFile(dir / "data.txt");
  }
  // An odd limit, so that the write that meets it stops inside a line.
  constexpr rlim_t kLimit = 200 * 1024 + 7;
  ASSERT_GT(fullLog.size(), kLimit);
  RunResult result;
  {
    const ScopedFileSizeLimit limit(kLimit);
    if (!limit.set()) GTEST_SKIP() << "cannot lower RLIMIT_FSIZE";
    SimulationRun run = NewRun(scenario, dir.path());
    result = Simulate(run, limits);
  }
  EXPECT_EQ(result.steps, 20000);
  ASSERT_TRUE(result.logError);
  EXPECT_EQ(*result.logError, (Error{ErrorKind::kWrite, "data.txt", "cannot write data.txt: File too large"}));
  const std::string log = ReadFile(dir / "data.txt");
  ASSERT_FALSE(log.empty());
  EXPECT_LE(log.size(), kLimit);
  EXPECT_GT(log.size(), kLimit - 100) << "more than the last partial line was dropped";
  testing::ExpectWholeLines(log);
  EXPECT_EQ(log, fullLog.substr(0, log.size()));
}

TEST(Simulate, LimitsEndTheRunAfterACompleteStep) {
  const ScratchDir dir;
  // A reach of 0 is never met: without a limit this run does not end.
  dir.Write("auv.txt", "0 0 0 0\n0\n-10 -10 10 -10\n");
  dir.Write("controller.txt", "1\ng 5 5 0\n");
  const Scenario scenario = Load(dir.path());
  {
    SimulationRun run = NewRun(scenario, dir.path());
    RunLimits limits;
    limits.maxSteps = 7;
    const RunResult result = Simulate(run, limits);
    EXPECT_EQ(result.end, RunEnd::kMaxSteps);
    EXPECT_EQ(result.steps, 7);
    const std::string log = ReadFile(dir / "data.txt");
    EXPECT_NE(log.find("\r\n  7  "), std::string::npos);
    EXPECT_EQ(log.find("\r\n  8  "), std::string::npos);
    EXPECT_TRUE(log.ends_with("\r\n"));
  }
  {
    SimulationRun run = NewRun(scenario, dir.path());
    RunLimits limits;
    int polls = 0;
    limits.stopRequested = [&] { return ++polls == 3; };
    const RunResult result = Simulate(run, limits);
    EXPECT_EQ(result.end, RunEnd::kStopped);
    EXPECT_EQ(result.steps, 3);
  }
}

}  // namespace
}  // namespace norvo
