// What the check says about each kind of lenient reading, and that a traced
// read gives what a plain read gives.
#include "sim/scenario/findings.h"

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "sim/file_error.h"
#include "sim/scenario/auv_file.h"
#include "sim/scenario/controller_file.h"
#include "sim/scenario/reading_trace.h"
#include "sim/scenario/scenario.h"
#include "tests/test_support.h"

namespace norvo {
namespace {

using testing::ScratchDir;

// The wall is there because a world with neither circle nor wall gives a finding of its own.
// Paired with an odd controller.txt, this text adds nothing to the expected list, so what is
// reported comes from the commands alone.
constexpr char kCleanWorld[] = "0 0 0 0\n0\n-10 -10 10 -10\n";
// One command with a positive, finite duration of 1, so the readings about durations and about
// runs that never end stay silent when the odd file is auv.txt.
constexpr char kCleanCommands[] = "1\nu 0.1 0.1 1\n";

// One pair of input files, as the exact bytes to write, and the complete list of finding texts
// expected for it. The order counts too: auv.txt's findings come before controller.txt's, as in
// the last case of the table.
struct CheckCase {
  const char* name;
  std::string world;
  std::string commands;
  std::vector<std::string> findings;
};

// Pads a line past the 254 characters a read takes. The wall line of 14 characters plus 260 spaces
// is 274 long: a first piece of 255 holds all four numbers, and the 19 spaces left over are taken
// as a wall line with none, hence two findings for one line.
std::string Long(char fill, std::size_t count) { return std::string(count, fill); }

// Two tests walk this table, one for the findings and one for the values read, so a new case is
// checked by both. Both require the pair to load, so a case may hold odd text but not a file that
// cannot be read.
const std::vector<CheckCase>& Cases() {
  static const std::vector<CheckCase> cases = {
      {"clean pair", kCleanWorld, kCleanCommands, {}},
      {"too few numbers, the first line of a section",
       "1 2\n0\n-10 -10 10 -10\n", kCleanCommands,
       {"auv.txt:1: state line has 2 of its 4 numbers: theta, v are 0"}},
      {"too few numbers, kept from the line before",
       "0 0 0 0\n2\n1 1 1\n2 2\n", kCleanCommands,
       {"auv.txt:4: circle line has 2 of its 3 numbers: r keeps 1 from the line before"}},
      {"text where a number should be",
       "0 0 0 0\n2\n1 1 1\n1,5 2 3\n", kCleanCommands,
       {"auv.txt:4: cx is 1, read from the start of \"1,5\"",
        "auv.txt:4: circle line: \",5\" where cy should be ends its numbers; cy, r keep 1, 1 from the line before"}},
      {"a decimal comma: the number before it is read, the rest is not", kCleanWorld, "1\nu 0.1 0,08 10\n",
       {"controller.txt:2: u2 is 0, read from the start of \"0,08\"",
        "controller.txt:2: command line: \",08\" where duration should be ends its numbers; duration is 0",
        "controller.txt:2: duration 0 is not positive: the command lasts one step"}},
      {"an exponent with no digits", "0 0 1e 0\n0\n-10 -10 10e+ -10\n", kCleanCommands,
       {"auv.txt:1: theta is 1, read from the start of \"1e\"", "auv.txt:3: xb is 10, read from the start of \"10e+\""}},
      {"a unit after the last number", "0 0 0 0\n1\n1 1 5m\n", kCleanCommands,
       {"auv.txt:3: r is 5, read from the start of \"5m\"", "auv.txt:3: text after the 3 numbers is ignored: \"m\""}},
      {"text after the last number",
       "0 0 0 0 9\n0\n-10 -10 10 -10\n", kCleanCommands,
       {"auv.txt:1: text after the 4 numbers is ignored: \"9\""}},
      {"count that is not a number",
       "0 0 0 0\nthree\n-10 -10 10 -10\n", kCleanCommands,
       {"auv.txt:2: circle count line holds no number: the count is 0"}},
      {"negative count",
       "0 0 0 0\n-2\n-10 -10 10 -10\n", kCleanCommands,
       {"auv.txt:2: count -2 is negative: no circle is read"}},
      {"fractional count",
       "0 0 0 0\n1.9\n1 1 1\n", kCleanCommands,
       {"auv.txt:2: count 1.9 is not a whole number: read as 1"}},
      {"count beyond 32 bits, and the file ends before it",
       "0 0 0 0\n99999999999\n1 1 1\n", kCleanCommands,
       {"auv.txt:2: count 99999999999 is beyond the 32-bit range: read as 2147483647",
        "auv.txt:3: file ends after 1 of the 2147483647 circles announced"}},
      {"file that ends before the circles announced",
       "0 0 0 0\n3\n1 1 1\n2 2 2\n", kCleanCommands,
       {"auv.txt:4: file ends after 2 of the 3 circles announced"}},
      {"line longer than the buffer",
       "0 0 0 0\n0\n-10 -10 10 -10" + Long(' ', 260) + "\n", kCleanCommands,
       {"auv.txt:3: line longer than 254 characters: read in pieces of 255, each taken as a line of its own",
        "auv.txt:3: wall line has none of its 4 numbers: xa, ya, xb, yb keep -10, -10, 10, -10 from the line before"}},
      {"comment line longer than the buffer",
       "0 0 0 0\n0\n-10 -10 10 -10\n%" + Long('x', 300) + "\n", kCleanCommands,
       {"auv.txt:4: the rest of a comment line longer than 254 characters, from character 256, is read as a "
        "data line",
        "auv.txt:4: wall line: \"xxxxxxxxxxxxxxxxxxxxxxxx...\" where xa should be ends its numbers; xa, ya, xb, yb "
        "keep -10, -10, 10, -10 from the line before"}},
      {"lines that end in CR alone",
       "0 0 0 0\r0\r-10 -10 10 -10\r", kCleanCommands,
       {"auv.txt:1: lines end in CR alone: read as one line",
        "auv.txt:1: text after the 4 numbers is ignored: \"0\\r-10 -10 10 -10\"",
        "auv.txt:1: file ends before the circle count line: no circle is read",
        "auv.txt:1: no circle and no wall: the range is infinite"}},
      {"NUL byte", std::string("0 0 0 0\n0\n-10 -10 10\0 -10\n", 26), kCleanCommands,
       {"auv.txt:3: NUL byte at character 11: the rest of the line is not read",
        "auv.txt:3: wall line has 3 of its 4 numbers: yb is 0"}},
      {"nan", "nan 0 0 0\n0\n-10 -10 10 -10\n", kCleanCommands, {"auv.txt:1: x is nan, not a finite number"}},
      {"inf", "0 -inf 0 0\n0\n-10 -10 10 -10\n", kCleanCommands, {"auv.txt:1: y is -inf, not a finite number"}},
      {"overflow", "0 0 1e400 0\n0\n-10 -10 10 -10\n", kCleanCommands,
       {"auv.txt:1: 1e400 overflows a double: theta is inf"}},
      {"radius that is not positive", "0 0 0 0\n1\n1 1 0\n", kCleanCommands,
       {"auv.txt:3: radius 0 is not positive"}},
      {"wall whose ends coincide", "0 0 0 0\n0\n1 1 1 1\n", kCleanCommands,
       {"auv.txt:3: wall ends coincide at (1, 1): it is never drawn"}},
      {"no obstacle", "% nothing\n0 0 0 0\n0\n", kCleanCommands,
       {"auv.txt:3: no circle and no wall: the range is infinite"}},
      {"empty auv.txt", "", kCleanCommands,
       {"auv.txt:1: file ends before the state line: x, y, theta, v are 0",
        "auv.txt:1: no circle and no wall: the range is infinite"}},
      {"command kind other than u and g", kCleanWorld, "1\nG 1 1 1\n",
       {"controller.txt:2: kind 'G' is not u or g: taken as a go-to and not drawn"}},
      {"go-to that is never reached", kCleanWorld, "1\ng 5 5 0.03\n",
       {"controller.txt:2: reach 0.03 can never be met (its square does not exceed 0.001): the run does not end by "
        "itself; --max-steps or a stop ends it"}},
      {"constant inputs for no time", kCleanWorld, "1\nu 0 0 -1\n",
       {"controller.txt:2: duration -1 is not positive: the command lasts one step"}},
      {"constant inputs for ever", kCleanWorld, "1\nu 0 0 inf\n",
       {"controller.txt:2: duration is inf, not a finite number",
        "controller.txt:2: duration inf never runs out: the run does not end by itself; --max-steps or a stop ends "
        "it"}},
      {"command numbers kept from the line before", kCleanWorld, "2\nu 1 2 3\nu 4\n",
       {"controller.txt:3: command line has 1 of its 3 numbers: u2, duration keep 2, 3 from the line before"}},
      {"lines after the announced commands", kCleanWorld, "1\nu 0 0 1\n% a comment\ng 1 1 1\n\n",
       {"controller.txt:4: 2 data lines after the command list are never read"}},
      {"file that ends before the commands announced", kCleanWorld, "3\nu 0 0 1\n",
       {"controller.txt:2: file ends after 1 of the 3 commands announced"}},
      {"empty controller.txt", kCleanWorld, "",
       {"controller.txt:1: file ends before the command count line: no command is read"}},
      {"findings of both files, auv.txt first", "0 0 0 0\n0\n2 2 2 2\n", "1\ng 0 0 0\n",
       {"auv.txt:3: wall ends coincide at (2, 2): it is never drawn",
        "controller.txt:2: reach 0 can never be met (its square does not exceed 0.001): the run does not end by "
        "itself; --max-steps or a stop ends it"}},
  };
  return cases;
}

// Comparing texts rather than Finding objects checks file, line number and wording at once, and a
// failed comparison prints readable lines. The order of the findings is kept, so a swapped pair
// fails as well.
std::vector<std::string> Lines(const std::vector<Finding>& findings) {
  std::vector<std::string> lines;
  for (const Finding& finding : findings) lines.push_back(FindingText(finding));
  return lines;
}

// Compared as bytes so that nan equals nan.
template <typename List>
bool Same(const List& a, const List& b) {
  // Sizes are compared first, so memcmp never reads past the shorter list. Empty lists stop before
  // memcmp, since data() of an empty vector may be null and memcmp must not be given null even for
  // zero bytes. Bytes are also stricter than ==: 0 and -0 differ here.
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof a[0]) == 0);
}

