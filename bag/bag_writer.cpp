#include "bag/bag_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <limits>
#include <mutex>
#include <vector>

#include <boost/make_shared.hpp>
#include <geometry_msgs/PoseStamped.h>
#include <nav_msgs/OccupancyGrid.h>
#include <nav_msgs/Odometry.h>
#include <rosbag/bag.h>
#include <ros/message_traits.h>
#include <sensor_msgs/Range.h>
#include <tf2_msgs/TFMessage.h>

#include "sim/dataset/trajectory_export.h"
#include "sim/error.h"
#include "sim/output_file.h"

namespace norvo {
namespace {

constexpr char kWorldFrame[] = "map";
constexpr char kOdometryFrame[] = "odom";
constexpr char kRobotFrame[] = "base_link";
constexpr std::uint64_t kNsPerSecond = 1000000000;

ros::Time StampOf(long long k, double dt) {
  ros::Time stamp;
  stamp.fromNSec(BagStampNs(k, dt));
  return stamp;
}

geometry_msgs::Pose PoseMessage(const Pose& pose) {
  const HeadingQuaternion q = QuaternionOf(pose.theta);
  geometry_msgs::Pose message;
  message.position.x = pose.x;
  message.position.y = pose.y;
  message.position.z = 0.0;
  message.orientation.x = 0.0;
  message.orientation.y = 0.0;
  message.orientation.z = q.z;
  message.orientation.w = q.w;
  return message;
}

std_msgs::Header HeaderOf(std::uint32_t seq, const ros::Time& stamp, const char* frame) {
  std_msgs::Header header;
  header.seq = seq;
  header.stamp = stamp;
  header.frame_id = frame;
  return header;
}

// The connection header that marks a topic latched, as a recorder of a
// latched publisher writes it: a player republishes its last message to
// whoever subscribes late (the map, sent once).
template <typename Message>
boost::shared_ptr<ros::M_string> LatchedConnection() {
  auto header = boost::make_shared<ros::M_string>();
  (*header)["type"] = ros::message_traits::datatype<Message>();
  (*header)["md5sum"] = ros::message_traits::md5sum<Message>();
  (*header)["message_definition"] = ros::message_traits::definition<Message>();
  (*header)["callerid"] = "/norvo_simu";
  (*header)["latching"] = "1";
  return header;
}

// Points every descriptor of this process open on the file (device,
// inode) at /dev/null. The bag library writes its index when it is closed,
// also from its destructor, and throws where a write fails: after a
// failure its writes must succeed, into nothing, for it to close cleanly.
void Silence(dev_t device, ino_t inode) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
    const int fd = std::atoi(entry.path().filename().c_str());
    struct stat status {};
    if (fstat(fd, &status) != 0 || status.st_dev != device || status.st_ino != inode) continue;
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null < 0) continue;
    dup3(null, fd, O_CLOEXEC);
    close(null);
  }
}

// The bag library loads its encryption plugin through pluginlib's class
// loader for each bag it makes and unloads it with the last one. The
// loader's registry is the process's: two bags made, opened, closed or
// dropped at once on two threads race in it, and one of them fails with
// "no factory exists for it". Those steps are taken one at a time in the
// process; the writes, which use the bag's own encryptor, are not.
std::mutex& PluginLoaderMutex() {
  static std::mutex mutex;
  return mutex;
}

}  // namespace

std::uint64_t BagStampNs(long long k, double dt) {
  const auto step = static_cast<std::uint64_t>(std::llround(dt * 1e9));
  return kNsPerSecond + static_cast<std::uint64_t>(k) * step;
}

struct BagWriter::Open {
  Open() {
    const std::lock_guard<std::mutex> lock(PluginLoaderMutex());
    bag.emplace();
  }
  ~Open() {
    const std::lock_guard<std::mutex> lock(PluginLoaderMutex());
    bag.reset();
  }
  Open(const Open&) = delete;
  Open& operator=(const Open&) = delete;

  // Throws as the library's close does.
  void Close() {
    const std::lock_guard<std::mutex> lock(PluginLoaderMutex());
    bag->close();
  }

  std::optional<rosbag::Bag> bag;
};

BagWriter::BagWriter(const std::filesystem::path& file, double dt)
    : name_(file.filename().string()), published_(file), dt_(dt) {
  // The library opens the file by its name: the temporary file is closed
  // empty and reopened by it.
  if (published_.Close()) {
    error_ = published_.error();
    return;
  }
  struct stat made {};
  if (stat(published_.temporary().c_str(), &made) != 0) {
    error_ = SystemError(ErrorKind::kWrite, "cannot create", name_, errno);
    published_.Abandon();
    return;
  }
  device_ = made.st_dev;
  inode_ = made.st_ino;
  open_ = std::make_unique<Open>();
  Guarded([this](rosbag::Bag& bag) {
    const std::lock_guard<std::mutex> lock(PluginLoaderMutex());
    bag.open(published_.temporary().string(), rosbag::bagmode::Write);
    bag.setCompression(rosbag::compression::LZ4);
  });
}

