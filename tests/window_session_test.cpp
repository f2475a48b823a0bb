// The window's session without a window: what is loaded, the noise, the
// runs it starts from the event loop, the timeline and the readout.
#include "app/window/window_session.h"

#include <gtest/gtest.h>

#include <QTest>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/program_runner.h"
#include "tests/test_support.h"

namespace norvo {
namespace {

using testing::FixturesDir;
using testing::ReadFile;
using testing::ScratchDir;

const char* const kBitmaps[] = {"Im1.bmp", "Im2.bmp", "Im3.bmp", "Im4.bmp"};

// Starts a run as the window does: its end hands back to the session.
WindowSession::Outcome Start(WindowSession& session) {
  return session.Start({[] {}, [&session] { session.EndRun(); }});
}

// A run to its end, the event loop turning meanwhile.
void RunToTheEnd(WindowSession& session) {
  ASSERT_TRUE(Start(session).Done());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !session.IsRunning(); }, 60000)) << "the run did not end";
}

// A run paused at once, `steps` steps made one at a time, then stopped.
void RunSteps(WindowSession& session, int steps) {
  ASSERT_TRUE(Start(session).Done());
  ASSERT_EQ(session.PauseOrResume(), WindowTask::kPauseRun);
  for (int i = 0; i < steps; ++i) ASSERT_EQ(session.StepPaused(), WindowTask::kStepRun);
  ASSERT_EQ(session.Stop("Stop"), WindowTask::kStopRun);
  ASSERT_EQ(session.State(), WindowState::kStopped);
}

// The endless run of a go-to whose reach is never met.
void WriteEndlessRun(const ScratchDir& dir) {
  dir.Write("auv.txt", "0 0 0 0\n1\n3 4 1\n-10 -10 10 -10\n");
  dir.Write("controller.txt", "1\ng 5 5 0\n");
}

bool Shows(const WindowSession& session, const std::string& text) {
  return session.Readout(true).find(text) != std::string::npos;
}

// Four views of the step shown, as saved into a folder of their own.
std::vector<std::string> ShownBitmaps(WindowSession& session, const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  EXPECT_EQ(session.SaveViewsAtShownStep(folder), std::nullopt);
  std::vector<std::string> bitmaps;
  for (const char* name : kBitmaps) bitmaps.push_back(ReadFile(folder / name));
  return bitmaps;
}

std::vector<std::string> Bitmaps(const std::filesystem::path& folder) {
  std::vector<std::string> bitmaps;
  for (const char* name : kBitmaps) bitmaps.push_back(ReadFile(folder / name));
  return bitmaps;
}

void ShowStep(WindowSession& session, long long k) {
  session.RequestStep(k);
  session.SettleTimeline();
}

// The seed and width given at start-up, or as the Noise dialog's texts,
// are read as --seed and --range-noise read them: what they refuse changes
// nothing; what they take gives the next Start the independent model's log
// for them, and the readout shows them before and after.
TEST(WindowSession, NoiseFromStartUpOrFromTextsGivesTheLogOfTheCommandLine) {
  const struct {
    const char* seed;
    const char* width;
  } refused[] = {{"", "0.05"},    {"-1", "0.05"},   {"4294967296", "0.05"}, {"4.2", "0.05"}, {"x", "0.05"},
                 {"4242", ""},    {"4242", "-1"},   {"4242", "inf"},        {"4242", "nan"}, {"4242", "0,05"}};
  for (const bool fromText : {false, true}) {
    SCOPED_TRACE(fromText ? "texts" : "start-up");
    const ScratchDir dir;
    dir.CopyScenario(FixturesDir() / "golden/seeded");
    WindowSession session(dir.path());
    EXPECT_TRUE(Shows(session, "range noise seed 1, width 1e-06\n")) << session.Readout(true);
    if (fromText) {
      for (const auto& c : refused) {
        SCOPED_TRACE(std::string(c.seed) + " / " + c.width);
        const std::optional<QString> why = session.SetRangeNoise(QString(c.seed), QString(c.width));
        ASSERT_TRUE(why.has_value());
        EXPECT_FALSE(why->isEmpty());
        EXPECT_TRUE(Shows(session, "range noise seed 1, width 1e-06\n")) << session.Readout(true);
      }
      EXPECT_EQ(session.SetRangeNoise(" 4242 ", "5e-2"), std::nullopt);
    } else {
      session.SetRangeNoise(4242, 0.05);
    }
    EXPECT_TRUE(Shows(session, "range noise seed 4242, width 0.05\n")) << session.Readout(true);
    ASSERT_TRUE(Start(session).Done());
    EXPECT_TRUE(session.SetRangeNoise("7", "0").has_value()) << "not during a run";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !session.IsRunning(); }, 60000)) << "the run did not end";
    EXPECT_TRUE(ReadFile(dir / "data.txt") == ReadFile(FixturesDir() / "golden/seeded/data.txt"));
    EXPECT_TRUE(Shows(session, "range noise seed 4242, width 0.05\n")) << session.Readout(true);
    // An exported plot is titled with the noise of the run it shows, not
    // with what is set for the next one.
    ASSERT_EQ(session.SetRangeNoise("7", "0"), std::nullopt);
    EXPECT_EQ(session.PlotTitle(2, 40), dir.path().filename().string() +
                                            " \u00b7 range noise seed 4242, width 0.05 \u00b7 steps 2 to 40 (t = 0.2 to 4)");
  }
}

