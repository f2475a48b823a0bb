// The data set files' pieces in the simulation core: the odometry's
// generator and motion model, the trajectory lines and the occupancy map.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <limits>
#include <numbers>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "sim/dataset/dataset_recorder.h"
#include "sim/dataset/dataset_sink.h"
#include "sim/dataset/occupancy_map.h"
#include "sim/dataset/odometry.h"
#include "sim/dataset/odometry_noise.h"
#include "sim/dataset/trajectory_export.h"
#include "sim/scenario/auv_file.h"
#include "sim/scenario/controller_file.h"
#include "sim/simulation_run.h"
#include "tests/test_support.h"

namespace norvo {
namespace {

using testing::ReadFile;
using testing::ScratchDir;

std::vector<std::vector<double>> Numbers(const std::string& text) {
  std::vector<std::vector<double>> rows;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::vector<double> row;
    double value = 0.0;
    while (fields >> value) row.push_back(value);
    rows.push_back(row);
  }
  return rows;
}

// The published algorithms' first outputs, worked out apart from this
// code: the files must be the same on every build, so the generator may
// never change.
TEST(OdometryNoise, IsSplitMix64SeedingXoshiro256StarStar) {
  std::uint64_t state = 0;
  EXPECT_EQ(SplitMix64(state), 0xe220a8397b1dcdafull);
  EXPECT_EQ(SplitMix64(state), 0x6e789e6aa1b965f4ull);
  EXPECT_EQ(SplitMix64(state), 0x06c45d188009454full);
  OdometryNoise one(1);
  EXPECT_EQ(one.Next(), 0xb3f2af6d0fc710c5ull);
  EXPECT_EQ(one.Next(), 0x853b559647364ceaull);
  EXPECT_EQ(one.Next(), 0x92f89756082a4514ull);
  OdometryNoise other(4242);
  EXPECT_EQ(other.Next(), 0xc8abbefa9cb1a88dull);
}

TEST(OdometryNoise, GaussianDrawsHaveMeanZeroAndVarianceOne) {
  OdometryNoise noise(7);
  constexpr int kDraws = 200000;
  double sum = 0.0;
  double squares = 0.0;
  double fourth = 0.0;
  for (int i = 0; i < kDraws; ++i) {
    const double value = noise.Gaussian();
    sum += value;
    squares += value * value;
    fourth += value * value * value * value;
  }
  // Five standard errors: 1/sqrt(n) for the mean, sqrt(2/n) for the
  // variance, sqrt(96/n) for the fourth moment (3 for a normal law).
  EXPECT_NEAR(sum / kDraws, 0.0, 5.0 / std::sqrt(kDraws));
  EXPECT_NEAR(squares / kDraws, 1.0, 5.0 * std::sqrt(2.0 / kDraws));
  EXPECT_NEAR(fourth / kDraws, 3.0, 5.0 * std::sqrt(96.0 / kDraws));
  OdometryNoise again(7);
  OdometryNoise same(7);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(again.Gaussian(), same.Gaussian());
}

TEST(OdometryModel, IncrementsLeadBackToThePose) {
  const struct {
    const char* name;
    Pose from, to;
    double rot1, trans;
  } cases[] = {
      {"ahead", {0, 0, 0}, {1, 0, 0.2}, 0.0, 1.0},
      {"to the left", {1, 1, 0}, {1, 3, 0}, std::numbers::pi / 2, 2.0},
      {"backwards", {0, 0, 0}, {-0.5, 0, 0}, 0.0, -0.5},
      {"backwards and aside", {0, 0, 1}, {-std::cos(1.1), -std::sin(1.1), 1}, 0.1, -1.0},
      {"on the spot", {2, 2, 0.3}, {2, 2, -0.4}, 0.0, 0.0},
      {"heading many turns round", {0, 0, 20.0}, {std::cos(20.05), std::sin(20.05), 20.1}, 0.05, 1.0},
  };
  for (const auto& c : cases) {
    const OdometryIncrement increment = IncrementBetween(c.from, c.to);
    EXPECT_NEAR(increment.rot1, c.rot1, 1e-12) << c.name;
    EXPECT_NEAR(increment.trans, c.trans, 1e-12) << c.name;
    EXPECT_NEAR(increment.rot1 + increment.rot2, c.to.theta - c.from.theta, 1e-12) << c.name;
    const Pose back = ApplyIncrement(c.from, increment);
    EXPECT_NEAR(back.x, c.to.x, 1e-12) << c.name;
    EXPECT_NEAR(back.y, c.to.y, 1e-12) << c.name;
    EXPECT_NEAR(back.theta, c.to.theta, 1e-12) << c.name;
  }
}

// The noise of each part, over many draws of one motion, has the variance
// that the four parameters give.
TEST(OdometryModel, EachPartsNoiseHasTheModelsVariance) {
  const OdometryAlphas alphas{0.05, 0.02, 0.1, 0.03};
  const Pose from{1.0, -2.0, 0.4};
  const Pose to{1.0 + 0.3 * std::cos(0.6), -2.0 + 0.3 * std::sin(0.6), 0.9};
  NoisyOdometry odometry(alphas, 99, from);
  const OdometryIncrement truth = IncrementBetween(from, to);
  const double rot1 = truth.rot1 * truth.rot1;
  const double trans = truth.trans * truth.trans;
  const double rot2 = truth.rot2 * truth.rot2;
  const double expected[3] = {alphas[0] * rot1 + alphas[1] * trans, alphas[2] * trans + alphas[3] * (rot1 + rot2),
                              alphas[0] * rot2 + alphas[1] * trans};
  constexpr int kSteps = 40000;
  double sum[3] = {};
  double squares[3] = {};
  for (int i = 0; i < kSteps; ++i) {
    const OdometryStep step = odometry.Advance(from, to);
    const double errors[3] = {step.noisy.rot1 - step.truth.rot1, step.noisy.trans - step.truth.trans,
                              step.noisy.rot2 - step.truth.rot2};
    for (int part = 0; part < 3; ++part) {
      sum[part] += errors[part];
      squares[part] += errors[part] * errors[part];
    }
  }
  for (int part = 0; part < 3; ++part) {
    const double mean = sum[part] / kSteps;
    const double variance = (squares[part] - kSteps * mean * mean) / (kSteps - 1);
    // Within 5 standard errors: sqrt(2 / n) of the variance, about 3.5%.
    EXPECT_NEAR(variance / expected[part], 1.0, 5.0 * std::sqrt(2.0 / kSteps)) << "part " << part;
    EXPECT_NEAR(mean, 0.0, 5.0 * std::sqrt(expected[part] / kSteps)) << "part " << part;
  }
}

// With every parameter 0 the noisy increments are the true ones, and the
// integrated odometry stays on the ground truth to the rounding of the
// integration over a 10,000-step run.
TEST(DatasetRecorder, OdometryWithoutNoiseFollowsTheGroundTruth) {
  ScratchDir dir;
  dir.Write("auv.txt", "-4 -3 0.3 0.2\n1\n0 0 2\n-9 -9 9 -9\n");
  dir.Write("controller.txt", "3\nu 0.1 0.13 300\ng 4 4 0.5\nu 0.2 0.1 1000\n");
  const auv world = ReadAuvFile(dir / "auv.txt");
  SimulationRun run(world, ReadControllerFile(dir / "controller.txt"), NoiseGenerator{}, dir.path());
  DatasetOptions options;
  options.tum = true;
  options.odometry = OdometryAlphas{0, 0, 0, 0};
  DatasetRecorder recorder(dir.path(), options, run.robot(), run.dt(), 1);
  for (int i = 0; i < 10000 && !run.CommandsDone(); ++i) recorder.Record(run.Step());
  ASSERT_EQ(run.steps(), 10000);
  const DatasetEnd end = recorder.Finish(run.robot());
  ASSERT_TRUE(end.errors.empty()) << end.errors.front().message;
  EXPECT_EQ(end.written, (std::vector<std::string>{"groundtruth.tum", "odometry.tum", "odometry.csv"}));
  const auto truth = Numbers(ReadFile(dir / "groundtruth.tum"));
  const auto odometry = Numbers(ReadFile(dir / "odometry.tum"));
  ASSERT_EQ(truth.size(), 10001u);
  ASSERT_EQ(odometry.size(), truth.size());
  double worst = 0.0;
  for (std::size_t k = 0; k < truth.size(); ++k) {
    ASSERT_EQ(odometry[k].size(), 8u);
    EXPECT_EQ(odometry[k][0], truth[k][0]);
    for (int column = 1; column < 8; ++column) worst = std::max(worst, std::fabs(odometry[k][column] - truth[k][column]));
  }
  EXPECT_LT(worst, 1e-9);
  // The CSV's noisy increments are its true ones.
  std::istringstream csv(ReadFile(dir / "odometry.csv"));
  std::string line;
  std::getline(csv, line);
  EXPECT_EQ(line, "k,t,rot1,trans,rot2,rot1_noisy,trans_noisy,rot2_noisy,x_noisy,y_noisy,theta_noisy");
  int rows = 0;
  while (std::getline(csv, line)) {
    std::vector<std::string> fields;
    std::istringstream split(line);
    for (std::string field; std::getline(split, field, ',');) fields.push_back(field);
    ASSERT_EQ(fields.size(), 11u) << line;
    EXPECT_EQ(fields[0], std::to_string(++rows));
    for (int part = 0; part < 3; ++part) EXPECT_EQ(fields[2 + part], fields[5 + part]) << line;
  }
  EXPECT_EQ(rows, 10000);
}

// What a sink was handed, kept by the test that owns it.
struct SinkLog {
  std::vector<std::string> calls;
  std::vector<std::optional<Pose>> odometry;
  std::vector<long long> steps;
};

class LoggingSink final : public DatasetSink {
 public:
  explicit LoggingSink(SinkLog& log) : log_(log) {}
  std::string Name() const override { return "sink.out"; }
  void Start(const Pose& start, const Pose* odometry) override {
    log_.calls.push_back("start " + KittiLine(start.x, start.y, start.theta));
    log_.odometry.push_back(odometry ? std::optional<Pose>(*odometry) : std::nullopt);
  }
  void Step(const StepSample& step, const Pose* odometry) override {
    log_.steps.push_back(step.k);
    log_.odometry.push_back(odometry ? std::optional<Pose>(*odometry) : std::nullopt);
  }
  void Map(const OccupancyMap& map) override { log_.calls.push_back("map " + std::to_string(map.width)); }
  std::optional<Error> Finish() override {
    log_.calls.push_back("finish");
    return std::nullopt;
  }