// Walks the wall and circle lists through pointers to members, which must all have one type for
// the braced list to compile. A new list in auv has to be added here by hand, or a difference in
// it goes unnoticed.
void ExpectSameWorld(const auv& expected, const auv& actual) {
  for (const auto member : {&auv::xa, &auv::ya, &auv::xb, &auv::yb, &auv::cx, &auv::cy, &auv::r}) {
    EXPECT_TRUE(Same(expected.*member, actual.*member));
  }
  // The four single numbers are packed into vectors so that Same can compare them as bytes too.
  // The case with x read as nan needs this, as == would call two equal readings different.
  const std::vector<double> expectedState = {expected.x, expected.y, expected.theta, expected.v};
  const std::vector<double> actualState = {actual.x, actual.y, actual.theta, actual.v};
  EXPECT_TRUE(Same(expectedState, actualState));
}

// Only the three number lists go through Same, which lets a nan match itself; current and kinds
// are compared with ==.
void ExpectSameCommands(const controller& expected, const controller& actual) {
  EXPECT_EQ(expected.current, actual.current);
  EXPECT_EQ(expected.kinds, actual.kinds);
  for (const auto member : {&controller::p1, &controller::p2, &controller::p3}) {
    EXPECT_TRUE(Same(expected.*member, actual.*member));
  }
}