TEST(WindowSession, ReloadRestartsTheCommandListAndAFailedOneKeepsTheScenario) {
  const ScratchDir dir;
  dir.CopyScenario(FixturesDir() / "fixtures/one_of_each");
  WindowSession session(dir.path());
  RunToTheEnd(session);
  ASSERT_EQ(session.commands().current, session.commands().count());
  EXPECT_TRUE(Shows(session, "Reload runs it again"));

  dir.Write("controller.txt", "2\nu 0.1 0.1 0.2\nu 0 0 0.1\n");
  ASSERT_TRUE(session.Reload().Done());
  EXPECT_EQ(session.State(), WindowState::kReady);
  EXPECT_EQ(session.commands().count(), 2);
  EXPECT_EQ(session.commands().current, 0);
  RunToTheEnd(session);
  EXPECT_EQ(session.commands().current, 2);

  std::filesystem::remove(dir / "auv.txt");
  const WindowSession::Outcome failed = session.Reload();
  EXPECT_TRUE(failed.applied);
  ASSERT_TRUE(failed.error.has_value());
  EXPECT_TRUE(failed.error->starts_with("cannot open auv.txt: No such file or directory")) << *failed.error;
  EXPECT_EQ(session.State(), WindowState::kDone);
  EXPECT_EQ(session.commands().count(), 2);
  EXPECT_EQ(session.commands().current, 2) << "the loaded list is kept as it was";
}

// The readout says only what still holds: a note of what the next Start
// will do goes once that Start ran, and a Start that failed keeps its
// reason after its box is closed, until a Start or Reload that works.
TEST(WindowSession, TheReadoutDropsWhatNoLongerHoldsAndKeepsAFailuresReason) {
  const ScratchDir dir;
  dir.CopyScenario(FixturesDir() / "fixtures/one_of_each");
  WindowSession session(dir.path());
  ASSERT_TRUE(session.Reload().Done());
  session.SetRangeNoise(7, 0.0);
  EXPECT_TRUE(Shows(session, "the noise starts from seed 7 at the next Start")) << session.Readout(true);
  RunToTheEnd(session);
  EXPECT_FALSE(Shows(session, "at the next Start")) << session.Readout(true);
  EXPECT_FALSE(Shows(session, "Start makes the run of --batch")) << session.Readout(true);
  EXPECT_TRUE(Shows(session, "Start writes the log header only")) << "said before the second Start";

  ASSERT_TRUE(session.Reload().Done());
  std::filesystem::remove(dir / "auv.txt");
  const WindowSession::Outcome failed = Start(session);
  ASSERT_TRUE(failed.error.has_value());
  EXPECT_EQ(session.State(), WindowState::kFailed);
  EXPECT_TRUE(Shows(session, "Failed")) << session.Readout(true);
  EXPECT_TRUE(Shows(session, "error: " + *failed.error)) << session.Readout(true);
  EXPECT_TRUE(Shows(session, "error: " + *failed.error)) << "still after a second look";

  dir.CopyScenario(FixturesDir() / "fixtures/one_of_each");
  ASSERT_TRUE(session.Reload().Done());
  EXPECT_FALSE(Shows(session, "error: ")) << session.Readout(true);
}

