// How a run's end is told, the same for the batch run and the window.
#include "app/common/run_messages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace norvo {
namespace {

// Builds an end with no errors, to which the cases add their own. The command index is zero-based,
// so current 1 of count 7 is told as "command 2 of 7".
EndedRun Ended(RunEnd end, long long steps = 57) {
  EndedRun ended;
  ended.run.end = end;
  ended.run.steps = steps;
  ended.current = 1;
  ended.count = 7;
  return ended;
}

// The order under test is the reason for the end first, then the log error, then the bitmap
// errors. A run that finished its commands without errors gives no message at all.
TEST(RunMessages, TellWhereARunEndedAndEveryFailureInOrder) {
  const std::string where = "after 57 steps, at command 2 of 7";
  EndedRun stoppedBySignal = Ended(RunEnd::kStopped);
  stoppedBySignal.stoppedBy = "SIGTERM";
  EndedRun stepError = Ended(RunEnd::kStopped);
  // Both a stop reason and a step error are set, to show that the error takes precedence and the
  // stop reason is left out.
  stepError.stoppedBy = "Stop";
  stepError.stepError = Error{ErrorKind::kOutOfMemory, {}, "std::bad_alloc"};
  EndedRun everything = Ended(RunEnd::kMaxSteps);
  everything.run.logError = Error{ErrorKind::kWrite, "data.txt", "cannot create data.txt: not a regular file"};
  everything.saveErrors = {Error{ErrorKind::kWrite, "Im3.bmp", "cannot write Im3.bmp: Permission denied"}};
  EndedRun stoppedWithLogError = Ended(RunEnd::kStopped);
  stoppedWithLogError.stoppedBy = "closing the window";
  stoppedWithLogError.run.logError =
      Error{ErrorKind::kWrite, "data.txt", "cannot write data.txt: No space left on device"};

  // In each expected message the first text is the line, the second the box and the flag marks a
  // failure. Being cut short or stopped is no failure and leaves the box empty; a log error gets
  // an explanatory prefix in the box but not in the line.
  const struct {
    const char* name;
    EndedRun ended;
    std::vector<RunMessage> messages;
  } cases[] = {
      {"done", Ended(RunEnd::kCommandsDone), {}},
      {"cut short by --max-steps", Ended(RunEnd::kMaxSteps), {{"run cut short by --max-steps " + where, "", false}}},
      {"stopped by a signal", stoppedBySignal, {{"run stopped by SIGTERM " + where, "", false}}},
      // A step's error is what ended the run: no line says it was stopped.
      {"a step's error", stepError, {{"std::bad_alloc", "std::bad_alloc", true}}},
      {"log and bitmap errors after the cut",
       everything,
       {{"run cut short by --max-steps " + where, "", false},
        {"cannot create data.txt: not a regular file", "The log could not be written: cannot create data.txt: not a regular file",
         true},
        {"cannot write Im3.bmp: Permission denied", "cannot write Im3.bmp: Permission denied", true}}},
      {"stopped, and the log failed",
       stoppedWithLogError,
       {{"run stopped by closing the window " + where, "", false},
        {"cannot write data.txt: No space left on device",
         "The log could not be written: cannot write data.txt: No space left on device", true}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<RunMessage> messages = RunMessages(c.ended);
    // The sizes must match before the loop, which indexes both lists with the same i.
    ASSERT_EQ(messages.size(), c.messages.size());
    // Gathers the expected flags, so AnyFailure is compared with the table and not with the
    // messages under test; with no messages it must be false.
    bool failure = false;
    for (std::size_t i = 0; i < messages.size(); ++i) {
      EXPECT_EQ(messages[i].line, c.messages[i].line);
      EXPECT_EQ(messages[i].box, c.messages[i].box);
      EXPECT_EQ(messages[i].failure, c.messages[i].failure) << messages[i].line;
      failure = failure || c.messages[i].failure;
    }
    EXPECT_EQ(AnyFailure(messages), failure);
  }
}

}  // namespace
}  // namespace norvo