// The names of the files in `folder` that were opened while `action` ran,
// in the order of their opens; nullopt where the system cannot watch.
std::optional<std::vector<std::string>> OpensDuring(const std::filesystem::path& folder,
                                                    const std::function<void()>& action) {
  // Non-blocking, so that the reading loop below ends once the queue is empty instead of waiting
  // for an event that never comes.
  const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (watch < 0) return std::nullopt;
  // Closes are watched too: the queue merges an event with an identical
  // one just before it, so two opens in a row would count as one.
  if (inotify_add_watch(watch, folder.c_str(), IN_OPEN | IN_CLOSE) < 0) {
    // The descriptor is given back on this early return as well. The action has not run at this
    // point, so a caller that gets nullopt must not expect its effects.
    close(watch);
    return std::nullopt;
  }
  // The watch has to be in place before this call, as opens made earlier are not reported. The
  // kernel queues the events meanwhile, so they can be read afterwards.
  action();
  // An open's event is queued before the open returns.
  std::vector<std::string> names;
  // Aligned because events are read in place through a cast pointer. A read fails if the next
  // event does not fit; the longest takes a 16-byte header and a name of up to 255 bytes with its
  // NUL, 272 in all, so 4096 holds several.
  alignas(inotify_event) char buffer[4096];
  // One read returns as many whole events as fit, so the inner loop walks through them and the
  // outer one reads again. An empty queue gives -1, which ends the loop.
  for (ssize_t size; (size = read(watch, buffer, sizeof buffer)) > 0;) {
    for (ssize_t at = 0; at < size;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      // Events of the folder itself carry no name.
      if ((event->mask & IN_OPEN) != 0 && event->len > 0) names.emplace_back(event->name);
      // Events vary in length: len counts the name with its NUL and padding, so header plus len
      // leads exactly to the next event. Stepping by the header alone would land inside the name.
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
  close(watch);
  return names;
}

// A scenario's findings are what --check prints for its folder.
TEST(InputCheck, SaysWhatTheReadingDidWithEachOddLine) {
  for (const CheckCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    // A fresh folder for each case, so no file from the case before can be read by mistake.
    const ScratchDir dir;
    dir.Write("auv.txt", c.world);
    dir.Write("controller.txt", c.commands);
    const ScenarioLoad load = LoadScenario(dir.path());
    // The message is evaluated only when the check fails, which is when there is an error to
    // dereference. The assertion also keeps the lines below from using an empty scenario.
    ASSERT_TRUE(load.scenario) << load.error->message;
    EXPECT_FALSE(load.error);
    EXPECT_EQ(Lines(load.scenario->findings), c.findings);
    // A window's Start reads auv.txt alone and finds what the load found in it.
    std::vector<std::string> worldLines;
    // Relies on each finding's text starting with its file's name and a colon. What is left is the
    // part of the expected list that LoadWorld must give, in the same order, though controller.txt
    // lies in the folder too.
    for (const std::string& line : c.findings) {
      if (line.starts_with("auv.txt:")) worldLines.push_back(line);
    }
    EXPECT_EQ(Lines(LoadWorld(dir.path()).findings), worldLines);
  }
}

// One read of each file gives the scenario's values and its findings: those
// of the check of auv.txt, then those of controller.txt.
TEST(InputCheck, AScenarioReadsEachFileOnceAndFindsWhatTheChecksOfItsFilesFind) {
  const ScratchDir dir;
  // Both files are odd in several ways: a fifth number on the state line, a circle with two
  // numbers and a wall of no length here, then a count of 3 for two commands, the second of
  // unknown kind with one number.
  dir.Write("auv.txt", "0 0 0 0 9\n2\n1 1 1\n2 2\n3 3 3 3\n");
  dir.Write("controller.txt", "3\nu 1 2 3\nG 4\n");
  // Filled from inside the action, which returns nothing. It stays empty when the folder cannot be
  // watched, so the skip has to come before any use of it.
  std::optional<ScenarioLoad> load;
  const auto opened = OpensDuring(dir.path(), [&] { load = LoadScenario(dir.path()); });
  if (!opened) GTEST_SKIP() << "cannot watch a folder";
  // Equality of the whole list proves that each file is opened once, since a second open would add
  // a name. The commands are opened first even though the findings list auv.txt first.
  EXPECT_EQ(*opened, (std::vector<std::string>{"controller.txt", "auv.txt"}));
  ASSERT_TRUE(load->scenario) << load->error->message;

  std::vector<Finding> checked;
  // One sink takes the findings of both readers, so calling them in this order builds the expected
  // list, auv.txt's part first.
  const FindingSink append = [&](const Finding& finding) { checked.push_back(finding); };
  const auv world = ReadAuvFileWithFindings(dir / "auv.txt", append);
  const std::size_t worldFindings = checked.size();
  const controller commands = ReadControllerFileWithFindings(dir / "controller.txt", append);
  // Each file must give at least one finding. With either part empty, the comparison below could
  // not show that the two parts are joined in the right order.
  ASSERT_GT(worldFindings, 0u);
  ASSERT_GT(checked.size(), worldFindings);
  EXPECT_EQ(Lines(load->scenario->findings), Lines(checked));
  ExpectSameWorld(world, load->scenario->world);
  ExpectSameCommands(commands, load->scenario->commands);
}

TEST(InputCheck, ExamplesAreClean) {
  const ScenarioLoad load = LoadScenario(testing::SourceDir() / "examples/default");
  ASSERT_TRUE(load.scenario) << load.error->message;
  EXPECT_TRUE(load.scenario->findings.empty());
}

// The error names the file as a run's error does, as a read error of that
// file; an empty folder names both, auv.txt first as in the findings, and
// is auv.txt's error.
TEST(InputCheck, AMissingFileGivesTheErrorOfARun) {
  const char* const noAuv = "cannot open auv.txt: No such file or directory";
  const char* const noController = "cannot open controller.txt: No such file or directory";
  // The folder goes through three states: empty, auv.txt alone, controller.txt alone. Each
  // expectation depends on the writes and the removal before it, so the steps cannot be reordered.
  const ScratchDir dir;
  EXPECT_FALSE(LoadScenario(dir.path()).scenario);
  const Error both{ErrorKind::kRead, "auv.txt", std::string(noAuv) + "; " + noController};
  EXPECT_EQ(LoadScenario(dir.path()).error, both);
  EXPECT_EQ(InputFilesError(dir.path()), both);
  dir.Write("auv.txt", kCleanWorld);
  EXPECT_EQ(LoadScenario(dir.path()).error, (Error{ErrorKind::kRead, "controller.txt", noController}));
  std::filesystem::remove(dir / "auv.txt");
  dir.Write("controller.txt", kCleanCommands);
  EXPECT_FALSE(LoadScenario(dir.path()).scenario);
  EXPECT_EQ(LoadScenario(dir.path()).error, (Error{ErrorKind::kRead, "auv.txt", noAuv}));
  EXPECT_EQ(LoadWorld(dir.path()).error, (Error{ErrorKind::kRead, "auv.txt", noAuv}));
  // The inner catch checks the message and throws again, so that EXPECT_THROW still sees the
  // exception and checks its type. Without the second throw the statement would end normally and
  // the test would fail.
  EXPECT_THROW(
      {
        try {
          ReadAuvFileWithFindings(dir / "auv.txt", [](const Finding&) {});
        } catch (const FileError& error) {
          EXPECT_STREQ(error.what(), "cannot open auv.txt: No such file or directory");
          throw;
        }
      },
      FileError);
}

TEST(InputCheck, ATracedReadGivesWhatAPlainReadGives) {
  for (const CheckCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    const ScratchDir dir;
    dir.Write("auv.txt", c.world);
    dir.Write("controller.txt", c.commands);
    ReadingTrace worldTrace;
    // The lines handed over are dropped, as only the values read while tracing matter here.
    worldTrace.onLine = [](const TracedLine&) {};
    const auv plain = ReadAuvFile(dir / "auv.txt");
    const auv traced = ReadAuvFile(dir / "auv.txt", &worldTrace);
    ExpectSameWorld(plain, traced);

    ReadingTrace commandTrace;
    commandTrace.onLine = [](const TracedLine&) {};
    const controller plainCommands = ReadControllerFile(dir / "controller.txt");
    const controller tracedCommands = ReadControllerFile(dir / "controller.txt", &commandTrace);
    ExpectSameCommands(plainCommands, tracedCommands);

    // What a run starts from is what the plain readers read.
    const ScenarioLoad load = LoadScenario(dir.path());
    // Ties the loaders to the plain readers: the scenario and, below, the world loaded alone must
    // hold the same bytes as the plain read, however odd the case's text is.
    ASSERT_TRUE(load.scenario) << load.error->message;
    ExpectSameWorld(plain, load.scenario->world);
    ExpectSameCommands(plainCommands, load.scenario->commands);
    const WorldLoad world = LoadWorld(dir.path());
    ASSERT_TRUE(world.world) << world.error->message;
    ExpectSameWorld(plain, *world.world);
  }
}

}  // namespace
}  // namespace norvo
