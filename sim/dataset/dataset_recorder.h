#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sim/auv.h"
#include "sim/dataset/dataset_sink.h"
#include "sim/dataset/occupancy_map.h"
#include "sim/dataset/odometry.h"
#include "sim/output_file.h"
#include "sim/step_sample.h"

namespace norvo {

// Which files a run writes beside its data.txt for localisation and
// mapping tools.
struct DatasetOptions {
  bool tum = false;    // groundtruth.tum
  bool kitti = false;  // groundtruth.kitti
  bool csv = false;    // data.csv
  bool map = false;    // map.pgm and map.yaml
  bool bag = false;    // data.bag, written by a DatasetSink of its own
  // odometry.tum and odometry.csv (and odometry.kitti with kitti), with
  // these noise parameters.
  std::optional<OdometryAlphas> odometry;
  // The map's cell size, in world units.
  double mapResolution = 0.05;

  bool Any() const { return tum || kitti || csv || map || bag || odometry.has_value(); }
};

// What the files came to.
struct DatasetEnd {
  // The files written, in a fixed order.
  std::vector<std::string> written;
  // Remarks that are no failure: the map's left-out entries, odometry that
  // is not finite.
  std::vector<std::string> notes;
  // Every file that could not be made or written, one error each ("cannot
  // write map.pgm: No space left on device"), and the map's error
  // ("map.pgm: ...", its kind the map's), each naming its file.
  std::vector<Error> errors;
};

// Writes the chosen files of one run as its steps come. Trajectory lines
// stream to temporary files, so that a long run holds none of them in
// memory, and Finish publishes each one whole (PublishedFile); the map is
// drawn at the end, over the track's extent. A file that cannot be created
// or written is not thrown: the run goes on, the file is dropped with its
// old one left as it was, and Finish tells.
class DatasetRecorder {
 public:
  // `start` is the robot's pose before the first step, pose 0; `seed` the
  // run's seed, from which the odometry's noise starts. `sink`, when
  // given, is handed the poses, the odometry and the map too, and
  // finished last.
  DatasetRecorder(const std::filesystem::path& folder, const DatasetOptions& options, const auv& start, double dt,
                  std::uint32_t seed, std::unique_ptr<DatasetSink> sink = nullptr);
  ~DatasetRecorder();
  DatasetRecorder(const DatasetRecorder&) = delete;
  DatasetRecorder& operator=(const DatasetRecorder&) = delete;

  void Record(const StepSample& step);
  // Closes the files and draws the map of `world` (the run's world, which
  // a run does not change). Later calls return the same.
  DatasetEnd Finish(const auv& world);

 private:
  // One streamed output file, or null when not wanted; a failure drops
  // it, and Finish keeps its error.
  std::unique_ptr<PublishedFile> Open(bool wanted, const char* name);
  // Draws the map, hands it to the sink and writes map.pgm and map.yaml;
  // false when there is no map to draw (its error kept).
  bool WriteMap(const auv& world);

  std::filesystem::path folder_;
  DatasetOptions options_;
  double dt_;
  DatasetEnd end_;
  bool finished_ = false;
  Pose last_;
  PlaneBounds track_;
  std::optional<NoisyOdometry> odometry_;
  // The first step whose odometry row holds a number that is not finite.
  std::optional<long long> odometryNotFiniteFrom_;
  std::unique_ptr<PublishedFile> tum_;
  std::unique_ptr<PublishedFile> kitti_;
  std::unique_ptr<PublishedFile> csv_;
  std::unique_ptr<PublishedFile> odometryTum_;
  std::unique_ptr<PublishedFile> odometryCsv_;
  std::unique_ptr<PublishedFile> odometryKitti_;
  std::unique_ptr<DatasetSink> sink_;
};

}  // namespace norvo
