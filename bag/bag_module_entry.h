#pragma once

#include "sim/dataset/dataset_sink.h"

// The one entry of the bag module, norvo-simu-bag.so: the program opens it
// (dlopen) only for --export bag, so that a run without a bag loads none of
// ROS's libraries. A C name, looked up by kBagWriterFactory; the name
// carries the version of DatasetSink, so that a module built against
// another version of it fails to load rather than misbehaves.
//
// Returns a new BagWriter(file, dt), owned by the caller and deleted
// through DatasetSink; throws std::bad_alloc as its constructor does.
// `file` is the bag's path (its folder exists), `dt` the run's step in
// seconds.
extern "C" norvo::DatasetSink* norvo_simu_bag_writer_v2(const char* file, double dt);

namespace norvo {

using BagWriterFactory = decltype(&norvo_simu_bag_writer_v2);
inline constexpr char kBagWriterFactory[] = "norvo_simu_bag_writer_v2";

}  // namespace norvo
