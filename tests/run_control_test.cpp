// The window's run control, without a window.
#include "app/window/run_control.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

namespace norvo {
namespace {

using enum WindowState;
using enum WindowTask;

// The assertion below ties this to the enumeration, and that works as long as kLoaded stays the
// last action: its value 10 plus 1 is 11.
constexpr int kActions = 11;
// A new action needs its column below.
static_assert(static_cast<int>(RunAction::kLoaded) + 1 == kActions);

// The index into this array is also the index into kColumnNames and Row::to. Reordering one of the
// three means reordering the others, or results are checked against the wrong action.
constexpr RunAction kColumns[kActions] = {
    RunAction::kStart,   RunAction::kPause,      RunAction::kStep,      RunAction::kStop,
    RunAction::kReload,  RunAction::kOpen,       RunAction::kBackgroundClick,
    RunAction::kRunDone, RunAction::kRunStopped, RunAction::kRunFailed, RunAction::kLoaded,
};
const char* const kColumnNames[kActions] = {
    "Start",    "Pause",       "Step",       "Stop",  "Reload", "Open", "background click",
    "run done", "run stopped", "run failed", "loaded",
};

// Each transition pairs the next state with the task handed to the caller. Stop in kRunning gives
// {kRunning, kStopRun}: the state stays until kRunStopped reports that the run has ended.
struct Row {
  WindowState from;
  // In the order of kColumns.
  Transition to[kActions];
};

// Every (state, action) pair: one row per state, in the order of the
// enumeration, its transitions in the order of kColumns.
constexpr Row kTable[] = {
    {kReady, {{kRunning, kStartRun}, {kReady, kNone}, {kReady, kNone}, {kReady, kNone}, {kReady, kReload},
              {kReady, kOpenFolder}, {kReady, kNone}, {kReady, kNone}, {kReady, kNone}, {kReady, kNone},
              {kReady, kNone}}},
    {kRunning, {{kRunning, kNone}, {kPaused, kPauseRun}, {kPaused, kPauseRun}, {kRunning, kStopRun},
                {kRunning, kNone}, {kRunning, kNone}, {kRunning, kNone}, {kDone, kNone}, {kStopped, kNone},
                {kFailed, kNone}, {kRunning, kNone}}},
    {kPaused, {{kPaused, kNone}, {kRunning, kResumeRun}, {kPaused, kStepRun}, {kPaused, kStopRun},
               {kPaused, kNone}, {kPaused, kNone}, {kPaused, kNone}, {kDone, kNone}, {kStopped, kNone},
               {kFailed, kNone}, {kPaused, kNone}}},
    {kDone, {{kRunning, kStartRun}, {kDone, kNone}, {kDone, kNone}, {kDone, kNone}, {kDone, kReload},
             {kDone, kOpenFolder}, {kReady, kNone}, {kDone, kNone}, {kDone, kNone}, {kDone, kNone},
             {kReady, kNone}}},
    {kStopped, {{kRunning, kStartRun}, {kStopped, kNone}, {kStopped, kNone}, {kStopped, kNone},
                {kStopped, kReload}, {kStopped, kOpenFolder}, {kReady, kNone}, {kStopped, kNone},
                {kStopped, kNone}, {kStopped, kNone}, {kReady, kNone}}},
    {kFailed, {{kRunning, kStartRun}, {kFailed, kNone}, {kFailed, kNone}, {kFailed, kNone}, {kFailed, kReload},
               {kFailed, kOpenFolder}, {kReady, kNone}, {kFailed, kNone}, {kFailed, kNone}, {kFailed, kNone},
               {kReady, kNone}}},
};
// This fixes the number of rows, given that kFailed is the last state; their order is checked when
// the table test runs.
static_assert(std::size(kTable) == static_cast<std::size_t>(kFailed) + 1, "a row for every state");

// A control brought to `state` by the actions that lead there.
RunControl InState(WindowState state) {
  RunControl control;
  // The other states are reached through kRunning. Without the start, the ending actions would
  // leave the control in kReady, as the table's first row says.
  if (state != kReady) control.Apply(RunAction::kStart);
  // There is no default case, so a compiler that warns about unhandled enumerators can point out a
  // new state here.
  switch (state) {
    case kPaused:
      control.Apply(RunAction::kPause);
      break;
    case kDone:
      control.Apply(RunAction::kRunDone);
      break;
    case kStopped:
      control.Apply(RunAction::kRunStopped);
      break;
    case kFailed:
      control.Apply(RunAction::kRunFailed);
      break;
    case kReady:
    case kRunning:
      break;
  }
  return control;
}

// Covers all 66 pairs of 6 states and 11 actions, through the plain function NextState and through
// a RunControl. Pause works as a toggle: from kRunning it gives {kPaused, kPauseRun}, from kPaused
// {kRunning, kResumeRun}.
TEST(RunControl, EveryStateAndActionLeadsWhereTheTableSays) {
  for (std::size_t index = 0; index < std::size(kTable); ++index) {
    const Row& row = kTable[index];
    // InState and the trace rely on the row's own state, while the static assertion sees just the
    // count; this check catches swapped or repeated rows.
    ASSERT_EQ(static_cast<std::size_t>(row.from), index) << "one row per state, in order";
    for (int column = 0; column < kActions; ++column) {
      SCOPED_TRACE(std::string(StateName(row.from)) + ", " + kColumnNames[column]);
      const Transition expected = row.to[column];
      EXPECT_EQ(NextState(row.from, kColumns[column]), expected);
      // Apply changes the control, so every pair needs a new one brought to the row's state.
      RunControl control = InState(row.from);
      ASSERT_EQ(control.state(), row.from);
      // Apply returns the task alone; the next state has to be read from the control afterwards.
      EXPECT_EQ(control.Apply(kColumns[column]), expected.task);
      EXPECT_EQ(control.state(), expected.next);
    }
  }
}

// Visible controls are narrower than accepted actions: kDone, kStopped and kFailed hide start,
// although the table lets kStart begin a run from them. The resume flag is set in kPaused alone,
// where the pause flag is set too.
TEST(RunControl, EachStateShowsItsControls) {
  struct Case {
    WindowState state;
    VisibleControls shown;
  };
  //                      start  pause  step   stop   reload open   resume
  const Case cases[] = {
      {kReady, {true, false, false, false, true, true, false}},
      {kRunning, {false, true, false, true, false, false, false}},
      {kPaused, {false, true, true, true, false, false, true}},
      {kDone, {false, false, false, false, true, true, false}},
      {kStopped, {false, false, false, false, true, true, false}},
      {kFailed, {false, false, false, false, true, true, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(StateName(c.state));
    EXPECT_EQ(VisibleControlsIn(c.state), c.shown);
    // A paused run still counts as going on, since it can be resumed or stopped.
    EXPECT_EQ(InState(c.state).RunGoesOn(), c.state == kRunning || c.state == kPaused);
  }
}

}  // namespace
}  // namespace norvo