// The title names the folder by its last name, after a start and an Open.
TEST(WindowSession, TheTitleNamesTheFolder) {
  const ScratchDir dir;
  std::filesystem::create_directories(dir / "first");
  std::filesystem::create_directories(dir / "second");
  for (const char* name : {"first", "second"}) {
    std::filesystem::copy(FixturesDir() / "fixtures/one_of_each", dir / name, std::filesystem::copy_options::recursive);
  }
  WindowSession session(dir / "first");
  EXPECT_EQ(session.Title(), "Form1 \u2014 first");
  ASSERT_TRUE(session.Open(dir / "second/").Done());
  EXPECT_EQ(session.Title(), "Form1 \u2014 second");
}

// Start, Reload and Open during a run, and Pause, Step and Stop without
// one, do nothing and tell no error.
TEST(WindowSession, ActionsThatDoNotApplyNowDoNothing) {
  const ScratchDir dir;
  WriteEndlessRun(dir);
  WindowSession session(dir.path());
  EXPECT_EQ(session.PauseOrResume(), WindowTask::kNone);
  EXPECT_EQ(session.StepPaused(), WindowTask::kNone);
  EXPECT_EQ(session.Stop("Stop"), WindowTask::kNone);
  EXPECT_EQ(session.Position(), std::nullopt);
  ASSERT_TRUE(Start(session).Done());
  ASSERT_EQ(session.PauseOrResume(), WindowTask::kPauseRun);
  const WindowSession::Outcome during[] = {Start(session), session.Reload(), session.Open(dir.path())};
  for (const WindowSession::Outcome& outcome : during) {
    EXPECT_FALSE(outcome.applied);
    EXPECT_EQ(outcome.error, std::nullopt);
  }
  EXPECT_FALSE(session.MayOpen());
  EXPECT_FALSE(session.BackgroundClick());
  EXPECT_EQ(session.State(), WindowState::kPaused);
  session.Stop("Stop");
  EXPECT_TRUE(session.MayOpen());
  EXPECT_TRUE(session.BackgroundClick());
  EXPECT_EQ(session.State(), WindowState::kReady);
}

// The views at step k of a run are drawn again from its samples: for k of
// 1, 100, half the run and its end they are the bitmaps that --batch
// --max-steps k writes, and scrubbing leaves the run's own files alone.
TEST(WindowSession, TheViewsAtAnyStepAreTheBitmapsOfABatchRunOfThatManySteps) {
  for (const char* scenario : {"basic", "edge", "readers"}) {
    SCOPED_TRACE(scenario);
    const ScratchDir dir;
    dir.CopyScenario(FixturesDir() / "golden" / scenario);
    WindowSession session(dir.path());
    RunToTheEnd(session);
    const long long steps = session.RunSteps();
    ASSERT_GT(steps, 200);
    std::vector<std::string> saved;
    for (const char* name : {"data.txt", "Im1.bmp", "Im2.bmp", "Im3.bmp", "Im4.bmp"}) saved.push_back(ReadFile(dir / name));
    // Backwards and forwards: from fresh views and on from an earlier step.
    for (const long long k : {steps / 2, 1LL, 100LL, steps, steps / 2}) {
      SCOPED_TRACE(k);
      ShowStep(session, k);
      EXPECT_EQ(session.ShownStep(), k);
      const std::filesystem::path batch = dir / ("batch" + std::to_string(k));
      std::filesystem::create_directories(batch);
      for (const char* name : {"auv.txt", "controller.txt"}) {
        std::filesystem::copy_file(dir / name, batch / name, std::filesystem::copy_options::overwrite_existing);
      }
      ASSERT_EQ(testing::RunSimulator({"--batch", "--max-steps", std::to_string(k), batch.string()}).status, 0);
      EXPECT_EQ(ShownBitmaps(session, dir / ("shown" + std::to_string(k))), Bitmaps(batch));
    }
    ShowStep(session, steps / 3);
    std::size_t i = 0;
    for (const char* name : {"data.txt", "Im1.bmp", "Im2.bmp", "Im3.bmp", "Im4.bmp"}) {
      EXPECT_EQ(ReadFile(dir / name), saved[i++]) << name << " is the whole run's";
    }
    session.views().BringUpToDate();
    EXPECT_NE(session.ShownViews().images[0].Picture(), session.views().images[0].Picture());
  }
}