 private:
  SinkLog& log_;
};

// The sink gets the poses of the run and of the noisy odometry that
// odometry.kitti holds, the map before it is finished, and a map that
// cannot be drawn drops it unfinished.
TEST(DatasetRecorder, HandsItsSinkWhatItsFilesHold) {
  ScratchDir dir;
  dir.Write("auv.txt", "-4 -3 0.3 0.2\n0\n-9 -9 9 -9\n");
  dir.Write("controller.txt", "1\nu 0.1 0.13 30\n");
  const struct {
    double mapResolution;
    std::vector<std::string> calls;
    std::vector<std::string> written;
    // The files that failed, none or the map that is too large.
    std::vector<std::string> failed;
  } cases[] = {
      {0.5, {"start " + KittiLine(-4, -3, 0.3), "map 40", "finish"},
       {"groundtruth.kitti", "odometry.tum", "odometry.csv", "odometry.kitti", "map.pgm", "map.yaml", "sink.out"}, {}},
      {1e-5, {"start " + KittiLine(-4, -3, 0.3)}, {"groundtruth.kitti", "odometry.tum", "odometry.csv", "odometry.kitti"},
       {"map.pgm"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mapResolution);
    const auv world = ReadAuvFile(dir / "auv.txt");
    SimulationRun run(world, ReadControllerFile(dir / "controller.txt"), NoiseGenerator{}, dir.path());
    DatasetOptions options;
    options.kitti = true;
    options.map = true;
    options.mapResolution = c.mapResolution;
    options.odometry = OdometryAlphas{0.01, 0.01, 0.01, 0.01};
    SinkLog log;
    DatasetRecorder recorder(dir.path(), options, run.robot(), run.dt(), 3, std::make_unique<LoggingSink>(log));
    while (!run.CommandsDone()) recorder.Record(run.Step());
    const DatasetEnd end = recorder.Finish(run.robot());
    EXPECT_EQ(log.calls, c.calls);
    EXPECT_EQ(end.written, c.written);
    std::vector<std::string> failed;
    for (const Error& error : end.errors) {
      EXPECT_EQ(error.kind, ErrorKind::kOther) << error.message;
      EXPECT_TRUE(error.message.starts_with(error.file + ": ")) << error.message;
      failed.push_back(error.file);
    }
    EXPECT_EQ(failed, c.failed);

    std::vector<std::string> kitti;
    std::istringstream lines(ReadFile(dir / "odometry.kitti"));
    for (std::string line; std::getline(lines, line);) kitti.push_back(line + '\n');
    ASSERT_EQ(log.steps.size(), 300u);
    ASSERT_EQ(kitti.size(), 301u);
    ASSERT_EQ(log.odometry.size(), kitti.size());
    for (std::size_t k = 0; k < kitti.size(); ++k) {
      ASSERT_TRUE(log.odometry[k]) << k;
      const Pose& pose = *log.odometry[k];
      EXPECT_EQ(KittiLine(pose.x, pose.y, pose.theta), kitti[k]) << k;
      if (k > 0) {
        EXPECT_EQ(log.steps[k - 1], static_cast<long long>(k));
      }
    }
    // The noise moved the odometry off the ground truth.
    EXPECT_NE(kitti.back(), KittiLine(run.robot().x, run.robot().y, run.robot().theta));
  }
}

TEST(TrajectoryLines, HoldThePoseInEachToolsLayout) {
  for (const double theta : {0.0, 0.7, -2.9, std::numbers::pi, 31.4159}) {
    const auto tum = Numbers(TumLine(1.5, -3.25, 0.1, theta));
    ASSERT_EQ(tum.size(), 1u);
    ASSERT_EQ(tum[0].size(), 8u);
    EXPECT_EQ(tum[0][0], 1.5);
    EXPECT_EQ(tum[0][1], -3.25);
    EXPECT_EQ(tum[0][2], 0.1);
    EXPECT_EQ(tum[0][3], 0.0);
    EXPECT_EQ(tum[0][4], 0.0);
    EXPECT_EQ(tum[0][5], 0.0);
    const double qz = tum[0][6];
    const double qw = tum[0][7];
    EXPECT_NEAR(qz * qz + qw * qw, 1.0, 1e-15) << theta;
    EXPECT_NEAR(std::remainder(2.0 * std::atan2(qz, qw) - theta, 2.0 * std::numbers::pi), 0.0, 1e-12) << theta;

    const auto kitti = Numbers(KittiLine(-3.25, 0.1, theta));
    ASSERT_EQ(kitti[0].size(), 12u);
    const std::vector<double>& m = kitti[0];
    EXPECT_EQ(m[3], -3.25);
    EXPECT_EQ(m[7], 0.1);
    EXPECT_EQ(m[11], 0.0);
    EXPECT_EQ(m[0], m[5]);
    EXPECT_EQ(m[1], -m[4]);
    EXPECT_NEAR(m[0] * m[0] + m[4] * m[4], 1.0, 1e-15);
    EXPECT_NEAR(std::remainder(std::atan2(m[4], m[0]) - theta, 2.0 * std::numbers::pi), 0.0, 1e-12) << theta;
    EXPECT_EQ((std::vector<double>{m[2], m[6], m[8], m[9], m[10]}), (std::vector<double>{0, 0, 0, 0, 1}));
  }
  // Full precision: the text reads back as the same double.
  EXPECT_EQ(TumLine(0.30000000000000004, 0.1, 1e-300, 0.0), "0.30000000000000004 0.1 1e-300 0 0 0 0 1\n");
  StepSample step;
  step.k = 3;
  step.after.x = 1.0 / 3.0;
  step.after.y = -2.0;
  step.d = std::numeric_limits<double>::infinity();
  step.before.x = 0.5;
  step.before.y = -1.75;
  EXPECT_EQ(DataCsvLine(step, PoseTime(3, 0.1)), "3,0.30000000000000004,0.3333333333333333,-2,0,0,0,0,inf,0.5,-1.75\n");
}

// A map of one wall, one circle and a track near them.
class OccupancyMapTest : public ::testing::Test {
 protected:
  OccupancyMapTest() {
    world.xa = {-2};
    world.ya = {0};
    world.xb = {2};
    world.yb = {1};
    world.cx = {0};
    world.cy = {5};
    world.r = {1};
    track.Add(0, -1);
    track.Add(3, -2);
  }
  static bool OccupiedAt(const OccupancyMap& map, double x, double y) {
    return map.Occupied(static_cast<int>(std::floor((x - map.originX) / map.resolution)),
                        static_cast<int>(std::floor((y - map.originY) / map.resolution)));
  }
  auv world;
  PlaneBounds track;
};

TEST_F(OccupancyMapTest, MarksTheWallsAndCircleBoundariesOnly) {
  const MapBuild build = BuildOccupancyMap(world, track, 0.1);
  ASSERT_TRUE(build.map) << build.error.message;
  const OccupancyMap& map = *build.map;
  // The extent: x from -2 (wall) to 3 (track), y from -2 (track) to 6
  // (circle), with 1 of margin.
  EXPECT_DOUBLE_EQ(map.originX, -3.0);
  EXPECT_DOUBLE_EQ(map.originY, -3.0);
  EXPECT_EQ(map.width, 70);
  EXPECT_EQ(map.height, 100);
  for (double t = 0.0; t <= 1.0; t += 1.0 / 64) {
    EXPECT_TRUE(OccupiedAt(map, -2 + 4 * t, 0 + t)) << "wall at " << t;
    const double angle = 2 * std::numbers::pi * t;
    EXPECT_TRUE(OccupiedAt(map, std::cos(angle), 5 + std::sin(angle))) << "circle at " << t;
  }
  // The inside of the circle is free space, as the sensor sees it, and so
  // is the track.
  EXPECT_FALSE(OccupiedAt(map, 0.0, 5.0));
  EXPECT_FALSE(OccupiedAt(map, 0.5, 5.3));
  EXPECT_FALSE(OccupiedAt(map, 3.0, -2.0));
  EXPECT_FALSE(OccupiedAt(map, -2.9, 6.9));
  EXPECT_FALSE(OccupiedAt(map, 0.0, 0.8));
  int occupied = 0;
  for (int j = 0; j < map.height; ++j) {
    for (int i = 0; i < map.width; ++i) occupied += map.Occupied(i, j) ? 1 : 0;
  }
  // A wall 4.1 long crosses some 50 cells of 0.1, a circle of
  // circumference 6.3 some 90: nothing like the disc's 314.
  EXPECT_GT(occupied, 100);
  EXPECT_LT(occupied, 200);
}

TEST_F(OccupancyMapTest, PictureAndYamlAreTheMapServersConvention) {
  const MapBuild build = BuildOccupancyMap(world, track, 0.25);
  ASSERT_TRUE(build.map);
  const OccupancyMap& map = *build.map;
  const std::string pgm = PgmBytes(map);
  const std::string header = "P5\n" + std::to_string(map.width) + " " + std::to_string(map.height) + "\n255\n";
  ASSERT_EQ(pgm.substr(0, header.size()), header);
  ASSERT_EQ(pgm.size(), header.size() + static_cast<std::size_t>(map.width * map.height));
  for (int j = 0; j < map.height; ++j) {
    for (int i = 0; i < map.width; ++i) {
      // The picture's first row is the map's top.
      const unsigned char pixel = static_cast<unsigned char>(pgm[header.size() + (map.height - 1 - j) * map.width + i]);
      EXPECT_EQ(pixel, map.Occupied(i, j) ? 0 : 254);
    }
  }
  EXPECT_EQ(MapYaml(map, "map.pgm"),
            "image: map.pgm\nresolution: 0.25\norigin: [-3, -3, 0]\nnegate: 0\noccupied_thresh: 0.65\n"
            "free_thresh: 0.196\nmode: trinary\n");
}

TEST_F(OccupancyMapTest, LeavesOutWhatIsNotFiniteAndRefusesAHugeMap) {
  const double inf = std::numeric_limits<double>::infinity();
  world.xa.push_back(0);
  world.ya.push_back(0);
  world.xb.push_back(inf);
  world.yb.push_back(0);
  world.cx.push_back(std::nan(""));
  world.cy.push_back(0);
  world.r.push_back(1);
  track.Add(inf, 0);
  const MapBuild build = BuildOccupancyMap(world, track, 0.1);
  ASSERT_TRUE(build.map) << build.error.message;
  EXPECT_EQ(build.map->leftOut, (std::vector<std::string>{"wall 2", "circle 2"}));
  EXPECT_EQ(build.map->width, 70);

  const MapBuild huge = BuildOccupancyMap(world, track, 1e-4);
  EXPECT_FALSE(huge.map);
  EXPECT_EQ(huge.error.kind, ErrorKind::kOther);
  EXPECT_NE(huge.error.message.find("more than 100000000"), std::string::npos) << huge.error.message;
  EXPECT_NE(huge.error.message.find("coarser --map-resolution"), std::string::npos) << huge.error.message;
}

// A map too large is refused with the resolution that makes it fit, found
// from its extent: the map is made at that resolution and refused 10 %
// finer (one step of its two figures), for a square, a long thin world
// (one row: the square root of the cells' excess would be far off) and one
// of 1e200. A world wider than the largest double fits at none.
TEST(OccupancyMapSuggestion, IsTheResolutionAtWhichTheMapFitsOrNone) {
  const double huge = std::numeric_limits<double>::max();
  const struct {
    const char* name;
    double x0, y0, x1, y1;
    double resolution;
    bool fits;
  } cases[] = {
      {"a square of 10", 0, 0, 10, 10, 1e-4, true},
      {"a line of 1e9", 0, 0, 1e9, 0, 0.05, true},
      {"a line of 1e200", 0, 0, 1e200, 0.5, 0.05, true},
      {"wider than the largest double", -huge, 0, huge, 0, 1.0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auv world;
    PlaneBounds track;
    track.Add(c.x0, c.y0);
    track.Add(c.x1, c.y1);
    const MapBuild refused = BuildOccupancyMap(world, track, c.resolution);
    ASSERT_FALSE(refused.map);
    if (!c.fits) {
      EXPECT_TRUE(refused.error.message.ends_with("; the world is too large to map")) << refused.error.message;
      continue;
    }
    std::smatch match;
    ASSERT_TRUE(std::regex_search(refused.error.message, match,
                                  std::regex("coarser --map-resolution \\((\\S+) or more\\)$")))
        << refused.error.message;
    const double suggested = std::stod(match[1].str());
    const MapBuild fitting = BuildOccupancyMap(world, track, suggested);
    ASSERT_TRUE(fitting.map) << fitting.error.message;
    EXPECT_LE(static_cast<double>(fitting.map->width) * fitting.map->height, kMaxMapCells);
    EXPECT_FALSE(BuildOccupancyMap(world, track, suggested * 0.9).map) << suggested;
  }
}

}  // namespace
}  // namespace norvo
