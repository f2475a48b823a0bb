/*
 * Streams a run's poses and steps to the text files asked for and to an optional sink, then draws
 * the map at the end. The constructor writes headers and pose 0, Record adds one step to each open
 * output, and Finish closes them, builds the map from the track gathered so far and finishes the
 * sink last. The outputs share end_, which collects the names of completed files and keeps the
 * first error, so one failed output goes quiet while the others carry on.
 */
#include "sim/dataset_recorder.h"

#include <cerrno>
#include <utility>

#include "sim/file_error.h"
#include "sim/output_file.h"
#include "sim/full_precision.h"
#include "sim/trajectory_export.h"

namespace norvo {
namespace {

constexpr char kOdometryCsvHeader[] =
    "k,t,rot1,trans,rot2,rot1_noisy,trans_noisy,rot2_noisy,x_noisy,y_noisy,theta_noisy\n";

// The values follow the column order of kOdometryCsvHeader, so the two must change together.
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

}  // namespace

// A failed creation leaves file_ null, which turns later Write and Close calls into no-ops, so
// callers need not check for it.
DatasetRecorder::Output::Output(const std::filesystem::path& folder, const std::string& name, DatasetEnd& end)
    : name_(name), end_(end) {
  std::string error;
  file_ = CreateOutputFile(folder / name, error);
  if (file_ == nullptr && !end_.error) end_.error = error;
}

// A file is still open here only if it was neither closed nor failed, as when the recorder is
// destroyed without Finish; its name is then not listed as written.
DatasetRecorder::Output::~Output() {
  if (file_ != nullptr) std::fclose(file_);
}

void DatasetRecorder::Output::Write(const std::string& text) {
  if (file_ == nullptr) return;
  if (std::fwrite(text.data(), 1, text.size(), file_) != text.size()) Fail("cannot write", errno);
}

void DatasetRecorder::Output::Close() {
  if (file_ == nullptr) return;
  // Buffered text may fail to reach the disk only at this flush, so a successful fwrite alone does
  // not prove the file complete.
  const bool failed = std::fflush(file_) != 0 || std::ferror(file_) != 0;
  // Saved before fclose, which may overwrite errno.
  const int flushError = errno;
  if (std::fclose(file_) != 0 && !failed) {
    // fclose gives up the stream even when it fails, so file_ is cleared first; otherwise Fail
    // would close it a second time.
    file_ = nullptr;
    Fail("cannot write", errno);
    return;
  }
  file_ = nullptr;
  if (failed) {
    Fail("cannot write", flushError);
    return;
  }
  end_.written.push_back(name_);
}

void DatasetRecorder::Output::Fail(const char* action, int errorNumber) {
  if (!end_.error) end_.error = FileErrorMessage(action, name_, errorNumber);
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
}

DatasetRecorder::DatasetRecorder(const std::filesystem::path& folder, const DatasetOptions& options,
                                 const auv& start, double dt, std::uint32_t seed, std::unique_ptr<DatasetSink> sink)
    : folder_(folder), options_(options), dt_(dt), last_{start.x, start.y, start.theta}, sink_(std::move(sink)) {
  track_.Add(start.x, start.y);
  tum_ = Open(options.tum, "groundtruth.tum");
  kitti_ = Open(options.kitti, "groundtruth.kitti");
  csv_ = Open(options.csv, "data.csv");
  if (options.odometry) {
    // last_ holds the start pose here, so the noisy track begins exactly at the true one.
    odometry_.emplace(*options.odometry, seed, last_);
    odometryTum_ = Open(true, "odometry.tum");
    odometryCsv_ = Open(true, "odometry.csv");
    odometryKitti_ = Open(options.kitti, "odometry.kitti");
  }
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

std::unique_ptr<DatasetRecorder::Output> DatasetRecorder::Open(bool wanted, const char* name) {
  if (!wanted) return nullptr;
  return std::make_unique<Output>(folder_, name, end_);
}

void DatasetRecorder::Record(const StepSample& step) {
  const double t = PoseTime(step.k, dt_);
  track_.Add(step.x, step.y);
  if (tum_) tum_->Write(TumLine(t, step.x, step.y, step.theta));
  if (kitti_) kitti_->Write(KittiLine(step.x, step.y, step.theta));
  if (csv_) csv_->Write(DataCsvLine(step, t));
  const PlanarPose pose{step.x, step.y, step.theta};
  if (odometry_) {
    // last_ must still be the pose before this step, and Advance must run once per step: each call
    // draws noise and moves the integrated pose on.
    const OdometryStep moved = odometry_->Advance(last_, pose);
    // The constructor makes this output and odometryCsv_ whenever odometry_ is set, so neither
    // needs a null check; odometryKitti_ also depends on the kitti option.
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
  if (finished_) return end_;
  finished_ = true;
  for (Output* output :
       {tum_.get(), kitti_.get(), csv_.get(), odometryTum_.get(), odometryCsv_.get(), odometryKitti_.get()}) {
    if (output != nullptr) output->Close();
  }
  // Must come before sink_ is moved from below, because WriteMap hands the map to the sink through
  // it.
  const bool mapMade = !options_.map || WriteMap(world);
  // Without the map it was asked to hold, the sink's file is not whole:
  // dropped unpublished, the map's error told.
  std::unique_ptr<DatasetSink> sink = std::move(sink_);
  if (sink && mapMade) {
    const std::optional<std::string> error = sink->Finish();
    if (!error) {
      end_.written.push_back(sink->Name());
    } else if (!end_.error) {
      end_.error = error;
    }
  }
  return end_;
}

// A true result means that the map was built, even if map.pgm or map.yaml then fails to be
// written, so the sink is still finished in that case.
bool DatasetRecorder::WriteMap(const auv& world) {
  MapBuild build = BuildOccupancyMap(world, track_, options_.mapResolution);
  if (!build.map) {
    if (!end_.error) end_.error = "map.pgm: " + build.error;
    return false;
  }
  if (sink_) sink_->Map(*build.map);
  if (!build.map->leftOut.empty()) {
    std::string list;
    for (const std::string& entry : build.map->leftOut) list += (list.empty() ? "" : ", ") + entry;
    end_.notes.push_back("map.pgm leaves out what is not finite: " + list);
  }
  {
    Output pgm(folder_, "map.pgm", end_);
    pgm.Write(PgmBytes(*build.map));
    pgm.Close();
  }
  Output yaml(folder_, "map.yaml", end_);
  yaml.Write(MapYaml(*build.map, "map.pgm"));
  yaml.Close();
  return true;
}

}  // namespace norvo
