#pragma once

#include <optional>
#include <string>

#include "sim/error.h"
#include "sim/dataset/occupancy_map.h"
#include "sim/dataset/odometry.h"
#include "sim/step_sample.h"

namespace norvo {

// A file of the data set that a library outside the core writes (the ROS
// bag, on ROS's libraries): the recorder hands it what it hands its own
// files, in the same order. A sink keeps its first failure and tells it at
// Finish; dropped without Finish, it publishes nothing.
//
// This header is also compiled as C++17 by such libraries: it and what it
// includes keep to C++17. The program reaches the bag's sink through a
// module it loads by a name that carries this class's version
// (bag/bag_module_entry.h): a change to the class renames that entry.
class DatasetSink {
 public:
  virtual ~DatasetSink() = default;

  // The file's name, as the run's summary lists it.
  virtual std::string Name() const = 0;
  // Pose 0, the robot's pose before the first step; `odometry` is that
  // pose too when odometry is recorded, else null.
  virtual void Start(const Pose& start, const Pose* odometry) = 0;
  // One step; `odometry` is the noisy pose after it when odometry is
  // recorded, else null.
  virtual void Step(const StepSample& step, const Pose* odometry) = 0;
  // The ground-truth map, when one is asked for; before Finish.
  virtual void Map(const OccupancyMap& map) = 0;
  // Publishes the file whole; the first failure (kWrite, "cannot write
  // NAME: reason"), with nothing published, or none.
  virtual std::optional<Error> Finish() = 0;
};

}  // namespace norvo
