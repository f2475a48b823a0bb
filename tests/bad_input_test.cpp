// Bad input through the real batch binary: every row either ends with one
// clear line naming the file and status 1, or runs normally on the lenient
// values, without crash, hang or runaway memory.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <regex>
#include <string>

#include "tests/program_runner.h"
#include "tests/test_support.h"

namespace norvo {
namespace {

using testing::ReadFile;
using testing::RunSimulator;
using testing::RunSimulatorIn;
using testing::ScratchDir;
using testing::WriteFile;

// Line by line: a state of four numbers, a circle count of 1, one circle line of three numbers,
// then a wall line of four. The command file likewise starts with its count. Rows that test
// something other than the parsing share this pair.
constexpr char kWorld[] = "0 0 0 0\n1\n0 5 1\n-9 -9 9 -9\n";
constexpr char kCommands[] = "2\nu 0.1 0.1 0.5\ng 3 3 1\n";

// The memory is reserved up front, so the 10 characters of a wall line repeated 1000000 times (10
// MB) are built without regrowing. A negative count would become a huge size in the cast, so
// callers must pass zero or more.
std::string Repeat(const std::string& text, int times) {
  std::string out;
  out.reserve(text.size() * static_cast<std::size_t>(times));
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// A linear congruential generator with a fixed start, so each call with the same size gives the
// same bytes and a failure can be repeated. Unsigned arithmetic wraps by definition. Bits 16 to 23
// are taken because the lowest bits of such a generator repeat after short periods.
std::string Garbage(std::size_t size) {
  std::string bytes(size, '\0');
  unsigned state = 12345;
  for (char& byte : bytes) {
    state = state * 1103515245u + 12345u;
    byte = static_cast<char>(state >> 16);
  }
  return bytes;
}

// The number after the "% number of ..." header line.
long long CountAfter(const std::string& log, const std::string& header) {
  // Searching with the line end included keeps a longer line that merely begins with the header
  // from matching. The header "% number of circles" has 19 characters, so its number starts 21
  // characters after the match. A missing header gives -1, which no row expects as a count.
  const auto at = log.find(header + "\r\n");
  return at == std::string::npos ? -1 : std::stoll(log.substr(at + header.size() + 2));
}

// One row of the table. Rows are filled by position, so one that sets its own memory limit must
// also spell out checkLog and unprivileged before it.
struct BadInput {
  const char* name;
  std::function<void(const ScratchDir&)> prepare;
  std::vector<std::string> arguments;
  int status;
  const char* errorPattern;  // the whole of standard error
  // Receives the text of data.txt and takes the place of the general whole-lines check. It also
  // runs for rows that expect a failure, provided data.txt is a regular file by then.
  std::function<void(const std::string& log)> checkLog = nullptr;
  // Needed by rows that rest on permission bits, since root may read and write files whatever
  // those bits say.
  bool unprivileged = false;
  // Peak resident size allowed beyond that of a plain run of
  // examples/default, measured in the same test: the resident size of a Qt
  // program moves between machines, the difference does not.
  long extraResidentKb = 200 * 1024;
};

// The texts are std::string so that they can carry NUL bytes. Such a text must be built with an
// explicit length, as the NUL row does with 27, because a plain literal would end at its first
// NUL.
void Files(const ScratchDir& dir, const std::string& world, const std::string& commands) {
  dir.Write("auv.txt", world);
  dir.Write("controller.txt", commands);
}

// The step limit ends runs whose commands can't be met. Views stay on, which the row about
// unwritable bitmaps depends on.
const std::vector<std::string> kBounded = {"--batch", "--max-steps", "300"};

TEST(BadInput, EndsWithAClearMessageOrARunOnTheLenientValues) {
  const BadInput cases[] = {
      {"empty files", [](auto& d) { Files(d, "", ""); }, kBounded, 0, "",
       [](const std::string& log) {
         // Compared whole: empty files count as zero circles and zero walls, and no state row
         // follows the column titles.
         EXPECT_EQ(log,
                   "% number of circles\r\n0\r\n% number of wall\r\n0\r\n"
                   "%  k   x   y    theta     v     u1     u2    d   \r\n");
       }},
      {"binary garbage", [](auto& d) { Files(d, Garbage(5000), Garbage(5000)); }, kBounded, 0,
       "(norvo-simu: run cut short .*\n)?"},
      {"NUL bytes inside lines",
       [](auto& d) { Files(d, std::string("0 0 0 0\n2\n1\0 2 3\n\0\n4 5 6 7\n", 27), std::string("1\nu\0 1 1\n", 10)); },
       kBounded, 0, "",
       [](const std::string& log) { EXPECT_EQ(CountAfter(log, "% number of circles"), 2); }},
      {"auv.txt is a directory", [](auto& d) {
         std::filesystem::create_directory(d.path() / "auv.txt");
         d.Write("controller.txt", kCommands);
       },
       kBounded, 1, "norvo-simu: cannot read auv.txt: not a regular file\n"},
      {"controller.txt is a fifo", [](auto& d) {
         d.Write("auv.txt", kWorld);
         // Opening a fifo for reading blocks until someone writes to it, so the file type has to
         // be checked before the open or the run would hang. A failed ASSERT here leaves only this
         // lambda, and the row still runs.
         ASSERT_EQ(mkfifo((d.path() / "controller.txt").c_str(), 0644), 0);
       },
       kBounded, 1, "norvo-simu: cannot read controller.txt: not a regular file\n"},
      {"auv.txt without read permission", [](auto& d) {
         Files(d, kWorld, kCommands);
         // The folder is opened to everyone so that the unprivileged user gets as far as auv.txt,
         // whose own missing permissions are then the cause of the message.
         std::filesystem::permissions(d.path(), std::filesystem::perms::all);
         std::filesystem::permissions(d.path() / "auv.txt", std::filesystem::perms::none);
       },
       kBounded, 1, "norvo-simu: cannot open auv.txt: Permission denied\n", nullptr, true},
      {"announced circle count far beyond the lines",
       [](auto& d) { Files(d, "0 0 0 0\n2147483647\n1 1 1\n2 2 2\n", "2147483647\nu 0 0 0\n"); }, kBounded, 0, "",
       [](const std::string& log) { EXPECT_EQ(CountAfter(log, "% number of circles"), 2); }, false, 16 * 1024},
      {"counts that overflow 32 bits",
       [](auto& d) { Files(d, "0 0 0 0\n99999999999\n1 1 1\n2 2 2\n", "-99999999999\nu 0 0 0\n"); }, kBounded, 0,
       "",
       [](const std::string& log) {
         EXPECT_EQ(CountAfter(log, "% number of circles"), 2);
         // The log ends with the column titles, so the huge negative command count led to no step
         // at all.
         EXPECT_TRUE(log.ends_with("d   \r\n"));
       }},
      {"nan, inf, 1e400 and -0",
       [](auto& d) {
         // 1e400 is too large for a double and 1e-400 too small, while 1e300 fits but overflows
         // once squared. The row accepts both a run that ends by itself and one cut short.
         Files(d, "nan inf -0 1e400\n3\n0 0 nan\n1e400 -1e400 1\n0 0 1e300\n-0 -0 -0 -0\nnan 1 1e400 -1e400\n",
               "3\nu nan inf 1e400\ng -0 nan 1\ng 1e300 -1e300 1e-400\n");
       },
       kBounded, 0, "(norvo-simu: run cut short .*\n)?"},
      {"lines of a million characters",
       [](auto& d) {
         // The first line has 1000007 characters: 3921 pieces of 255 cover 999855 of them, and the
         // remaining 152 make piece 3922. The million sevens leave 145 after 3921 pieces, so they
         // too give 3922.
         Files(d, "1 2 0 0" + std::string(1000000, ' ') + "\n0\n" + std::string(1000000, '7') + "\n",
               "1\n" + std::string(1000000, 'u') + "\n");
       },
       kBounded, 0, "(norvo-simu: run cut short .*\n)?",
       [](const std::string& log) {
         // Lines are read in pieces of 255 characters. The state line's
         // 3922 pieces: the state, the (blank) count 0, then 3920 walls;
         // then "0" is a wall too, and the long line gives 3922 more.
         EXPECT_EQ(CountAfter(log, "% number of wall"), 3920 + 1 + 3922);
       }},
      {"a million walls", [](auto& d) { Files(d, "0 0 0 0\n0\n" + Repeat("-5 -5 5 5\n", 1000000), "1\ng 5 5 0\n"); },
       {"--batch", "--no-views", "--max-steps", "10"}, 0, "norvo-simu: run cut short .*\n",
       [](const std::string& log) { EXPECT_EQ(CountAfter(log, "% number of wall"), 1000000); }, false, 144 * 1024},
      {"CR-only line ends", [](auto& d) { Files(d, "0 0 0 0\r1\r0 5 1\r", "1\ru 0 0 1\r"); }, kBounded, 0, "",
       [](const std::string& log) { EXPECT_EQ(CountAfter(log, "% number of circles"), 0); }},
      {"data.txt is a directory", [](auto& d) {
         Files(d, kWorld, kCommands);
         std::filesystem::create_directory(d.path() / "data.txt");
       },
       kBounded, 1, "norvo-simu: cannot create data.txt: not a regular file\n"},
      {"data.txt read-only", [](auto& d) {
         Files(d, kWorld, kCommands);
         d.Write("data.txt", "old log");
         // With the folder open to everyone, the refusal can only come from the file itself. The
         // old text must survive it.
         std::filesystem::permissions(d.path(), std::filesystem::perms::all);
         std::filesystem::permissions(d.path() / "data.txt", std::filesystem::perms::owner_read |
                                                                  std::filesystem::perms::group_read |
                                                                  std::filesystem::perms::others_read);
       },
       kBounded, 1, "norvo-simu: cannot create data.txt: Permission denied\n",
       [](const std::string& log) { EXPECT_EQ(log, "old log"); }, true},
      {"folder not writable for the bitmaps", [](auto& d) {
         Files(d, kWorld, kCommands);
         d.Write("data.txt", "");
         // data.txt has to exist and be writable beforehand, because the next call closes the
         // folder to new files for everyone but its owner. Only the four bitmaps then fail.
         std::filesystem::permissions(d.path() / "data.txt", std::filesystem::perms::all);
         std::filesystem::permissions(d.path(), std::filesystem::perms::owner_all |
                                                    std::filesystem::perms::group_read |
                                                    std::filesystem::perms::group_exec |
                                                    std::filesystem::perms::others_read |
                                                    std::filesystem::perms::others_exec);
       },
       kBounded, 1,
       "norvo-simu: cannot write Im1.bmp: Permission denied\nnorvo-simu: cannot write Im2.bmp: Permission denied\n"
       "norvo-simu: cannot write Im3.bmp: Permission denied\nnorvo-simu: cannot write Im4.bmp: Permission denied\n",
       [](const std::string& log) { testing::ExpectWholeLines(log); }, true},
  };
  long plainRunKb = 0;
  {
    ScratchDir dir;
    dir.CopyScenario(testing::SourceDir() / "examples/default");
    const auto plain = RunSimulatorIn(dir.path(), kBounded);
    // Every memory check below subtracts this run's peak, so the test stops here if the baseline
    // run failed.
    ASSERT_EQ(plain.status, 0) << plain.err;
    plainRunKb = plain.peakResidentKb;
  }
  const bool canDropPrivileges = testing::CanRunUnprivileged();
  for (const BadInput& c : cases) {
    SCOPED_TRACE(c.name);
    // Reported as a failure, not skipped in silence, while the remaining rows still run.
    if (c.unprivileged && !canDropPrivileges) {
      ADD_FAILURE() << "cannot run as an unprivileged user here, so file permissions cannot be tested";
      continue;
    }
    ScratchDir dir;
    c.prepare(dir);
    testing::Launch launch{c.arguments};
    launch.unprivileged = c.unprivileged;
    launch.workingDir = dir.path();
    launch.deadline = std::chrono::seconds(60);
    const auto result = RunSimulator(launch);
    EXPECT_EQ(result.status, c.status) << result.err;
    // Odd input is read leniently, which a batch run notes before it runs.
    const std::string notes = "((auv|controller)\\.txt: \\d+ lines? read leniently; norvo-simu --check lists them\n)*";
    // The pattern must match all of standard error. A dot doesn't match a line end here, so ".*\n"
    // covers exactly one line and an extra message fails the row.
    EXPECT_TRUE(std::regex_match(result.err, std::regex(notes + c.errorPattern))) << result.err;
    EXPECT_LT(result.peakResidentKb - plainRunKb, c.extraResidentKb * NORVO_MEMORY_FACTOR)
        << "peak " << result.peakResidentKb << " kB, plain run " << plainRunKb << " kB";
    // Passing an error code keeps a missing data.txt from throwing. A row that expects status 1
    // and has no checkLog gets no check of its log.
    std::error_code noLog;
    if (c.checkLog && std::filesystem::is_regular_file(dir.path() / "data.txt", noLog)) {
      c.checkLog(ReadFile(dir.path() / "data.txt"));
    } else if (c.status == 0) {
      testing::ExpectWholeLines(ReadFile(dir.path() / "data.txt"));
    }
  }
}

// A million steps without views: the peak memory is that of a short run.
TEST(LongRun, RunsInConstantMemory) {
  long peak[2] = {0, 0};
  const int steps[2] = {100000, 1000000};
  for (int i = 0; i < 2; ++i) {
    ScratchDir dir;
    // A step lasts 0.1, so a duration of 10000 gives the 100000 steps expected below, and 100000
    // gives the million.
    Files(dir, kWorld, "1\nu 0.1 0.1 " + std::to_string(steps[i] / 10) + "\n");
    testing::Launch launch{{"--batch", "--no-views"}};
    launch.deadline = std::chrono::seconds(120);
    launch.workingDir = dir.path();
    const auto result = RunSimulator(launch);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(result.out.starts_with(std::to_string(steps[i]) + " steps")) << result.out;
    peak[i] = result.peakResidentKb;
  }
  RecordProperty("peak_resident_kb_1M_steps", static_cast<int>(peak[1]));
  std::printf("peak resident size: %ld kB after 100000 steps, %ld kB after 1000000 steps\n", peak[0], peak[1]);
  // The longer run has 900000 more steps, so 1024 kB allows little more than one byte for each:
  // keeping even a single number per step would exceed it.
  EXPECT_LT(peak[1] - peak[0], 1024);
}

}  // namespace
}  // namespace norvo
