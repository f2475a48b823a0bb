/*
 * Turns the way a run ended into an ordered list of messages for standard error and the window's
 * box. WhereRunEnded words the position for the notes on runs cut short, and AnyFailure reduces
 * the finished list to one yes or no.
 */
#include "app/common/run_messages.h"

#include <algorithm>

namespace norvo {

// `current` counts from 0 but is shown from 1: index 1 with a count of 7 reads "command 2 of 7".
std::string WhereRunEnded(long long steps, int current, int count) {
  return "after " + std::to_string(steps) + " steps, at command " + std::to_string(current + 1) + " of " +
         std::to_string(count);
}

std::vector<RunMessage> RunMessages(const EndedRun& ended) {
  std::vector<RunMessage> messages;
  const std::string where = WhereRunEnded(ended.run.steps, ended.current, ended.count);
  if (ended.run.end == RunEnd::kMaxSteps) messages.push_back({"run cut short by --max-steps " + where, "", false});
  if (ended.run.end == RunEnd::kStopped && !ended.stepError) {
    messages.push_back({"run stopped by " + ended.stoppedBy + " " + where, "", false});
  }
  // The failures from here on do not exclude each other: one run can report a step's error, the
  // log's and several bitmaps'.
  if (ended.stepError) messages.push_back({ended.stepError->message, ended.stepError->message, true});
  if (ended.run.logError) {
    const std::string& error = ended.run.logError->message;
    messages.push_back({error, "The log could not be written: " + error, true});
  }
  for (const Error& error : ended.saveErrors) messages.push_back({error.message, error.message, true});
  return messages;
}

bool AnyFailure(const std::vector<RunMessage>& messages) {
  return std::any_of(messages.begin(), messages.end(), [](const RunMessage& message) { return message.failure; });
}

}  // namespace norvo
