// A hostile but fair user, through the real binary: outputs that are not
// plain files, a full disk, signals to multi-folder runs, a memory limit,
// a log followed as it grows. Every launch has a deadline, so that a hang
// fails instead of blocking the suite.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/program_runner.h"
#include "tests/test_support.h"

namespace norvo {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using testing::ExpectWholeLines;
using testing::ReadFile;
using testing::RunSimulator;
using testing::ScratchDir;
using testing::WriteFile;

constexpr char kWorld[] = "0 0 0 0\n1\n0 5 1\n-9 -9 9 -9\n";
constexpr char kCommands[] = "2\nu 0.1 0.1 0.5\ng 3 3 1\n";
constexpr char kOpenWorld[] = "0 0 0 0\n0\n-10 -10 10 -10\n";
constexpr char kEndless[] = "1\ng 5 5 0\n";
// What a batch run prints before it runs about files read leniently.
constexpr char kNotes[] = "((auv|controller)\\.txt: \\d+ lines? read leniently; norvo-simu --check.* lists them\n)*";

bool IsFifo(const fs::path& file) { return fs::is_fifo(fs::symlink_status(file)); }

std::uintmax_t SizeOf(const fs::path& file) {
  std::error_code notYet;
  const auto size = fs::file_size(file, notYet);
  return notYet ? 0 : size;
}

// A tmpfs of `kilobytes` mounted on a fresh folder for the life of the
// object; mounted() is false where the tests may not mount (not root, no
// capability), and the rows that need it are then skipped.
class SmallDisk {
 public:
  explicit SmallDisk(int kilobytes) {
    fs::create_directory(dir_ / "disk");
    const std::string options = "size=" + std::to_string(kilobytes) + "k";
    mounted_ = mount("tmpfs", path().c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
  }
  ~SmallDisk() {
    if (mounted_) umount2(path().c_str(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool mounted() const { return mounted_; }
  fs::path path() const { return dir_ / "disk"; }

 private:
  ScratchDir dir_;
  bool mounted_ = false;
};

// `head`, then `line` `times` over, written as it goes: a test that
// measures the program's memory keeps none of that size itself.
void WriteRepeated(const fs::path& file, const std::string& head, const std::string& line, int times) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << head;
  for (int i = 0; i < times; ++i) out << line;
  ASSERT_TRUE(out.good()) << file;
}

// The name a sweep gives the runs of `folder` under --out: its own.
std::string FolderNameOf(const fs::path& folder) { return folder.filename().string(); }

// The names in a folder, for checks that a save left no temporary file.
std::set<std::string> NamesIn(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

struct HostileOutput {
  const char* name;
  // Prepares `folder`, which holds the scenario; `elsewhere` is a second
  // folder for link targets.
  std::function<void(const fs::path& folder, const fs::path& elsewhere)> prepare;
  std::vector<std::string> arguments;
  int status;
  const char* errorPattern;  // standard error after the notes
  std::function<void(const fs::path& folder, const fs::path& elsewhere)> check;
  // Kilobytes of a tmpfs that the scenario folder is on; 0 for none.
  int diskKb = 0;
};

TEST(HostileOutputs, EndWithTheirStatusAndMessageAndLeaveNoBrokenFile) {
  const std::vector<std::string> withViews = {"--batch"};
  const std::vector<std::string> noViews = {"--batch", "--no-views"};
  const HostileOutput cases[] = {
      {"data.txt is a fifo", [](const fs::path& d, auto&) { ASSERT_EQ(mkfifo((d / "data.txt").c_str(), 0644), 0); },
       noViews, 1, "norvo-simu: cannot create data.txt: not a regular file\n",
       [](const fs::path& d, auto&) { EXPECT_TRUE(IsFifo(d / "data.txt")); }},
      {"Im2.bmp is a fifo", [](const fs::path& d, auto&) { ASSERT_EQ(mkfifo((d / "Im2.bmp").c_str(), 0644), 0); },
       withViews, 1, "norvo-simu: cannot write Im2.bmp: not a regular file\n",
       [](const fs::path& d, auto&) {
         EXPECT_TRUE(IsFifo(d / "Im2.bmp"));
         EXPECT_EQ(ReadFile(d / "Im1.bmp").substr(0, 2), "BM");
         EXPECT_EQ(ReadFile(d / "Im3.bmp").substr(0, 2), "BM");
         ExpectWholeLines(ReadFile(d / "data.txt"));
       }},
      // The exports are made as the log is: a fifo is never opened.
      {"groundtruth.tum is a fifo",
       [](const fs::path& d, auto&) { ASSERT_EQ(mkfifo((d / "groundtruth.tum").c_str(), 0644), 0); },
       {"--batch", "--no-views", "--export", "tum,csv"}, 1,
       "norvo-simu: cannot create groundtruth.tum: not a regular file\n",
       [](const fs::path& d, auto&) {
         EXPECT_TRUE(IsFifo(d / "groundtruth.tum"));
         ExpectWholeLines(ReadFile(d / "data.txt"));
       }},
      {"Im1.bmp is a directory", [](const fs::path& d, auto&) { fs::create_directory(d / "Im1.bmp"); }, withViews, 1,
       "norvo-simu: cannot write Im1.bmp: not a regular file\n",
       [](const fs::path& d, auto&) {
         EXPECT_TRUE(fs::is_directory(d / "Im1.bmp"));
         EXPECT_EQ(ReadFile(d / "Im2.bmp").substr(0, 2), "BM");
       }},
      {"data.txt links to /dev/full", [](const fs::path& d, auto&) { fs::create_symlink("/dev/full", d / "data.txt"); },
       noViews, 1, "norvo-simu: cannot create data.txt: not a regular file\n",
       [](const fs::path& d, auto&) {
         EXPECT_TRUE(fs::is_symlink(d / "data.txt"));
         EXPECT_TRUE(fs::is_character_file("/dev/full"));
       }},
      {"Im3.bmp links to /dev/full", [](const fs::path& d, auto&) { fs::create_symlink("/dev/full", d / "Im3.bmp"); },
       withViews, 1, "norvo-simu: cannot write Im3.bmp: not a regular file\n",
       [](const fs::path& d, auto&) {
         EXPECT_EQ(fs::read_symlink(d / "Im3.bmp"), "/dev/full");
         EXPECT_TRUE(fs::is_character_file("/dev/full"));
         EXPECT_EQ(ReadFile(d / "Im4.bmp").substr(0, 2), "BM");
       }},
      {"data.txt and Im1.bmp link to files on another disk",
       [](const fs::path& d, const fs::path& other) {
         WriteFile(other / "log", "old");
         WriteFile(other / "view", "old");
         fs::create_symlink(other / "log", d / "data.txt");
         fs::create_symlink(other / "view", d / "Im1.bmp");
       },
       withViews, 0, "",
       [](const fs::path& d, const fs::path& other) {
         EXPECT_TRUE(fs::is_symlink(d / "data.txt"));
         EXPECT_TRUE(fs::is_symlink(d / "Im1.bmp"));
         ExpectWholeLines(ReadFile(other / "log"));
         EXPECT_EQ(ReadFile(other / "view").substr(0, 2), "BM");
         EXPECT_EQ(SizeOf(other / "view"), SizeOf(d / "Im2.bmp"));
       }},
      // Room for the inputs, the log and one bitmap and a half.
      {"a disk that fills up while the bitmaps are written",
       [](const fs::path& d, auto&) { WriteFile(d / "Im2.bmp", "old bitmap"); }, withViews, 1,
       "norvo-simu: cannot write Im2.bmp: No space left on device\n"
       "norvo-simu: cannot write Im3.bmp: No space left on device\n"
       "norvo-simu: cannot write Im4.bmp: No space left on device\n",
       [](const fs::path& d, auto&) {
         EXPECT_EQ(ReadFile(d / "Im2.bmp"), "old bitmap");
         EXPECT_EQ(ReadFile(d / "Im1.bmp").substr(0, 2), "BM");
         EXPECT_EQ(NamesIn(d), (std::set<std::string>{"auv.txt", "controller.txt", "data.txt", "Im1.bmp", "Im2.bmp"}));
       },
       600},
      {"a disk that fills up while the log is written", nullptr, {"--batch", "--no-views", "--max-steps", "20000"}, 1,
       "norvo-simu: run cut short .*\nnorvo-simu: cannot write data.txt: No space left on device\n",
       [](const fs::path& d, auto&) { ExpectWholeLines(ReadFile(d / "data.txt")); }, 64},
  };
  for (const HostileOutput& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir plain;
    ScratchDir elsewhere;
    std::optional<SmallDisk> disk;
    fs::path folder = plain.path();
    if (c.diskKb > 0) {
      disk.emplace(c.diskKb);
      if (!disk->mounted()) {
        std::printf("skipped \"%s\": cannot mount a tmpfs here (not root?)\n", c.name);
        continue;
      }
      folder = disk->path();
    }
    WriteFile(folder / "auv.txt", kWorld);
    WriteFile(folder / "controller.txt", c.prepare ? kCommands : kEndless);
    if (c.prepare) c.prepare(folder, elsewhere.path());
    testing::Launch launch{c.arguments};
    launch.workingDir = folder;
    launch.deadline = std::chrono::seconds(30);
    const auto result = RunSimulator(launch);
    EXPECT_EQ(result.status, c.status) << result.err;
    EXPECT_TRUE(std::regex_match(result.err, std::regex(std::string(kNotes) + c.errorPattern))) << result.err;
    c.check(folder, elsewhere.path());
  }
}

// A run followed with tail -f, then killed outright: the log grows at least
// every half second (slack here for a loaded machine), and what a SIGKILL
// leaves is whole lines.
TEST(HostileOutputs, LogReachesTheFileWhileARunGoesAndSurvivesSigkillInWholeLines) {
  ScratchDir dir;
  // A million walls make a step take milliseconds: without a flush on the
  // clock, a 64 KiB piece of lines would wait seconds.
  std::string world = "0 0 0 0\n0\n";
  for (int i = 0; i < 1000000; ++i) world += "-5 -5 5 5\n";
  dir.Write("auv.txt", world);
  dir.Write("controller.txt", kEndless);
  const std::uintmax_t header = std::string("% number of circles\r\n0\r\n% number of wall\r\n1000000\r\n").size() +
                                1000000 * std::string("-5  -5  5  5\r\n").size() +
                                std::string("%  k   x   y    theta     v     u1     u2    d   \r\n").size();
  testing::Launch launch{{"--batch", "--no-views"}};
  launch.workingDir = dir.path();
  launch.deadline = std::chrono::seconds(60);
  testing::RunningProgram program(launch);
  const auto ready = Clock::now() + std::chrono::seconds(40);
  while (SizeOf(dir / "data.txt") <= header && Clock::now() < ready) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_GT(SizeOf(dir / "data.txt"), header) << "no step line within 40 s";
  std::uintmax_t size = SizeOf(dir / "data.txt");
  auto lastGrowth = Clock::now();
  const auto end = lastGrowth + std::chrono::milliseconds(2500);
  double longestWait = 0.0;
  int growths = 0;
  while (Clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const std::uintmax_t now = SizeOf(dir / "data.txt");
    if (now == size) continue;
    size = now;
    ++growths;
    longestWait = std::max(longestWait, std::chrono::duration<double>(Clock::now() - lastGrowth).count());
    lastGrowth = Clock::now();
  }
  longestWait = std::max(longestWait, std::chrono::duration<double>(Clock::now() - lastGrowth).count());
  kill(program.pid(), SIGKILL);
  const auto result = program.Wait();
  EXPECT_EQ(result.status, 128 + SIGKILL);
  EXPECT_GE(growths, 2);
  EXPECT_LT(longestWait, 1.5) << "the log did not grow for " << longestWait << " s";
  const std::string log = ReadFile(dir / "data.txt");
  ExpectWholeLines(log);
  EXPECT_NE(log.find("\r\n  1  "), std::string::npos);
}

// Whether a publication left a temporary file anywhere under `folder`.
bool HoldsATemporaryFile(const fs::path& folder) {
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(".") && name.ends_with(".part")) return true;
  }
  return false;
}

// The data rows of a runs.csv, each a whole line.
std::vector<std::string> TableRows(const std::string& table) {
  EXPECT_TRUE(table.starts_with("folder,seed,")) << table.substr(0, 80);
  EXPECT_TRUE(table.ends_with("\n")) << "a row cut short";
  std::vector<std::string> rows;
  std::size_t at = table.find('\n') + 1;
  for (std::size_t end; at < table.size() && (end = table.find('\n', at)) != std::string::npos; at = end + 1) {
    rows.push_back(table.substr(at, end - at));
  }
  return rows;
}

// A data set written on a disk that fills up: every file is the new one,
// whole, or is named in a line of its own and is the old one, and no
// temporary file is left. Before, exports were left empty or cut at a 4 KiB
// boundary with no message, and a failed map had already replaced the old
// map.pgm by a cut one and map.yaml by one that describes the new map.
TEST(HostileOutputs, AFullDiskLeavesEachFileNewAndWholeOrOldAndNamed) {
  const std::vector<std::string> exports = {"groundtruth.tum", "groundtruth.kitti", "data.csv", "odometry.tum",
                                            "odometry.csv",    "map.pgm",           "map.yaml", "runs.csv"};
  const struct {
    const char* name;
    const char* commands;
    // Run first, into the same folder, for the old files.
    std::vector<std::string> before;
    std::vector<std::string> arguments;
    // Must be named, and must be old; the others may be too.
    std::vector<std::string> failing;
  } cases[] = {
      {"every export streams onto the full disk", kEndless, {},
       {"--batch", "--no-views", "--max-steps", "40000", "--export", "tum,kitti,csv,map", "--odometry", "0,0,0,0"},
       {}},
      {"a map too big for the disk after a good one", kCommands,
       {"--batch", "--no-views", "--export", "map", "--map-resolution", "0.5"},
       {"--batch", "--no-views", "--export", "map", "--map-resolution", "0.01"}, {"map.pgm", "map.yaml"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SmallDisk disk(1024);
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here (not root?)";
    const fs::path folder = disk.path();
    WriteFile(folder / "auv.txt", kWorld);
    WriteFile(folder / "controller.txt", c.commands);
    const auto run = [&folder](std::vector<std::string> arguments) {
      arguments.insert(arguments.end(), {"--out", "z", "."});
      testing::Launch launch{arguments};
      launch.workingDir = folder;
      launch.deadline = std::chrono::seconds(120);
      return RunSimulator(launch);
    };
    fs::create_directory(folder / "z");
    std::map<std::string, std::string> old;
    if (!c.before.empty()) {
      ASSERT_EQ(run(c.before).status, 0);
      for (const std::string& name : exports) {
        if (fs::exists(folder / "z" / name)) old[name] = ReadFile(folder / "z" / name);
      }
    } else {
      for (const std::string& name : exports) WriteFile(folder / "z" / name, old[name] = "old " + name);
    }
    const auto result = run(c.arguments);
    EXPECT_EQ(result.status, 1) << result.err;
    int named = 0;
    for (const std::string& name : exports) {
      SCOPED_TRACE(name);
      const bool failed = std::regex_search(
          result.err, std::regex("(^|\n)norvo-simu: cannot (create|write) " +
                                 std::regex_replace(name, std::regex("\\."), "\\.") +
                                 ": (No space left on device|map\\.pgm could not be written)\n"));
      named += failed ? 1 : 0;
      if (std::find(c.failing.begin(), c.failing.end(), name) != c.failing.end()) {
        EXPECT_TRUE(failed) << result.err;
      }
      if (!fs::exists(folder / "z" / name)) {
        EXPECT_FALSE(old.count(name)) << "the old file is gone";
        continue;
      }
      const std::string now = ReadFile(folder / "z" / name);
      if (failed || (old.count(name) && now == old[name])) {
        EXPECT_TRUE(failed) << "kept the old file without a word";
        EXPECT_EQ(now, old[name]);
      } else if (name != "map.pgm") {
        EXPECT_TRUE(now.ends_with("\n")) << "cut short: " << now.size() << " bytes";
      }
    }
    EXPECT_GT(named, 0) << "the disk never filled: " << result.err;
    // A map and its description agree: both new or both old.
    if (old.count("map.pgm") && old.count("map.yaml")) {
      EXPECT_EQ(ReadFile(folder / "z/map.pgm") == old["map.pgm"], ReadFile(folder / "z/map.yaml") == old["map.yaml"]);
    }
    EXPECT_FALSE(HoldsATemporaryFile(folder / "z"));
    ExpectWholeLines(ReadFile(folder / "z/data.txt"));
  }
}

// A sweep killed outright (SIGKILL, the OOM killer) leaves a runs.csv of
// whole rows with every run that had finished more than a second before;
// a run has finished once its groundtruth.tum is in place. Before, the
// table was written only at the end and there was none.
TEST(HostileOutputs, SigkillMidSweepLeavesTheRowsOfTheFinishedRuns) {
  ScratchDir dir;
  WriteFile(dir / "auv.txt", kOpenWorld);
  WriteFile(dir / "controller.txt", kEndless);
  testing::Launch launch{{"--batch", "--no-views", "--max-steps", "3000", "--jobs", "3", "--seeds", "1-100000",
                          "--export", "tum", "--out", "o", "."}};
  launch.workingDir = dir.path();
  launch.deadline = std::chrono::seconds(60);
  testing::RunningProgram program(launch);
  const fs::path runs = dir / "o" / FolderNameOf(dir.path());
  const auto finishedRuns = [&runs] {
    std::set<std::string> seeds;
    std::error_code notYet;
    for (const auto& entry : fs::directory_iterator(runs, notYet)) {
      if (fs::exists(entry.path() / "groundtruth.tum")) seeds.insert(entry.path().filename().string().substr(5));
    }
    return seeds;
  };
  const auto ready = Clock::now() + std::chrono::seconds(30);
  while (finishedRuns().size() < 5 && Clock::now() < ready) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  const std::set<std::string> finished = finishedRuns();
  ASSERT_GE(finished.size(), 5u);
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  kill(program.pid(), SIGKILL);
  EXPECT_EQ(program.Wait().status, 128 + SIGKILL);
  std::set<std::string> listed;
  for (const std::string& row : TableRows(ReadFile(dir / "o/runs.csv"))) {
    EXPECT_TRUE(std::regex_match(row, std::regex("[^,]+,\\d+,1e-06,3000,max-steps(,[^,]+){4},"))) << row;
    listed.insert(row.substr(row.find(',') + 1, row.find(',', row.find(',') + 1) - row.find(',') - 1));
  }
  for (const std::string& seed : finished) EXPECT_TRUE(listed.count(seed)) << "seed " << seed << " is missing";
}

// Two processes that would write into one folder: the second is refused
// before it writes anything, naming the first, whether it wants the --out
// folder or a run's folder below it. Before, both went on and their files
// were mixed (fused numbers, one run's tail in the other's log).
TEST(HostileOutputs, ASecondProcessOnAFolderInUseIsRefusedBeforeWritingAnything) {
  ScratchDir dir;
  WriteFile(dir / "auv.txt", kOpenWorld);
  WriteFile(dir / "controller.txt", kEndless);
  testing::Launch first{{"--batch", "--no-views", "--seeds", "1-2", "--out", "o", "."}};
  first.workingDir = dir.path();
  first.deadline = std::chrono::seconds(60);
  testing::RunningProgram program(first);
  const std::string name = FolderNameOf(dir.path());
  const auto ready = Clock::now() + std::chrono::seconds(20);
  while (!fs::exists(dir / "o" / name / "seed-1/data.txt") && Clock::now() < ready) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(fs::exists(dir / "o" / name / "seed-1/data.txt"));
  const std::string holder = " is being written by another run \\(process " + std::to_string(program.pid()) + "\\)\n";
  const struct {
    std::string out;
    std::string shown;
  } cases[] = {{"o", "o"}, {"o/" + name + "/seed-1", "o/" + name + "/seed-1"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.out);
    const std::set<std::string> before = NamesIn(dir / c.out);
    testing::Launch second{{"--batch", "--no-views", "--max-steps", "5", "--export", "csv", "--out", c.out, "."}};
    second.workingDir = dir.path();
    second.deadline = std::chrono::seconds(20);
    const auto result = RunSimulator(second);
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(std::regex_match(result.err, std::regex("norvo-simu: " + c.shown + holder))) << result.err;
    EXPECT_EQ(NamesIn(dir / c.out), before);
  }
  kill(program.pid(), SIGTERM);
  EXPECT_EQ(program.Wait().status, 143);
  testing::Launch after{{"--batch", "--no-views", "--max-steps", "5", "--out", "o", "."}};
  after.workingDir = dir.path();
  EXPECT_EQ(RunSimulator(after).status, 0);
}

// auv.txt replaced again and again while a sweep runs: every seed runs the
// world its folder's first run read. Before, each run read the folder
// again and one data set mixed three worlds.
TEST(HostileOutputs, ASweepRunsTheWorldItReadFirstWhateverReplacesIt) {
  ScratchDir dir;
  const std::string worlds[] = {"0 0 0 0\n1\n0 5 1\n-9 -9 9 -9\n", "0 0 0 0\n2\n0 5 1\n3 3 1\n-9 -9 9 -9\n"};
  WriteFile(dir / "auv.txt", worlds[0]);
  WriteFile(dir / "controller.txt", kEndless);
  testing::Launch launch{{"--batch", "--no-views", "--max-steps", "200", "--jobs", "2", "--seeds", "1-150", "--out",
                          "o", "."}};
  launch.workingDir = dir.path();
  launch.deadline = std::chrono::seconds(120);
  testing::RunningProgram program(launch);
  std::atomic<bool> done{false};
  std::thread replacer([&] {
    for (int i = 1; !done.load(); ++i) {
      WriteFile(dir / "next.txt", worlds[i % 2]);
      fs::rename(dir / "next.txt", dir / "auv.txt");
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  const auto result = program.Wait();
  done.store(true);
  replacer.join();
  ASSERT_EQ(result.status, 0) << result.err;
  const fs::path runs = dir / "o" / FolderNameOf(dir.path());
  const auto header = [](const std::string& log) { return log.substr(0, log.find("%  k")); };
  const std::string first = header(ReadFile(runs / "seed-1/data.txt"));
  for (int seed = 2; seed <= 150; ++seed) {
    ASSERT_EQ(header(ReadFile(runs / ("seed-" + std::to_string(seed)) / "data.txt")), first) << "seed " << seed;
  }
}

// Standard output that cannot be written, and signals ignored at start,
// through a shell as a user meets them. A closed pipe used to kill the
// program (status 141) with runs.csv missing and files cut; a full one
// lost every line with status 0; nohup could not keep a sweep going.
TEST(HostileOutputs, StandardOutputThatFailsAndSignalsIgnoredAtStart) {
  const struct {
    const char* name;
    const char* script;  // $0 is the program, in a folder holding the scenario
    int status;
    const char* errorPattern;  // after the notes and stopped runs' lines
    bool sweep;                // a sweep into o: its table and files are checked
  } cases[] = {
      {"a sweep into | head -1",
       "\"$0\" --batch --no-views --max-steps 2000 --jobs 3 --seeds 1-300 --export tum --out o . 2>err | head -1 "
       ">/dev/null; exit ${PIPESTATUS[0]}",
       1, "norvo-simu: cannot write standard output: Broken pipe\n", true},
      {"a run into > /dev/full", "\"$0\" --batch --no-views --max-steps 20 . >/dev/full 2>err", 1,
       "norvo-simu: cannot write standard output: No space left on device\n", false},
      {"--help into > /dev/full", "\"$0\" --help >/dev/full 2>err", 1,
       "norvo-simu: cannot write standard output: No space left on device\n", false},
      {"--version into a closed pipe", "exec 1>&-; \"$0\" --version 2>err", 1,
       "norvo-simu: cannot write standard output: Bad file descriptor\n", false},
      {"SIGHUP ignored at start, then SIGTERM",
       "trap '' HUP; \"$0\" --batch --no-views . >/dev/null 2>err & p=$!; sleep 0.5; kill -HUP $p; sleep 0.5; "
       "kill -TERM $p; wait $p",
       143, "norvo-simu: run stopped by SIGTERM after \\d+ steps, at command 1 of 1\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    WriteFile(dir / "auv.txt", kOpenWorld);
    WriteFile(dir / "controller.txt", kEndless);
    const std::string command = "cd '" + dir.path().string() + "' && bash -c '" +
                                std::regex_replace(c.script, std::regex("'"), "'\\''") + "' '" +
                                testing::SimulatorBinary().string() + "'";
    const int wait = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(wait));
    EXPECT_EQ(WEXITSTATUS(wait), c.status);
    const std::string err = ReadFile(dir / "err");
    EXPECT_TRUE(std::regex_search(err, std::regex(c.errorPattern))) << err;
    EXPECT_EQ(std::regex_replace(err, std::regex(c.errorPattern), "").find("cannot write standard output"),
              std::string::npos)
        << "told more than once: " << err;
    if (!c.sweep) continue;
    const fs::path runs = dir / "o" / FolderNameOf(dir.path());
    std::size_t folders = 0;
    for (const auto& entry : fs::directory_iterator(runs)) {
      ++folders;
      const std::string log = ReadFile(entry.path() / "data.txt");
      EXPECT_TRUE(log.starts_with("% number of circles")) << entry.path();
      ExpectWholeLines(log);
      EXPECT_TRUE(ReadFile(entry.path() / "groundtruth.tum").ends_with("\n")) << entry.path();
    }
    EXPECT_EQ(TableRows(ReadFile(dir / "o/runs.csv")).size(), folders);
    EXPECT_LT(folders, 300u) << "the sweep did not stop";
  }
}

// A multi-folder run stopped by a signal: to the process (HUP, a closed
// terminal; TERM) or to its whole process group (INT, Ctrl-C). Every folder
// prints its summary with its steps and final pose and the line that says
// where it stopped; its log ends with that step, whole.
TEST(SignalsOnFolderRuns, EveryFolderTellsItsEndAndTheStatusNamesTheSignal) {
  const struct {
    int signal;
    bool toGroup;
    int status;
    const char* name;
  } cases[] = {{SIGHUP, false, 129, "SIGHUP"}, {SIGINT, true, 130, "SIGINT"}, {SIGTERM, false, 143, "SIGTERM"}};
  const std::vector<std::string> folders = {"a", "b", "c"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    for (const std::string& folder : folders) {
      fs::create_directory(dir / folder);
      WriteFile(dir / folder / "auv.txt", kOpenWorld);
      WriteFile(dir / folder / "controller.txt", kEndless);
    }
    testing::Launch launch{{"--batch", "--no-views", "--jobs", "3", "a", "b", "c"}};
    launch.workingDir = dir.path();
    launch.newProcessGroup = c.toGroup;
    launch.deadline = std::chrono::seconds(30);
    testing::RunningProgram program(launch);
    const auto ready = Clock::now() + std::chrono::seconds(20);
    const auto allUnderWay = [&] {
      for (const std::string& folder : folders) {
        if (SizeOf(dir / folder / "data.txt") < 100000) return false;
      }
      return true;
    };
    while (!allUnderWay() && Clock::now() < ready) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(allUnderWay());
    ASSERT_EQ(kill(c.toGroup ? -program.pid() : program.pid(), c.signal), 0);
    const auto result = program.Wait();
    EXPECT_EQ(result.status, c.status) << result.err;
    std::string expectedOut;
    std::string expectedErr;
    for (const std::string& folder : folders) {
      expectedOut += folder + ": \\d+ steps, final pose x=\\S+ y=\\S+ theta=\\S+ v=\\S+; wrote data.txt\n";
      expectedErr += "(" + folder + ": controller.txt: .*\n)?" + folder +
                     ": norvo-simu: run stopped by " + c.name + " after \\d+ steps, at command 1 of 1\n";
    }
    EXPECT_TRUE(std::regex_match(result.out, std::regex(expectedOut))) << result.out;
    EXPECT_TRUE(std::regex_match(result.err, std::regex(expectedErr))) << result.err;
    for (const std::string& folder : folders) {
      SCOPED_TRACE(folder);
      const std::string log = ReadFile(dir / folder / "data.txt");
      ExpectWholeLines(log);
      // The summary's steps are the log's last step.
      std::smatch summary;
      ASSERT_TRUE(std::regex_search(result.out, summary, std::regex("(^|\n)" + folder + ": (\\d+) steps")));
      const std::string lastLine = log.substr(log.rfind("\r\n", log.size() - 3) + 2);
      EXPECT_TRUE(lastLine.starts_with("  " + summary[2].str() + "  ")) << lastLine;
    }
  }
}

// Reading out of memory is an error of the file, named with the lines read
// so far; in a multi-folder run that folder alone fails. The limit is an
// address space limit set in the child (setrlimit), which the sanitizers'
// shadow memory cannot live under.
TEST(MemoryLimit, ReadingOutOfMemoryIsAFileErrorOfItsFolderAlone) {
  if (NORVO_MEMORY_FACTOR != 1) GTEST_SKIP() << "address space limits do not apply to sanitized programs";
  ScratchDir dir;
  // Every empty line is a wall: 3 million of them need about 100 MB.
  fs::create_directory(dir / "walls");
  WriteRepeated(dir / "walls/auv.txt", "0 0 0 0\n0\n", "\n", 3000000);
  WriteFile(dir / "walls/controller.txt", kCommands);
  fs::create_directory(dir / "commands");
  WriteFile(dir / "commands/auv.txt", kWorld);
  WriteRepeated(dir / "commands/controller.txt", "2147483647\n", "u 0 0 0\n", 3000000);
  fs::create_directory(dir / "small");
  WriteFile(dir / "small/auv.txt", kWorld);
  WriteFile(dir / "small/controller.txt", kCommands);

  const std::uint64_t limit = std::uint64_t{120} << 20;
  const struct {
    std::vector<std::string> arguments;
    int status;
    const char* out;
    const char* err;
  } cases[] = {
      {{"--batch", "--no-views", "walls"}, 1, "", "norvo-simu: auv.txt: out of memory after \\d+ lines\n"},
      {{"--batch", "--no-views", "commands"}, 1, "", "norvo-simu: controller.txt: out of memory after \\d+ lines\n"},
      {{"--batch", "--no-views", "small"}, 0, "\\d+ steps, .*\n", ""},
      {{"--batch", "--no-views", "--jobs", "2", "walls", "small"}, 1, "small: \\d+ steps, .*\n",
       "walls: norvo-simu: auv.txt: out of memory after \\d+ lines\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.back());
    testing::Launch launch{c.arguments};
    launch.workingDir = dir.path();
    launch.addressSpaceLimit = limit;
    launch.deadline = std::chrono::seconds(60);
    const auto result = RunSimulator(launch);
    EXPECT_EQ(result.status, c.status) << result.err;
    EXPECT_TRUE(std::regex_match(result.out, std::regex(c.out))) << result.out;
    EXPECT_TRUE(std::regex_match(result.err, std::regex(c.err))) << result.err;
  }
}

// Walls and circles cost close to the 32 and 24 bytes of their values as
// they are read, from lines that are all clean or all odd (each one a
// finding: the findings of a file are not kept line by line). --check reads
// with the readers of a run and keeps what they read, without the range
// index that a run builds on top.
TEST(MemoryLimit, WallsAndCirclesCostCloseToTheBytesOfTheirValues) {
  // The sanitizers pad every allocation and keep freed memory aside for a
  // while, so a sanitized program's peak says nothing of these bytes.
  if (NORVO_MEMORY_FACTOR != 1) GTEST_SKIP() << "sizes are not those of the values in a sanitized program";
  const int items = 1000000;
  ScratchDir dir;
  const auto peakKb = [&dir](const char* folder) {
    WriteFile(dir / folder / "controller.txt", "1\nu 0 0 1\n");
    testing::Launch launch{{"--check", folder}};
    launch.workingDir = dir.path();
    launch.deadline = std::chrono::seconds(60);
    const auto result = RunSimulator(launch);
    EXPECT_LE(result.status, 3) << result.err;
    return result.peakResidentKb;
  };
  for (const char* folder : {"none", "walls", "odd walls", "circles"}) fs::create_directory(dir / folder);
  WriteFile(dir / "none/auv.txt", "0 0 0 0\n0\n-5 -5 5 5\n");
  WriteRepeated(dir / "walls/auv.txt", "0 0 0 0\n0\n", "-5 -5 5 5\n", items);
  WriteRepeated(dir / "odd walls/auv.txt", "0 0 0 0\n0\n", "-5 -5\n", items);
  WriteRepeated(dir / "circles/auv.txt", "0 0 0 0\n" + std::to_string(items) + "\n", "1 2 3\n", items);
  const long none = peakKb("none");
  const struct {
    const char* folder;
    double valueBytes;
  } cases[] = {{"walls", 32}, {"odd walls", 32}, {"circles", 24}};
  for (const auto& c : cases) {
    const double bytesPerItem = static_cast<double>(peakKb(c.folder) - none) * 1024.0 / items;
    std::printf("%s: %.1f bytes each at the peak\n", c.folder, bytesPerItem);
    // The peak includes a list's growth, by a quarter.
    EXPECT_LT(bytesPerItem, c.valueBytes * 1.5) << c.folder;
  }
}

// The window's start-up: the folder and the input files are checked and
// told on standard error before any display is opened, with their usual
// statuses, whether the display answers or not; where no box can be seen
// (offscreen, minimal), none waits for a click.
TEST(WindowStartUp, FolderAndFileErrorsComeFirstWithTheirStatusAndNoBoxWaits) {
  ScratchDir dir;
  fs::create_directory(dir / "fifo");
  WriteFile(dir / "fifo/controller.txt", kCommands);
  ASSERT_EQ(mkfifo((dir / "fifo/auv.txt").c_str(), 0644), 0);
  fs::create_directory(dir / "no auv");
  WriteFile(dir / "no auv/controller.txt", kCommands);
  const std::vector<std::string> noDisplay = {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"};
  // Display 99 of a machine where no X server listens on it.
  const std::vector<std::string> deadDisplay = {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "DISPLAY=:99"};
  const struct {
    const char* name;
    std::vector<std::string> environment;
    std::string folder;
    int status;
    const char* firstLine;
  } cases[] = {
      {"a display that does not answer, a folder that does not exist", deadDisplay, "missing", 2,
       "norvo-simu: cannot enter folder missing: No such file or directory"},
      {"a display that does not answer, auv.txt a fifo", deadDisplay, "fifo", 1,
       "norvo-simu: cannot read auv.txt: not a regular file"},
      {"no display, auv.txt a fifo", noDisplay, "fifo", 1, "norvo-simu: cannot read auv.txt: not a regular file"},
      {"offscreen, auv.txt missing", {"QT_QPA_PLATFORM=offscreen"}, "no auv", 1,
       "norvo-simu: cannot open auv.txt: No such file or directory"},
      {"offscreen, a folder that does not exist", {"QT_QPA_PLATFORM=offscreen"}, "missing", 2,
       "norvo-simu: cannot enter folder missing: No such file or directory"},
      {"minimal, auv.txt a fifo", {"QT_QPA_PLATFORM=minimal"}, "fifo", 1,
       "norvo-simu: cannot read auv.txt: not a regular file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::Launch launch{{c.folder}};
    launch.workingDir = dir.path();
    launch.environment = c.environment;
    launch.deadline = std::chrono::seconds(20);
    const auto result = RunSimulator(launch);
    EXPECT_EQ(result.status, c.status) << result.err;
    // Qt may add lines of its own after ours (a display it could not reach).
    EXPECT_TRUE(result.err.starts_with(std::string(c.firstLine) + "\n")) << result.err;
    EXPECT_FALSE(fs::exists(dir / c.folder / "data.txt"));
  }
}

// Inputs that once crashed the program or were told badly, each row with
// the sound status and standard error and a check of what the fault left
// behind: an abort (134) on memory or threads, a message printed twice, a
// path that made a line of its own, a suggestion off by orders of
// magnitude, rows not finite without a word, an empty map.pgm. The scenario
// is folder s of the row's folder. Rows with a memory limit cannot run
// under the sanitizers, whose shadow memory does not fit under one.
struct HostileRun {
  const char* name;
  // Changes to the scenario, in the row's folder; none keeps kWorld.
  std::function<void(const fs::path& dir)> prepare;
  std::vector<std::string> arguments;
  int status;
  const char* errorPattern;  // the whole of standard error
  std::function<void(const fs::path& dir, const std::string& err)> check = nullptr;
  std::uint64_t addressSpaceLimit = 0;
  // SIGTERM once this file of the row's folder exists; none: no signal.
  const char* stopOnceExists = nullptr;
};

TEST(HostileRuns, EndWithTheirStatusAndOneClearLineEach) {
  const std::uint64_t mb = std::uint64_t{1} << 20;
  // A command list that is done before its first step: a run writes only
  // its log's header.
  const auto noCommands = [](const fs::path& d) { WriteFile(d / "s/controller.txt", "0\n"); };
  const HostileRun cases[] = {
      {"--out under a file", [](const fs::path& d) { WriteFile(d / "afile", ""); },
       {"--batch", "--no-views", "--out", "afile", "s"}, 1, "norvo-simu: cannot create folder afile: Not a directory\n"},
      {"a sweep's --out under a file", [](const fs::path& d) { WriteFile(d / "afile", ""); },
       {"--batch", "--no-views", "--seeds", "1-3", "--out", "afile/x", "s"}, 1,
       "norvo-simu: cannot create folder afile/x: Not a directory\n"},
      {"--out with a newline under a file", [](const fs::path& d) { WriteFile(d / "afile", ""); },
       {"--batch", "--no-views", "--out", "afile/nl\nx", "s"}, 1,
       "norvo-simu: cannot create folder \\$'afile/nl\\\\nx': Not a directory\n"},
      {"an argument with an escape", nullptr, {"--batch", "--seeds", "1-\x1b[2J", "s"}, 2,
       "norvo-simu: --seeds needs .*, not \\$'1-\\\\033\\[2J' \\(see norvo-simu --help\\)\n"},
      {"--jobs beyond its bound", nullptr, {"--batch", "--jobs", "100000", "s"}, 2,
       "norvo-simu: --jobs needs a whole number of folders from 1 to 1024, not '100000' \\(see norvo-simu --help\\)\n"},
      {"threads that cannot be had", noCommands,
       {"--batch", "--no-views", "--jobs", "1024", "--seeds", "1-1024", "--out", "o", "s"}, 0,
       "norvo-simu: --jobs 1024: \\d+ threads could be started \\(Resource temporarily unavailable\\); the runs go "
       "on with those\n",
       [](const fs::path& d, const std::string&) { EXPECT_TRUE(fs::exists(d / "o/s/seed-1024/data.txt")); },
       400 * mb},
      {"a million seeds under a memory limit, stopped", noCommands,
       {"--batch", "--no-views", "--seeds", "1-1000000", "--out", "o", "s"}, 143,
       "norvo-simu: stopped by SIGTERM; not run: s seeds \\d+-1000000\n",
       [](const fs::path& d, const std::string& err) {
         // The runs not made begin right after the last row.
         std::smatch first;
         ASSERT_TRUE(std::regex_search(err, first, std::regex("seeds (\\d+)-")));
         const std::string table = ReadFile(d / "o/runs.csv");
         const std::size_t rows = static_cast<std::size_t>(std::count(table.begin(), table.end(), '\n')) - 1;
         EXPECT_EQ(rows + 1, std::stoul(first[1].str()));
       },
       400 * mb, "o/s/seed-50/data.txt"},
      {"a world that fits once read, not twice", [](const fs::path& d) {
         WriteRepeated(d / "s/auv.txt", "0 0 0 0\n0\n", "-5 -5 5 5\n", 1000000);
       },
       {"--batch", "--no-views", "--max-steps", "1", "--out", "o", "s"}, 1,
       "norvo-simu: out of memory indexing 1000000 walls and 0 circles for the range sensor\n",
       [](const fs::path& d, const std::string&) {
         EXPECT_NE(ReadFile(d / "o/runs.csv").find(",out of memory indexing 1000000 walls"), std::string::npos);
       },
       180 * mb},
      {"a map that does not fit in memory", [](const fs::path& d) { WriteFile(d / "s/map.pgm", "old map"); },
       {"--batch", "--no-views", "--max-steps", "1", "--export", "map", "--map-resolution", "0.002", "s"}, 1,
       "norvo-simu: run cut short .*\nnorvo-simu: map.pgm: out of memory for \\d+ cells\n",
       [](const fs::path& d, const std::string&) {
         EXPECT_EQ(ReadFile(d / "s/map.pgm"), "old map");
         EXPECT_FALSE(fs::exists(d / "s/map.yaml"));
       },
       150 * mb},
      // The track runs 6.5e200 along x and 3 along y with the margins: a
      // cell of 6.6e191 makes 1e8 columns of one row, where the square root
      // of the cells' excess would say 1e96.
      {"a start speed of 1e200",
       [](const fs::path& d) {
         WriteFile(d / "s/auv.txt", "0 0 0 1e200\n0\n-5 -1 5 -1\n");
         WriteFile(d / "s/controller.txt", "1\nu 0 0 100\n");
       },
       {"--batch", "--no-views", "--max-steps", "10", "--export", "map", "--odometry", "0.01,0.01,0.01,0.01", "s"}, 1,
       "norvo-simu: odometry.tum and odometry.csv are not finite from step 1 on: .*\n"
       "norvo-simu: run cut short .*\n"
       "norvo-simu: map.pgm: the map would have \\S+ x \\d+ cells, more than 100000000; choose a coarser "
       "--map-resolution \\(6\\.6e\\+191 or more\\)\n"},
      {"walls wider than the largest double", [](const fs::path& d) {
         WriteFile(d / "s/auv.txt", "0 0 0 0\n0\n-1e308 0 1e308 0\n");
       },
       {"--batch", "--no-views", "--max-steps", "1", "--export", "map", "s"}, 1,
       "norvo-simu: run cut short .*\nnorvo-simu: map.pgm: the map would have inf x \\d+ cells, more than 100000000; "
       "the world is too large to map\n"},
  };
  for (const HostileRun& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.addressSpaceLimit != 0 && NORVO_MEMORY_FACTOR != 1) {
      std::printf("skipped \"%s\": address space limits do not apply to sanitized programs\n", c.name);
      continue;
    }
    ScratchDir dir;
    fs::create_directory(dir / "s");
    WriteFile(dir / "s/auv.txt", kWorld);
    WriteFile(dir / "s/controller.txt", kEndless);
    if (c.prepare) c.prepare(dir.path());
    testing::Launch launch{c.arguments};
    launch.workingDir = dir.path();
    launch.addressSpaceLimit = c.addressSpaceLimit;
    launch.deadline = std::chrono::seconds(60);
    testing::RunningProgram program(launch);
    if (c.stopOnceExists != nullptr) {
      const auto ready = Clock::now() + std::chrono::seconds(30);
      while (!fs::exists(dir / c.stopOnceExists) && Clock::now() < ready) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      kill(program.pid(), SIGTERM);
    }
    const auto result = program.Wait();
    EXPECT_EQ(result.status, c.status) << result.err;
    EXPECT_TRUE(std::regex_match(result.err, std::regex(std::string(kNotes) + c.errorPattern))) << result.err;
    if (c.check) c.check(dir.path(), result.err);
  }
}

// A folder name that holds a newline cannot split the lines that begin
// with it.
TEST(NamesInMessages, AFolderNameWithANewlineIsQuoted) {
  ScratchDir dir;
  for (const std::string folder : {"a\nb", "plain"}) {
    fs::create_directory(dir / folder);
    WriteFile(dir / folder / "auv.txt", kWorld);
    WriteFile(dir / folder / "controller.txt", kEndless);
  }
  testing::Launch launch{{"--batch", "--no-views", "--max-steps", "3", "--jobs", "2", "a\nb", "plain", "no\tne"}};
  launch.workingDir = dir.path();
  launch.deadline = std::chrono::seconds(30);
  auto result = RunSimulator(launch);
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err, "norvo-simu: cannot enter folder $'no\\tne': No such file or directory\n");
  launch.arguments.pop_back();
  result = RunSimulator(launch);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(std::regex_match(result.out, std::regex("\\$'a\\\\nb': 3 steps, .*\nplain: 3 steps, .*\n"))) << result.out;
  EXPECT_TRUE(std::regex_match(result.err, std::regex("(\\$'a\\\\nb': .*\n)+(plain: .*\n)+"))) << result.err;
  EXPECT_NE(result.err.find("norvo-simu --check $'a\\nb' lists them"), std::string::npos) << result.err;
}

}  // namespace
}  // namespace norvo
