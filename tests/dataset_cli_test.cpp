// Data sets through the real program: seeds and noise widths, an output
// folder, sweeps with their table of runs, and the files for localisation
// and mapping tools.

#include <gtest/gtest.h>

#include <csignal>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <thread>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "app/common/command_line.h"
#include "sim/number_format.h"
#include "tests/program_runner.h"
#include "tests/test_support.h"

namespace norvo {
namespace {

namespace fs = std::filesystem;
using testing::FixturesDir;
using testing::ReadFile;
using testing::RunSimulator;
using testing::RunSimulatorIn;
using testing::ScratchDir;
using testing::SourceDir;
using testing::WriteFile;

const char* const kOutputs[] = {"data.txt", "Im1.bmp", "Im2.bmp", "Im3.bmp", "Im4.bmp"};

// Empty fields between separators are kept, but std::getline gives nothing after a last separator.
// So "a,,b" makes three parts, "a,b," only two and an empty text none. The line and field counts
// checked below rely on this.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::istringstream in(text);
  for (std::string part; std::getline(in, part, separator);) parts.push_back(part);
  return parts;
}

std::vector<std::string> Lines(const std::string& text) { return Split(text, '\n'); }

// Empty fields are skipped, so the indices count numbers, not separators. std::stod passes over
// leading blanks, which lets a comma and a blank separate numbers too, and it throws on a field
// that does not begin with a number.
std::vector<double> Reals(const std::string& line, char separator) {
  std::vector<double> values;
  for (const std::string& field : Split(line, separator)) {
    if (!field.empty()) values.push_back(std::stod(field));
  }
  return values;
}

// The step lines of a data.txt, each split into its fields as text.
std::vector<std::vector<std::string>> StepLines(const std::string& log) {
  std::vector<std::vector<std::string>> steps;
  for (std::string line : Lines(log)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Two leading blanks mark a step line; the rest of the log is passed over.
    if (!line.starts_with("  ")) continue;
    std::vector<std::string> fields;
    // Several blanks in a row make empty parts. Dropping them puts the step number at index 0 and
    // x, y, theta, v, u1, u2 and d at 1 to 7.
    for (const std::string& field : Split(line.substr(2), ' ')) {
      if (!field.empty()) fields.push_back(field);
    }
    steps.push_back(fields);
  }
  return steps;
}

TEST(DatasetCommandLine, TakesSeedsNoiseOutputAndExports) {
  const ParseResult parsed =
      ParseCommandLine({"--batch", "--seeds", "3-5", "--range-noise", "0.25", "--out", "o", "--export",
                        "tum,map,kitti", "--odometry", "0.1,0,2e-3,1", "--map-resolution", "0.5", "a", "b"});
  ASSERT_FALSE(parsed.error) << *parsed.error;
  const CommandLine& line = parsed.commandLine;
  ASSERT_TRUE(line.seeds);
  EXPECT_EQ(line.seeds->first, 3u);
  EXPECT_EQ(line.seeds->last, 5u);
  EXPECT_EQ(line.rangeNoise, 0.25);
  EXPECT_EQ(line.out, "o");
  EXPECT_TRUE(line.exports.tum && line.exports.kitti && line.exports.map);
  EXPECT_FALSE(line.exports.csv);
  EXPECT_EQ(line.exports.odometry, (OdometryAlphas{0.1, 0, 2e-3, 1}));
  EXPECT_EQ(line.exports.mapResolution, 0.5);

  // 4294967295 is the largest value of an unsigned 32-bit number; the test below has one more
  // refused. Without --batch the mode is the window, and a seed and a noise width are accepted
  // there as well.
  const ParseResult window = ParseCommandLine({"--seed", "4294967295", "--range-noise", "0", "scene"});
  ASSERT_FALSE(window.error) << *window.error;
  EXPECT_EQ(window.commandLine.mode, CommandLine::Mode::kWindow);
  EXPECT_EQ(window.commandLine.seed, 4294967295u);
  EXPECT_EQ(window.commandLine.rangeNoise, 0.0);
  const CommandLine defaults = ParseCommandLine({"--batch"}).commandLine;
  EXPECT_EQ(defaults.seed, 1u);
  EXPECT_EQ(defaults.rangeNoise, 1e-6);
  EXPECT_FALSE(defaults.exports.Any());
  EXPECT_FALSE(defaults.out);
}

// Every unusable option ends the program with status 2 and a line that
// says what is wrong, before anything is written.
TEST(DatasetCommandLine, RefusesBadOptionsWithStatusTwo) {
  ScratchDir dir;
  // Each folder has both scenario files, so a refusal comes from the options. one/scene and
  // two/scene share their last name, which is the name a run's folder gets under --out.
  for (const char* folder : {"one/scene", "two/scene", "other"}) {
    fs::create_directories(dir / folder);
    WriteFile(dir / folder / "auv.txt", "0 0 0 0\n0\n-10 -10 10 -10\n");
    WriteFile(dir / folder / "controller.txt", "1\nu 0 0 1\n");
  }
  // Each message is looked for as a part of the error text, so the short entries name just the
  // refused value. Both ends of a seed range count: 0-1000000 would be 1000001 runs, one above the
  // limit. 1e400 is too large for a double. The bag entry exists only in builds without ROS bag
  // support, and two/scene/ shows that a slash at the end does not hide the equal name.
  const struct {
    std::vector<std::string> arguments;
    const char* message;
  } cases[] = {
      {{"--batch", "--seed", "-1", "other"}, "--seed needs a whole number from 0 to 4294967295, not '-1'"},
      {{"--batch", "--seed", "4294967296", "other"}, "not '4294967296'"},
      {{"--batch", "--seed", "1.5", "other"}, "not '1.5'"},
      {{"--batch", "--seed", "+3", "other"}, "not '+3'"},
      {{"--batch", "--seed"}, "--seed needs a whole number"},
      {{"--batch", "--seeds", "5-2", "--out", "o", "other"}, "--seeds needs a range A-B"},
      {{"--batch", "--seeds", "5", "--out", "o", "other"}, "not '5'"},
      {{"--batch", "--seeds", "0-1000000", "--out", "o", "other"}, "--seeds makes at most 1000000 runs"},
      {{"--batch", "--seeds", "1-3", "other"}, "--seeds needs --out"},
      {{"--batch", "--seed", "2", "--seeds", "1-3", "--out", "o", "other"}, "--seed and --seeds do not go together"},
      {{"--batch", "--range-noise", "-1e-6", "other"}, "--range-noise needs a finite width of 0 or more, not '-1e-6'"},
      {{"--batch", "--range-noise", "inf", "other"}, "not 'inf'"},
      {{"--batch", "--range-noise", "nan", "other"}, "not 'nan'"},
      {{"--batch", "--range-noise", "1e400", "other"}, "not '1e400'"},
      {{"--batch", "--range-noise", "0.1x", "other"}, "not '0.1x'"},
      {{"--batch", "--export", "tum,ply", "other"}, "--export needs a comma list of tum, kitti, csv, map and bag, not"},
      {{"--batch", "--export", "", "other"}, "--export needs a comma list"},
#ifndef NORVO_WITH_BAG
      {{"--batch", "--export", "tum,bag", "other"}, "--export bag needs the ROS bag support, which this norvo-simu was "
                                                    "built without (librosbag-storage-dev"},
#endif
      {{"--batch", "--export", "tum,", "other"}, "--export needs a comma list"},
      {{"--batch", "--odometry", "0.1,0.1,0.1", "other"}, "--odometry needs four finite numbers of 0 or more"},
      {{"--batch", "--odometry", "0.1,0.1,0.1,-1", "other"}, "not '0.1,0.1,0.1,-1'"},
      {{"--batch", "--odometry", "0.1,0.1,nan,0", "other"}, "--odometry needs four"},
      {{"--batch", "--export", "map", "--map-resolution", "0", "other"}, "--map-resolution needs a finite cell size"},
      {{"--batch", "--map-resolution", "0.1", "other"}, "--map-resolution goes with --export map"},
      {{"--check", "--export", "tum", "other"}, "go with --batch"},
      {{"--check", "--seed", "3", "other"}, "--check runs nothing"},
      {{"--out", "o", "--export", "csv", "other"}, "--export, --odometry and --map-resolution go with --batch"},
      {{"--check", "--out", "o", "other"}, "--check writes nothing"},
      {{"--batch", "--out", "o", "one/scene", "two/scene"}, "two folders named scene would write into one: one/scene and two/scene"},
      {{"--batch", "--seeds", "1-2", "--out", "o", "one/scene", "other", "two/scene/"}, "two folders named scene"},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (const std::string& argument : c.arguments) shown += " " + argument;
    SCOPED_TRACE(shown);
    const auto result = RunSimulatorIn(dir.path(), c.arguments);
    EXPECT_EQ(result.status, 2) << result.err;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_FALSE(fs::exists(dir / "o"));
    EXPECT_FALSE(fs::exists(dir / "other/data.txt"));
  }
}

// --seed 1 and --range-noise 1e-6 are the defaults to the byte, and a
// width of 0 leaves nothing for the seed to change.
TEST(DatasetBytes, DefaultSeedAndWidthAreTodaysRun) {
  ScratchDir dir;
  // Each run needs a folder of its own: without --out the results go into the scenario folder,
  // where the next run would overwrite them.
  for (const char* run : {"plain", "spelled", "exact-1", "exact-2"}) {
    fs::create_directories(dir / run);
    fs::copy_file(SourceDir() / "examples/default/auv.txt", dir / run / "auv.txt");
    fs::copy_file(SourceDir() / "examples/default/controller.txt", dir / run / "controller.txt");
  }
  ASSERT_EQ(RunSimulatorIn(dir.path(), {"--batch", "plain"}).status, 0);
  const auto spelled = RunSimulatorIn(dir.path(), {"--batch", "--seed", "1", "--range-noise", "1e-6", "spelled"});
  ASSERT_EQ(spelled.status, 0) << spelled.err;
  for (const char* file : kOutputs) {
    // Comparing inside EXPECT_TRUE makes a mismatch print the file's name instead of whole
    // bitmaps.
    EXPECT_TRUE(ReadFile(dir / "plain" / file) == ReadFile(dir / "spelled" / file)) << file;
  }
  EXPECT_EQ(RunSimulatorIn(dir.path(), {"--batch", "--no-views", "--range-noise", "0", "exact-1"}).status, 0);
  EXPECT_EQ(RunSimulatorIn(dir.path(), {"--batch", "--no-views", "--range-noise", "0", "--seed", "77", "exact-2"}).status,
            0);
  const std::string exact = ReadFile(dir / "exact-1/data.txt");
  EXPECT_EQ(exact, ReadFile(dir / "exact-2/data.txt"));
  // A width of 1e-6 is enough to change the text of the log, so the exact log has to differ from
  // the default one, yet both runs take the same number of steps.
  EXPECT_NE(exact, ReadFile(dir / "plain/data.txt"));
  EXPECT_EQ(StepLines(exact).size(), StepLines(ReadFile(dir / "plain/data.txt")).size());
}

// The independent model's log for another seed and noise width
// (tests/golden/noise_model.py wrote it, and the options it used).
TEST(DatasetBytes, AnotherSeedAndWidthGiveTheIndependentModelsLog) {
  ScratchDir dir;
  const fs::path golden = FixturesDir() / "golden/seeded";
  dir.CopyScenario(golden);
  std::vector<std::string> arguments{"--batch", "--no-views"};
  std::istringstream options(ReadFile(golden / "options.txt"));
  // Options are split at white space, so none of them may contain any. After --batch and
  // --no-views, four more words make 6. Index 3 is the value of the first option read; it must not
  // be 1, or the test would say nothing about another seed than the default.
  for (std::string option; options >> option;) arguments.push_back(option);
  ASSERT_EQ(arguments.size(), 6u);
  EXPECT_NE(arguments[3], "1");
  const auto result = RunSimulatorIn(dir.path(), arguments);
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(ReadFile(dir / "data.txt") == ReadFile(golden / "data.txt"));
}

// A sweep writes OUT/<folder>/seed-N/, each run the same to the byte as a
// run of its own, and a runs.csv that the number of threads does not change.
TEST(DatasetSweep, EqualsSeparateRunsAndItsTableIgnoresTheThreads) {
  ScratchDir dir;
  fs::create_directories(dir / "scenes");
  fs::copy(FixturesDir() / "golden/basic", dir / "scenes/basic");
  fs::copy(FixturesDir() / "golden/edge", dir / "scenes/edge");
  fs::remove(dir / "scenes/basic/data.txt");
  fs::remove(dir / "scenes/edge/data.txt");
  fs::create_directories(dir / "scenes/broken");
  // Without a controller.txt each of this folder's three runs fails while those of the other
  // folders go on. That is why both sweeps end with status 1.
  WriteFile(dir / "scenes/broken/auv.txt", "0 0 0 0\n0\n");
  const std::vector<std::string> folders{"scenes/basic", "scenes/broken", "scenes/edge"};
  std::vector<std::string> sweep{"--batch", "--seeds", "7-9", "--range-noise", "0.01", "--export", "tum",
                                 "--max-steps", "600"};
  std::vector<std::string> serial = sweep;
  serial.insert(serial.end(), {"--jobs", "1", "--out", "serial"});
  serial.insert(serial.end(), folders.begin(), folders.end());
  std::vector<std::string> threaded = sweep;
  // Neither level of this output path exists yet, so the program has to make both. With five
  // threads the nine runs may finish in any order.
  threaded.insert(threaded.end(), {"--jobs", "5", "--out", "threaded/deeper"});
  threaded.insert(threaded.end(), folders.begin(), folders.end());
  const auto one = RunSimulatorIn(dir.path(), serial);
  const auto five = RunSimulatorIn(dir.path(), threaded);
  EXPECT_EQ(one.status, 1) << one.err;
  EXPECT_EQ(five.status, 1) << five.err;
  // Since the printed text must match too, reports have to come out by folder and seed, not in the
  // order in which the runs end.
  EXPECT_EQ(one.out, five.out);
  EXPECT_EQ(one.err, five.err);
  EXPECT_NE(one.out.find("scenes/edge seed 9: "), std::string::npos) << one.out;
  EXPECT_NE(one.err.find("scenes/broken seed 8: norvo-simu: cannot open controller.txt"), std::string::npos) << one.err;

  const std::string table = ReadFile(dir / "serial/runs.csv");
  EXPECT_EQ(table, ReadFile(dir / "threaded/deeper/runs.csv"));
  const std::vector<std::string> rows = Lines(table);
  // One header and three folders times three seeds. Rows go by folder as given, then by seed, so a
  // run is in row 1 + 3 * folder + (seed - 7). Edge is folder 2, which puts its seed 9 in row 1 +
  // 6 + 2 = 9.
  ASSERT_EQ(rows.size(), 10u) << table;
  EXPECT_EQ(rows[0], "folder,seed,range_noise,steps,outcome,x,y,theta,v,error");
  // Reaching --max-steps is an outcome of its own, not a failure. A failed run has 0 steps and
  // leaves its four pose fields empty.
  EXPECT_TRUE(rows[1].starts_with("basic,7,0.01,600,max-steps,")) << rows[1];
  EXPECT_TRUE(rows[4].starts_with("broken,7,0.01,0,failed,,,,,cannot open controller.txt")) << rows[4];
  EXPECT_TRUE(rows[9].starts_with("edge,9,0.01,")) << rows[9];
  EXPECT_NE(rows[9].find(",done,"), std::string::npos) << rows[9];

  for (const char* scene : {"basic", "edge"}) {
    for (int seed = 7; seed <= 9; ++seed) {
      // Every option of the sweep that affects the bytes has to be repeated for the single run, or
      // the comparison fails.
      const std::string alone = std::string("alone/") + scene + "-" + std::to_string(seed);
      const auto result = RunSimulatorIn(dir.path(), {"--batch", "--seed", std::to_string(seed), "--range-noise",
                                                      "0.01", "--export", "tum", "--max-steps", "600", "--out", alone,
                                                      std::string("scenes/") + scene});
      ASSERT_EQ(result.status, 0) << result.err;
      const fs::path swept = dir / "serial" / scene / ("seed-" + std::to_string(seed));
      for (const char* file : {"data.txt", "Im1.bmp", "Im4.bmp", "groundtruth.tum"}) {
        EXPECT_TRUE(ReadFile(swept / file) == ReadFile(dir / alone / file)) << scene << " " << seed << " " << file;
      }
      // The final pose in the table is the log's last line, in full.
      const std::vector<std::string> row = Split(rows[1 + (scene == std::string("edge") ? 6 : 0) + seed - 7], ',');
      const std::vector<std::vector<std::string>> steps = StepLines(ReadFile(swept / "data.txt"));
      ASSERT_FALSE(steps.empty());
      EXPECT_EQ(row[3], steps.back()[0]);
      // Fields 5 to 8 of the table are x, y, theta and v with more digits than the log shows.
      // RealText rounds them as the log does, so they can be compared as text with fields 1 to 4
      // of the step line.
      for (int column = 0; column < 4; ++column) EXPECT_EQ(RealText(std::stod(row[5 + column])), steps.back()[1 + column]);
    }
  }
  // Each seed's noise is its own.
  EXPECT_NE(ReadFile(dir / "serial/basic/seed-7/data.txt"), ReadFile(dir / "serial/basic/seed-8/data.txt"));
}

// Polled while the program may not have made the file yet. The overload with an error code does
// not throw, and a failed query counts as size 0.
std::uintmax_t SizeOf(const fs::path& file) {
  std::error_code notYet;
  const auto size = fs::file_size(file, notYet);
  return notYet ? 0 : size;
}

// SIGTERM ends the sweep's running runs after their step and starts no
// other; the table has the rows of those that began.
TEST(DatasetSweep, StopSignalEndsTheRunningRunsAndTheTableSaysSo) {
  ScratchDir dir;
  dir.Write("auv.txt", "0 0 0 0\n0\n-10 -10 10 -10\n");
  // A go-to whose reach test never passes: a run without end.
  dir.Write("controller.txt", "1\ng 5 5 0\n");
  // Two jobs for four endless runs: seeds 1 and 2 keep both busy, so 3 and 4 cannot begin before
  // the signal.
  testing::Launch launch{{"--batch", "--no-views", "--jobs", "2", "--seeds", "1-4", "--out", "o", "."}};
  launch.workingDir = dir.path();
  testing::RunningProgram program(launch);
  // The scenario is given as ".", so the output folder and the table take the real name of the
  // scratch folder, while the message about runs not started repeats the argument.
  const std::string name = dir.path().filename().string();
  const fs::path first = dir / "o" / name / "seed-1/data.txt";
  const fs::path second = dir / "o" / name / "seed-2/data.txt";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // Both logs at 100000 bytes show that both runs are well under way, so the signal meets running
  // steps and not the start of the program. The deadline ends the wait if a log never grows that
  // far; the signal is then sent all the same.
  while ((SizeOf(first) < 100000 || SizeOf(second) < 100000) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  kill(program.pid(), SIGTERM);
  const auto result = program.Wait();
  // 128 plus 15, the number of SIGTERM, as shells report it.
  EXPECT_EQ(result.status, 143) << result.err;
  EXPECT_TRUE(result.err.ends_with("norvo-simu: stopped by SIGTERM; not run: . seeds 3-4\n")) << result.err;
  const std::vector<std::string> rows = Lines(ReadFile(dir / "o/runs.csv"));
  ASSERT_EQ(rows.size(), 3u);
  for (int seed = 1; seed <= 2; ++seed) {
    const std::vector<std::string> row = Split(rows[seed], ',');
    ASSERT_EQ(row.size(), 9u) << rows[seed];  // an empty error field ends the line
    EXPECT_EQ(row[0], name);
    EXPECT_EQ(row[1], std::to_string(seed));
    EXPECT_EQ(row[4], "stopped");
    EXPECT_GT(std::stoll(row[3]), 0);
  }
  EXPECT_FALSE(fs::exists(dir / "o" / name / "seed-3"));
}

// The trajectory files hold the log's poses; the map holds the walls.
TEST(DatasetExports, TrajectoriesAndMapAgreeWithTheRun) {
  ScratchDir dir;
  const fs::path scene = dir / "scene";
  fs::create_directories(scene);
  fs::copy_file(FixturesDir() / "golden/basic/auv.txt", scene / "auv.txt");
  fs::copy_file(FixturesDir() / "golden/basic/controller.txt", scene / "controller.txt");
  // The scenario folder may be read-only: everything goes to --out, made
  // with its parents. Run as a user whom the permissions bind.
  ASSERT_TRUE(testing::CanRunUnprivileged()) << "cannot run as an unprivileged user here";
  // The program runs as another user, who must be able to create "made" in the scratch folder.
  fs::permissions(dir.path(), fs::perms::all);
  // Nobody gets write permission, so a file put beside the scenario would be refused. Root could
  // write regardless, which is why the launch below is unprivileged.
  fs::permissions(scene, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                             fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  testing::Launch launch{{"--batch", "--no-views", "--export", "tum,kitti,csv,map", "--map-resolution", "0.1",
                          "--out", (dir / "made/on/the/way").string(), scene.string()}};
  launch.unprivileged = true;
  const auto result = RunSimulator(launch);
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_FALSE(fs::exists(scene / "data.txt"));
  const fs::path out = dir / "made/on/the/way";
  EXPECT_NE(result.out.find("wrote data.txt, groundtruth.tum, groundtruth.kitti, data.csv, map.pgm, map.yaml"),
            std::string::npos)
      << result.out;
  EXPECT_TRUE(ReadFile(out / "data.txt") == ReadFile(FixturesDir() / "golden/basic/data.txt"));

  const auto steps = StepLines(ReadFile(out / "data.txt"));
  const auto tum = Lines(ReadFile(out / "groundtruth.tum"));
  const auto kitti = Lines(ReadFile(out / "groundtruth.kitti"));
  const auto csv = Lines(ReadFile(out / "data.csv"));
  ASSERT_EQ(steps.size(), 1430u);
  // The trajectory files begin with the pose before the first step and data.csv with its header.
  // So each has 1431 lines for 1430 steps, and index k belongs to step k in all three.
  ASSERT_EQ(tum.size(), steps.size() + 1);
  ASSERT_EQ(kitti.size(), steps.size() + 1);
  ASSERT_EQ(csv.size(), steps.size() + 1);
  EXPECT_EQ(csv[0], "k,t,x,y,theta,v,u1,u2,d,mx,my");
  // Pose 0 is the start pose of auv.txt: -7 -7 0.6.
  EXPECT_EQ(Reals(tum[0], ' '), (std::vector<double>{0, -7, -7, 0, 0, 0, std::sin(0.3), std::cos(0.3)}));
  // The position before the step being checked, at first the start. It may move on only at the end
  // of the loop body, after mx and my were compared with it.
  std::vector<double> before{-7, -7};
  for (std::size_t k = 1; k <= steps.size(); ++k) {
    SCOPED_TRACE("pose " + std::to_string(k));
    const std::vector<std::string>& log = steps[k - 1];
    const std::vector<double> t = Reals(tum[k], ' ');
    const std::vector<double> m = Reals(kitti[k], ' ');
    const std::vector<double> c = Reals(csv[k], ',');
    // A tum line is time, position and quaternion. A kitti line is a 3 by 4 matrix row by row,
    // with x at index 3, y at 7, the cosine of theta at 0 and its sine at 4.
    ASSERT_EQ(t.size(), 8u);
    ASSERT_EQ(m.size(), 12u);
    ASSERT_EQ(c.size(), 11u);
    EXPECT_EQ(log[0], std::to_string(k));
    EXPECT_DOUBLE_EQ(t[0], static_cast<double>(k) * 0.1);
    // Rounded as the log rounds, each number is the log's.
    EXPECT_EQ(RealText(t[1]), log[1]);
    EXPECT_EQ(RealText(t[2]), log[2]);
    EXPECT_EQ(RealText(m[3]), log[1]);
    EXPECT_EQ(RealText(m[7]), log[2]);
    ASSERT_EQ(log.size(), 8u);
    // data.csv has k and t in front where the log has only the step number, so its column 2 meets
    // field 1 of the log, and so on up to d.
    for (int column = 0; column < 7; ++column) EXPECT_EQ(RealText(c[2 + column]), log[1 + column]);
    const double theta = c[4];
    EXPECT_NEAR(t[6] * t[6] + t[7] * t[7], 1.0, 1e-12);
    // A turn by theta in the plane has sin(theta / 2) and cos(theta / 2) as its last two
    // quaternion parts, so twice their atan2 gives theta back. std::remainder takes out whole
    // turns, since angles that differ by 2 pi are the same heading.
    EXPECT_NEAR(std::remainder(2.0 * std::atan2(t[6], t[7]) - theta, 2.0 * std::numbers::pi), 0.0, 1e-9);
    EXPECT_NEAR(std::remainder(std::atan2(m[4], m[0]) - theta, 2.0 * std::numbers::pi), 0.0, 1e-9);
    // d was measured where the previous line's pose left the robot.
    EXPECT_EQ(c[9], before[0]);
    EXPECT_EQ(c[10], before[1]);
    before = {c[2], c[3]};
  }

  const std::vector<std::string> yaml = Lines(ReadFile(out / "map.yaml"));
  ASSERT_EQ(yaml.size(), 7u);
  EXPECT_EQ(yaml[0], "image: map.pgm");
  EXPECT_EQ(yaml[1], "resolution: 0.1");
  EXPECT_EQ(yaml[3], "negate: 0");
  EXPECT_EQ(yaml[4], "occupied_thresh: 0.65");
  EXPECT_EQ(yaml[5], "free_thresh: 0.196");
  EXPECT_EQ(yaml[6], "mode: trinary");
  ASSERT_TRUE(yaml[2].starts_with("origin: [") && yaml[2].ends_with(", 0]")) << yaml[2];
  // Cuts the 9 characters before the first number and the 4 of ", 0]", 13 in all. From "origin:
  // [-11, -11, 0]" that leaves "-11, -11".
  const std::vector<double> origin = Reals(yaml[2].substr(9, yaml[2].size() - 13), ',');
  ASSERT_EQ(origin.size(), 2u);
  const std::string pgm = ReadFile(out / "map.pgm");
  std::istringstream header(pgm);
  std::string magic;
  int width = 0;
  int height = 0;
  int maxValue = 0;
  header >> magic >> width >> height >> maxValue;
  // Takes the single white space character that ends the header. The next byte is already a pixel,
  // so skipping more could swallow image data.
  header.get();
  ASSERT_EQ(magic, "P5");
  ASSERT_EQ(maxValue, 255);
  const std::size_t start = static_cast<std::size_t>(header.tellg());
  ASSERT_EQ(pgm.size(), start + static_cast<std::size_t>(width) * height);
  // The world: walls from (-10, -10) to (10, -10) and (-10, 10) to
  // (10, 10), the track inside; so -11 to 11 each way with the margin.
  EXPECT_DOUBLE_EQ(origin[0], -11.0);
  EXPECT_DOUBLE_EQ(origin[1], -11.0);
  EXPECT_EQ(width, 220);
  EXPECT_EQ(height, 220);
  // Gives the map's value at a point of the world. The origin is the lower left corner, but the
  // image stores its top row first, so rows are counted back from the bottom: y = -10 is 10 cells
  // above -11 and lies in row 220 - 1 - 10 = 209. The point must be inside the map, as the index
  // is not checked. The cast lets 254 compare as 254 where char is signed.
  const auto pixel = [&](double x, double y) {
    const int i = static_cast<int>(std::floor((x - origin[0]) / 0.1));
    const int row = height - 1 - static_cast<int>(std::floor((y - origin[1]) / 0.1));
    return static_cast<unsigned char>(pgm[start + static_cast<std::size_t>(row) * width + i]);
  };
  // Starts in the middle of a cell and moves on by five cells, so rounding cannot push a sample
  // over a cell edge.
  for (double x = -9.95; x < 10; x += 0.5) {
    EXPECT_EQ(pixel(x, -10.0), 0) << "bottom wall at " << x;
    EXPECT_EQ(pixel(x, 10.0), 0) << "top wall at " << x;
  }
  // 0 marks an occupied cell and 254 a free one. The first point is the middle of its wall, and 3
  // + 1.2 = 4.2 puts the second at the top of the circle. The circle is drawn as an outline, so
  // its centre stays free.
  EXPECT_EQ(pixel(2.0, -2.5), 0);  // on the wall from (0, -4) to (4, -1)
  EXPECT_EQ(pixel(-2.0, 4.2), 0);  // on the circle at (-2, 3), radius 1.2
  EXPECT_EQ(pixel(-2.0, 3.0), 254);  // its centre: free
  EXPECT_EQ(pixel(-8.0, 0.0), 254);  // far from everything
  EXPECT_EQ(pixel(-10.8, 10.8), 254);  // in the margin
}

// A world entry that is not finite is left out of the map with a note,
// and odometry is written beside data.txt when there is no --out.
TEST(DatasetExports, MapNotesWhatItLeavesOut) {
  ScratchDir dir;
  // One circle with an infinite radius, one finite wall and one wall that starts at nan. The note
  // counts each kind from 1, hence wall 2 and circle 1.
  dir.Write("auv.txt", "0 0 0 0\n1\n0 3 inf\n-5 -5 5 -5\nnan 1 2 3\n");
  dir.Write("controller.txt", "1\nu 0.1 0.1 1\n");
  const auto result =
      RunSimulatorIn(dir.path(), {"--batch", "--no-views", "--export", "map", "--odometry", "0.01,0.01,0.01,0.01"});
  EXPECT_EQ(result.status, 0) << result.err;
  // After the note on the lenient reading of "inf" and "nan".
  EXPECT_TRUE(result.err.ends_with("\nnorvo-simu: map.pgm leaves out what is not finite: wall 2, circle 1\n")) << result.err;
  EXPECT_TRUE(fs::exists(dir / "map.pgm"));
  // The command lasts 1 in steps of 0.1. Ten steps sum to just under 1, so an eleventh is taken,
  // and each file has one line more than there are steps.
  EXPECT_EQ(Lines(ReadFile(dir / "odometry.tum")).size(), 12u);
  EXPECT_EQ(Lines(ReadFile(dir / "odometry.csv")).size(), 12u);
  // Only with kitti asked for too.
  EXPECT_FALSE(fs::exists(dir / "odometry.kitti"));

  // The cell size is a valid option value, so the refusal is status 1 and not the 2 of a bad
  // command line. The finite wall alone is 10 units long, which makes 100000 cells across.
  const auto huge = RunSimulatorIn(dir.path(), {"--batch", "--no-views", "--export", "map", "--map-resolution", "1e-4"});
  EXPECT_EQ(huge.status, 1);
  EXPECT_NE(huge.err.find("choose a coarser --map-resolution"), std::string::npos) << huge.err;
}

}  // namespace
}  // namespace norvo