// The bag before the temporary file that the published file removes.
BagWriter::~BagWriter() { open_.reset(); }

std::string BagWriter::Name() const { return name_; }

template <typename Write>
void BagWriter::Guarded(Write write) {
  if (!open_) return;
  try {
    write(*open_->bag);
  } catch (const std::exception& error) {
    Fail(error.what());
  }
}

void BagWriter::Fail(const std::string& reason) {
  if (!error_) error_ = Error{ErrorKind::kWrite, name_, "cannot write " + name_ + ": " + reason};
  if (!open_) return;
  Silence(device_, inode_);
  try {
    open_->Close();
  } catch (const std::exception&) {
    // Only the library's fclose can fail into /dev/null; as above.
    static_cast<void>(open_.release());
  }
  open_.reset();
}

void BagWriter::WritePose(long long k, const Pose& pose, const Pose* odometry) {
  Guarded([&](rosbag::Bag& bag) {
    const ros::Time stamp = StampOf(k, dt_);
    const auto seq = static_cast<std::uint32_t>(k);
    geometry_msgs::PoseStamped truth;
    truth.header = HeaderOf(seq, stamp, kWorldFrame);
    truth.pose = PoseMessage(pose);
    bag.write("/ground_truth", stamp, truth);

    geometry_msgs::TransformStamped transform;
    transform.header = truth.header;
    transform.child_frame_id = kRobotFrame;
    transform.transform.translation.x = truth.pose.position.x;
    transform.transform.translation.y = truth.pose.position.y;
    transform.transform.translation.z = truth.pose.position.z;
    transform.transform.rotation = truth.pose.orientation;
    tf2_msgs::TFMessage tf;
    tf.transforms.push_back(transform);
    bag.write("/tf", stamp, tf);

    if (odometry != nullptr) {
      // Pose only: the twist and the covariances are left 0.
      nav_msgs::Odometry odom;
      odom.header = HeaderOf(seq, stamp, kOdometryFrame);
      odom.child_frame_id = kRobotFrame;
      odom.pose.pose = PoseMessage(*odometry);
      bag.write("/odom", stamp, odom);
    }
  });
}

void BagWriter::Start(const Pose& start, const Pose* odometry) { WritePose(0, start, odometry); }

void BagWriter::Step(const StepSample& step, const Pose* odometry) {
  Guarded([&](rosbag::Bag& bag) {
    // Measured at the pose before the step's motion, pose k - 1.
    const ros::Time stamp = StampOf(step.k - 1, dt_);
    sensor_msgs::Range range;
    range.header = HeaderOf(static_cast<std::uint32_t>(step.k - 1), stamp, kRobotFrame);
    range.radiation_type = sensor_msgs::Range::ULTRASOUND;
    // The sensor measures the distance to the nearest obstacle all round.
    range.field_of_view = static_cast<float>(2.0 * M_PI);
    range.min_range = 0.0F;
    range.max_range = std::numeric_limits<float>::infinity();
    range.range = static_cast<float>(step.d);
    bag.write("/range", stamp, range);
  });
  WritePose(step.k, step.after, odometry);
}

void BagWriter::Map(const OccupancyMap& map) {
  Guarded([&](rosbag::Bag& bag) {
    const ros::Time stamp = StampOf(0, dt_);
    nav_msgs::OccupancyGrid grid;
    grid.header = HeaderOf(0, stamp, kWorldFrame);
    grid.info.map_load_time = stamp;
    grid.info.resolution = static_cast<float>(map.resolution);
    grid.info.width = static_cast<std::uint32_t>(map.width);
    grid.info.height = static_cast<std::uint32_t>(map.height);
    grid.info.origin = PoseMessage(Pose{map.originX, map.originY, 0.0});
    // Row j = 0 first, the bottom row, as the grid's cells are kept.
    grid.data.resize(map.occupied.size());
    for (std::size_t cell = 0; cell < map.occupied.size(); ++cell) grid.data[cell] = map.occupied[cell] != 0 ? 100 : 0;
    bag.write("/map", stamp, grid, LatchedConnection<nav_msgs::OccupancyGrid>());
  });
}

std::optional<Error> BagWriter::Finish() {
  if (open_) {
    try {
      open_->Close();
    } catch (const std::exception& error) {
      const std::string what = error.what();
      // The library's fclose failed: its stream is gone but still named,
      // and its destructor would close it again. Left undestroyed.
      if (what.rfind("Error closing file", 0) == 0) static_cast<void>(open_.release());
      Fail(what);
    }
  }
  open_.reset();
  if (error_) {
    published_.Abandon();
    return error_;
  }
  return published_.Rename();
}

}  // namespace norvo