// A Start after a stopped run draws on its pictures: the timeline of the
// second run starts from the first run's views (step 0) and ends at the
// bitmaps the second run saved, all drawn again from the kept steps.
TEST(WindowSession, TheTimelineOfALaterStartStartsFromTheViewsTheEarlierRunLeft) {
  const ScratchDir dir;
  WriteEndlessRun(dir);
  WindowSession session(dir.path());
  RunSteps(session, 40);
  const std::vector<std::string> first = Bitmaps(dir.path());
  ASSERT_TRUE(session.BackgroundClick());
  RunSteps(session, 25);
  ASSERT_EQ(session.RunSteps(), 25);
  EXPECT_TRUE(Shows(session, "a further Start")) << session.Readout(true);
  ShowStep(session, 0);
  EXPECT_EQ(ShownBitmaps(session, dir / "shown0"), first) << "step 0 is what the first run left";
  const std::vector<std::string> second = Bitmaps(dir.path());
  EXPECT_NE(second, first);
  ShowStep(session, 10);
  const std::vector<std::string> between = ShownBitmaps(session, dir / "shown10");
  EXPECT_NE(between, first);
  EXPECT_NE(between, second);
  ShowStep(session, 25);
  EXPECT_EQ(ShownBitmaps(session, dir / "shown25"), second) << "the last step is the views the second run saved";
}

// The timeline's keys from the step it goes to, clamped to the run; the
// last step shows at once, an earlier one is drawn. They do nothing while
// the steps go on, and Right at the live end of a paused run is Step.
TEST(WindowSession, TheTimelineMovesWithinTheRunAndOnlyWhileTheStepsAreHeld) {
  const ScratchDir dir;
  WriteEndlessRun(dir);
  WindowSession session(dir.path());
  using Move = WindowSession::TimelineMove;
  using Request = WindowSession::TimelineRequest;
  EXPECT_EQ(session.MoveTimeline(Move::kBack), Request::kNone) << "no run yet";
  ASSERT_TRUE(Start(session).Done());
  ASSERT_TRUE(QTest::qWaitFor([&] { return session.Position()->steps > 30; }, 5000));
  EXPECT_EQ(session.MoveTimeline(Move::kBack), Request::kNone) << "while the steps go on";
  EXPECT_TRUE(session.ForwardIsStep());
  ASSERT_EQ(session.PauseOrResume(), WindowTask::kPauseRun);
  const long long steps = session.RunSteps();
  ASSERT_GT(steps, 0);
  const long long page = std::max<long long>(1, steps / 20);
  EXPECT_TRUE(session.ForwardIsStep()) << "at the live end";
  const struct {
    Move move;
    long long from;
    long long to;
  } cases[] = {
      {Move::kBack, steps, steps - 1}, {Move::kBack, 0, 0},           {Move::kOn, 0, 1},
      {Move::kOn, steps, steps},       {Move::kToStart, steps, 0},    {Move::kToEnd, 0, steps},
      {Move::kPageBack, steps, steps - page}, {Move::kPageBack, 0, 0}, {Move::kPageOn, 0, page},
      {Move::kPageOn, steps - 1, steps},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.move)) + " from " + std::to_string(c.from));
    ShowStep(session, c.from);
    const Request request = session.MoveTimeline(c.move);
    EXPECT_EQ(request, c.to == steps ? Request::kLastStep : Request::kDrawing);
    EXPECT_EQ(session.TimelineStep(), c.to);
    session.SettleTimeline();
    EXPECT_EQ(session.ShownStep(), c.to);
    EXPECT_EQ(session.ForwardIsStep(), c.to == steps);
  }
  // Steps asked for before the last is drawn replace it.
  ShowStep(session, steps);
  session.RequestStep(1);
  session.RequestStep(2);
  EXPECT_TRUE(session.TimelineDrawing());
  EXPECT_EQ(session.TimelineStep(), 2);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !session.TimelineDrawing(); }, 5000)) << "drawn from the event loop";
  EXPECT_EQ(session.ShownStep(), 2);
  EXPECT_TRUE(Shows(session, "timeline at step 2 of " + std::to_string(steps))) << session.Readout(true);
  session.Stop("Stop");
}

