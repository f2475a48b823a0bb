#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "sim/dataset/dataset_sink.h"
#include "sim/output_file.h"

namespace norvo {

// The stamp of pose k in a bag, in nanoseconds: 1 s + k * dt, with dt
// rounded to whole nanoseconds first, so that a stamp is exact (1.2 s, not
// the 1.199999999 s of k * dt in doubles) and never 0, which ROS 1 takes
// for "no time". Precondition: k >= 0, dt finite and positive.
std::uint64_t BagStampNs(long long k, double dt);

// A ROS 1 bag of a run (format 2.0, LZ4 chunks), written as the steps come
// and published whole at Finish (PublishedFile): into a temporary file in
// the bag's folder, renamed to its name only once closed. Topics, all in frame map with the
// robot as base_link:
//   /ground_truth  geometry_msgs/PoseStamped, pose 0 and the pose after each
//                  step, as the TUM file's numbers (float64)
//   /tf            tf2_msgs/TFMessage, map -> base_link, the same poses
//   /range         sensor_msgs/Range, each step's d (float32), stamped as
//                  the pose where it was measured, the one before the step
//   /odom          nav_msgs/Odometry, odom -> base_link, the noisy pose of
//                  each pose's stamp, when odometry is recorded
//   /map           nav_msgs/OccupancyGrid at pose 0's stamp, latched, when
//                  a map is handed
// A failure is kept, ends the writing and is told by Finish; the temporary
// file is removed and an older file of the bag's name left as it was, as
// one dropped without Finish.
class BagWriter final : public DatasetSink {
 public:
  // `file`'s folder must exist; `dt` is the run's step in seconds.
  BagWriter(const std::filesystem::path& file, double dt);
  ~BagWriter() override;
  BagWriter(const BagWriter&) = delete;
  BagWriter& operator=(const BagWriter&) = delete;

  std::string Name() const override;
  void Start(const Pose& start, const Pose* odometry) override;
  void Step(const StepSample& step, const Pose* odometry) override;
  void Map(const OccupancyMap& map) override;
  std::optional<Error> Finish() override;

 private:
  // The open bag; none once closed or failed.
  struct Open;
  void WritePose(long long k, const Pose& pose, const Pose* odometry);
  // Runs `write` on the open bag, keeping the failure it throws.
  template <typename Write>
  void Guarded(Write write);
  // Keeps "cannot write NAME: <reason>" unless a failure is kept already.
  void Fail(const std::string& reason);

  std::string name_;
  PublishedFile published_;
  // The temporary file, to find the library's descriptor on it.
  dev_t device_ = 0;
  ino_t inode_ = 0;
  double dt_;
  std::unique_ptr<Open> open_;
  std::optional<Error> error_;
};

}  // namespace norvo
