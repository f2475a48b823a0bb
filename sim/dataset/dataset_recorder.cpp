/*
 * Writes a run's trajectory files while it is being made, then publishes them and the map at the
 * end. The constructor opens the files asked for and writes their opening lines, Record adds one
 * step to each of them and to the track, and Finish commits them. The map comes last because it is
 * built from the whole track. An optional sink receives the same start, steps and map, and errors,
 * notes and written names gather in end_.
 */
#include "sim/dataset/dataset_recorder.h"

#include <cmath>
#include <new>
#include <utility>

#include "sim/dataset/trajectory_export.h"
#include "sim/full_precision.h"
#include "sim/output_file.h"

namespace norvo {
namespace {

// The columns must match the order of the values in OdometryCsvLine: k, t, the true motion, the
// noisy motion, the noisy pose.
constexpr char kOdometryCsvHeader[] =
    "k,t,rot1,trans,rot2,rot1_noisy,trans_noisy,rot2_noisy,x_noisy,y_noisy,theta_noisy\n";

std::string OdometryCsvLine(long long k, double t, const OdometryStep& step) {
  std::string line = std::to_string(k);
  for (const double value : {t, step.truth.rot1, step.truth.trans, step.truth.rot2, step.noisy.rot1,
                             step.noisy.trans, step.noisy.rot2, step.pose.x, step.pose.y, step.pose.theta}) {
    line += ',';
    AppendFullPrecision(line, value);
  }
  line += '\n';
  return line;
}

bool Finite(const OdometryStep& step) {
  for (const double value : {step.truth.rot1, step.truth.trans, step.truth.rot2, step.noisy.rot1, step.noisy.trans,
                             step.noisy.rot2, step.pose.x, step.pose.y, step.pose.theta}) {
    if (!std::isfinite(value)) return false;
  }
  return true;
}

}  // namespace

DatasetRecorder::DatasetRecorder(const std::filesystem::path& folder, const DatasetOptions& options,
                                 const auv& start, double dt, std::uint32_t seed, std::unique_ptr<DatasetSink> sink)
    : folder_(folder), options_(options), dt_(dt), last_{start.x, start.y, start.theta}, sink_(std::move(sink)) {
  // The start counts as a point of the track, so a run of n steps gives n + 1 points.
  track_.Add(start.x, start.y);
  tum_ = Open(options.tum, "groundtruth.tum");
  kitti_ = Open(options.kitti, "groundtruth.kitti");
  csv_ = Open(options.csv, "data.csv");
  if (options.odometry) {
    odometry_.emplace(*options.odometry, seed, last_);
    odometryTum_ = Open(true, "odometry.tum");
    odometryCsv_ = Open(true, "odometry.csv");
    odometryKitti_ = Open(options.kitti, "odometry.kitti");
  }
  // The pose files begin with the start pose as step 0, while the CSV files get only their header
  // here and their first row from step 1.
  const double t = PoseTime(0, dt_);
  if (tum_) tum_->Write(TumLine(t, start.x, start.y, start.theta));
  if (kitti_) kitti_->Write(KittiLine(start.x, start.y, start.theta));
  if (csv_) csv_->Write(kDataCsvHeader);
  if (odometryTum_) odometryTum_->Write(TumLine(t, start.x, start.y, start.theta));
  if (odometryCsv_) odometryCsv_->Write(kOdometryCsvHeader);
  if (odometryKitti_) odometryKitti_->Write(KittiLine(start.x, start.y, start.theta));
  if (sink_) sink_->Start(last_, odometry_ ? &last_ : nullptr);
}

DatasetRecorder::~DatasetRecorder() = default;

// An output that isn't wanted stays null, and that null is what Record and Finish test instead of
// the options.
std::unique_ptr<PublishedFile> DatasetRecorder::Open(bool wanted, const char* name) {
  if (!wanted) return nullptr;
  return std::make_unique<PublishedFile>(folder_ / name);
}

void DatasetRecorder::Record(const StepSample& step) {
  const double t = PoseTime(step.k, dt_);
  track_.Add(step.after.x, step.after.y);
  if (tum_) tum_->Write(TumLine(t, step.after.x, step.after.y, step.after.theta));
  if (kitti_) kitti_->Write(KittiLine(step.after.x, step.after.y, step.after.theta));
  if (csv_) csv_->Write(DataCsvLine(step, t));
  const Pose& pose = step.after;
  if (odometry_) {
    // last_ still holds the pose before this step, and Advance needs both ends of the motion. It
    // is therefore updated only at the end of Record.
    const OdometryStep moved = odometry_->Advance(last_, pose);
    // Only the first such step is kept, for the note in Finish; the rows are written all the same.
    if (!odometryNotFiniteFrom_ && !Finite(moved)) odometryNotFiniteFrom_ = step.k;
    // No null test is needed for these two: the constructor opens them whenever it sets odometry_.
    // The KITTI file also depends on its own option.
    odometryTum_->Write(TumLine(t, moved.pose.x, moved.pose.y, moved.pose.theta));
    odometryCsv_->Write(OdometryCsvLine(step.k, t, moved));
    if (odometryKitti_) odometryKitti_->Write(KittiLine(moved.pose.x, moved.pose.y, moved.pose.theta));
    if (sink_) sink_->Step(step, &moved.pose);
  } else if (sink_) {
    sink_->Step(step, nullptr);
  }
  last_ = pose;
}

DatasetEnd DatasetRecorder::Finish(const auv& world) {
  // A second call commits nothing again and returns the result of the first.
  if (finished_) return end_;
  finished_ = true;
  for (PublishedFile* output :
       {tum_.get(), kitti_.get(), csv_.get(), odometryTum_.get(), odometryCsv_.get(), odometryKitti_.get()}) {
    if (output == nullptr) continue;
    // Each file is committed on its own, so one that fails is reported and the others are still
    // published.
    if (const std::optional<Error> error = output->Commit()) {
      end_.errors.push_back(*error);
    } else {
      end_.written.push_back(output->name());
    }
  }
  if (odometryNotFiniteFrom_) {
    end_.notes.push_back("odometry.tum and odometry.csv are not finite from step " +
                         std::to_string(*odometryNotFiniteFrom_) + " on: the motion is too large for the noise model");
  }
  // True as well when no map was asked for. WriteMap must run before sink_ is moved away below,
  // since it hands the map to the sink.
  const bool mapMade = !options_.map || WriteMap(world);
  // Without the map it was asked to hold, the sink's file is not whole:
  // dropped unpublished, the map's error told.
  std::unique_ptr<DatasetSink> sink = std::move(sink_);
  if (sink && mapMade) {
    if (const std::optional<Error> error = sink->Finish()) {
      end_.errors.push_back(*error);
    } else {
      end_.written.push_back(sink->Name());
    }
  }
  return end_;
}

// The result tells whether a map was built, not whether its files were written. False makes Finish
// drop the sink; a failure after the sink has received the map only adds an error and still
// returns true.
bool DatasetRecorder::WriteMap(const auv& world) {
  MapBuild build = BuildOccupancyMap(world, track_, options_.mapResolution);
  if (!build.map) {
    end_.errors.push_back(Error{build.error.kind, "map.pgm", "map.pgm: " + build.error.message});
    return false;
  }
  if (sink_) sink_->Map(*build.map);
  if (!build.map->leftOut.empty()) {
    std::string list;
    for (const std::string& entry : build.map->leftOut) list += (list.empty() ? "" : ", ") + entry;
    end_.notes.push_back("map.pgm leaves out what is not finite: " + list);
  }
  // The picture is made before its file, so that one that does not fit in
  // memory leaves no empty map.pgm.
  std::string picture;
  try {
    picture = PgmBytes(*build.map);
  } catch (const std::bad_alloc&) {
    end_.errors.push_back(Error{ErrorKind::kOutOfMemory, "map.pgm",
                                "map.pgm: out of memory for " + std::to_string(build.map->occupied.size()) + " cells"});
    return true;
  }
  // Both or neither: a new map.yaml must not describe an old map.pgm.
  const std::vector<Error> errors =
      WriteWholeFiles({{folder_ / "map.pgm", std::move(picture)}, {folder_ / "map.yaml", MapYaml(*build.map, "map.pgm")}});
  end_.errors.insert(end_.errors.end(), errors.begin(), errors.end());
  // The names are listed only if both files succeeded.
  if (errors.empty()) end_.written.insert(end_.written.end(), {"map.pgm", "map.yaml"});
  return true;
}

}  // namespace norvo