TEST(WindowSession, TheViewsOfAStepGoToAFolderOfTheirOwnAndOnesSavedOverTheRunsAreSaid) {
  const ScratchDir dir;
  WriteEndlessRun(dir);
  WindowSession session(dir.path());
  RunSteps(session, 12);
  const std::vector<std::string> runBitmaps = [&] {
    std::vector<std::string> bitmaps;
    for (const char* name : kBitmaps) bitmaps.push_back(ReadFile(dir / name));
    return bitmaps;
  }();
  ShowStep(session, 5);
  const std::filesystem::path proposed = session.ViewsFolderForShownStep();
  EXPECT_EQ(proposed, dir / "step-5");
  EXPECT_TRUE(WindowSession::BitmapsIn(proposed).empty());
  EXPECT_EQ(WindowSession::BitmapsIn(dir.path()), std::vector<std::string>(std::begin(kBitmaps), std::end(kBitmaps)));
  // The proposed folder is made by the save; its parent must exist.
  EXPECT_EQ(session.SaveViewsAtShownStep(proposed), std::nullopt);
  EXPECT_EQ(WindowSession::BitmapsIn(proposed).size(), 4u);
  const std::optional<std::string> orphan = session.SaveViewsAtShownStep(dir / "none" / "step-5");
  ASSERT_TRUE(orphan.has_value());
  EXPECT_NE(orphan->find("none"), std::string::npos) << *orphan;
  for (std::size_t i = 0; i < runBitmaps.size(); ++i) EXPECT_EQ(ReadFile(dir / kBitmaps[i]), runBitmaps[i]);
  EXPECT_TRUE(Shows(session, "the saved bitmaps are the whole run's")) << session.Readout(true);
  // Saved over the run's own bitmaps, the readout stops calling them the
  // whole run's, until the next Start.
  EXPECT_EQ(session.SaveViewsAtShownStep(dir.path()), std::nullopt);
  EXPECT_EQ(ReadFile(dir / "Im1.bmp"), ReadFile(proposed / "Im1.bmp"));
  EXPECT_FALSE(Shows(session, "the saved bitmaps are the whole run's")) << session.Readout(true);
  EXPECT_TRUE(Shows(session, "hold the views of step 5")) << session.Readout(true);
  RunSteps(session, 1);
  EXPECT_FALSE(Shows(session, "hold the views of step")) << session.Readout(true);
}

}  // namespace
}  // namespace norvo

namespace norvo {
namespace {

const char* const kRunFiles[] = {"data.txt", "Im1.bmp", "Im2.bmp", "Im3.bmp", "Im4.bmp"};

// With an output folder the run's files go there, made with its parents,
// the same bytes as --batch --out writes, and none into the scenario
// folder; the saves are proposed there. Set back to the scenario folder,
// the next Start writes there again. Not changed during a run.
TEST(WindowSession, AnOutputFolderTakesTheRunsFilesAsOutDoesInBatch) {
  const ScratchDir dir;
  dir.CopyScenario(FixturesDir() / "golden/basic");
  const std::filesystem::path scenario = dir / "scenario";
  std::filesystem::create_directories(scenario);
  for (const char* name : {"auv.txt", "controller.txt"}) std::filesystem::copy_file(dir / name, scenario / name);
  ASSERT_EQ(testing::RunSimulator({"--batch", "--out", (dir / "batch").string(), scenario.string()}).status, 0);

  WindowSession session(scenario);
  const std::filesystem::path out = dir / "made/on/the/way";
  ASSERT_TRUE(session.SetOutputFolder(out));
  EXPECT_EQ(session.OutputFolder(), out);
  EXPECT_TRUE(Shows(session, "writes into " + out.string())) << session.Readout(true);
  RunToTheEnd(session);
  EXPECT_EQ(session.State(), WindowState::kDone) << session.Readout(true);
  for (const char* name : kRunFiles) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(ReadFile(out / name) == ReadFile(dir / "batch" / name));
    EXPECT_FALSE(std::filesystem::exists(scenario / name));
  }

  ASSERT_TRUE(session.Reload().Done());
  ASSERT_TRUE(Start(session).Done());
  EXPECT_FALSE(session.SetOutputFolder(scenario)) << "not during a run";
  ASSERT_EQ(session.Stop("Stop"), WindowTask::kStopRun);
  EXPECT_EQ(session.OutputFolder(), out);
  ASSERT_TRUE(session.SetOutputFolder(scenario / "."));
  EXPECT_FALSE(session.HasOutputFolder()) << "the scenario folder is the default again";
  EXPECT_FALSE(Shows(session, "writes into")) << session.Readout(true);
  ASSERT_TRUE(session.Reload().Done());
  RunToTheEnd(session);
  for (const char* name : kRunFiles) EXPECT_TRUE(ReadFile(scenario / name) == ReadFile(dir / "batch" / name)) << name;
}

// What would keep the run from writing its files is in the readout before
// Start, in the words the run would use; a Start into an output folder
// that cannot be made fails with that error. Once mended, the line goes.
TEST(WindowSession, TheReadoutSaysBeforeStartWhereTheRunCouldNotWrite) {
  const ScratchDir dir;
  dir.CopyScenario(FixturesDir() / "golden/basic");
  dir.Write("afile", "");
  const std::string here = dir.path().string();
  enum class Fault { kLogIsAFolder, kReadOnlyFolder, kNone };
  const struct {
    const char* name;
    std::filesystem::path out;
    Fault fault;
    std::string problem;
  } cases[] = {
      {"data.txt a folder", {}, Fault::kLogIsAFolder, "cannot create data.txt: Is a directory"},
      {"output under a file", dir / "afile/x/y", Fault::kNone,
       "cannot create folder " + here + "/afile/x/y: Not a directory"},
      {"output is a file", dir / "afile", Fault::kNone, "cannot create folder " + here + "/afile: Not a directory"},
      {"scenario folder read-only", {}, Fault::kReadOnlyFolder,
       "cannot write into folder " + here + ": Permission denied"},
      {"output in a read-only folder", dir / "new", Fault::kReadOnlyFolder,
       "cannot create folder " + here + "/new: Permission denied"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Root writes anyway, and so would the run.
    if (c.fault == Fault::kReadOnlyFolder && geteuid() == 0) continue;
    WindowSession session(dir.path());
    EXPECT_FALSE(Shows(session, "error:")) << session.Readout(true);
    ASSERT_TRUE(session.SetOutputFolder(c.out));
    if (c.fault == Fault::kLogIsAFolder) std::filesystem::create_directory(dir / "data.txt");
    if (c.fault == Fault::kReadOnlyFolder) {
      std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_write,
                                   std::filesystem::perm_options::remove);
    }
    EXPECT_TRUE(Shows(session, "error: " + c.problem + ": Start could not save the run there")) << session.Readout(true);
    if (!c.out.empty()) {
      const WindowSession::Outcome failed = Start(session);
      EXPECT_EQ(failed.error, std::optional<std::string>(c.problem));
      EXPECT_EQ(session.State(), WindowState::kFailed);
    }
    std::filesystem::remove(dir / "data.txt");
    std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
  }
  WindowSession session(dir.path());
  ASSERT_TRUE(session.SetOutputFolder(dir / "afile/x"));
  ASSERT_TRUE(Shows(session, "error: cannot create folder"));
  std::filesystem::remove(dir / "afile");
  EXPECT_FALSE(Shows(session, "error:")) << "mended: " << session.Readout(true);
  RunToTheEnd(session);
  EXPECT_TRUE(ReadFile(dir / "afile/x/data.txt") == ReadFile(FixturesDir() / "golden/basic/data.txt"));
}

}  // namespace
}  // namespace norvo
