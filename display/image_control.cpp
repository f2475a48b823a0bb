#include "display/image_control.h"

#include <QSaveFile>
#include <cerrno>
#include <sys/stat.h>

#include "sim/file_error.h"

namespace norvo {
namespace {

constexpr int kDotsPerMeter = 3780;  // 96 dpi

}  // namespace

ImageControl::ImageControl(int clientWidth, int clientHeight, Background background)
    : clientWidth_(clientWidth), clientHeight_(clientHeight), background_(background) {}

QImage& ImageControl::Bitmap() {
  if (picture_.isNull()) {
    if (background_ == Background::kWhite) {
      picture_ = QImage(clientWidth_, clientHeight_, QImage::Format_RGB32);
      picture_.fill(Qt::white);
    } else {
      picture_ = QImage(clientWidth_, clientHeight_, QImage::Format_ARGB32_Premultiplied);
      picture_.fill(Qt::transparent);
    }
    // 96 dots per inch whatever screen there is (or none), so that the
    // window's bitmap files and the batch run's are the same bytes.
    picture_.setDotsPerMeterX(kDotsPerMeter);
    picture_.setDotsPerMeterY(kDotsPerMeter);
  }
  return picture_;
}

void ImageControl::Repaint() const {
  if (repaintHook_) repaintHook_();
}

bool ImageControl::SaveToFile(const std::filesystem::path& file) const {
  if (!HasGraphic()) return false;
  const std::string name = file.filename().string();
  // Written whole to a temporary file beside it and renamed over it, so a
  // bitmap is either the new one or the old one, never a part. A target
  // that is not a regular file is refused before anything is opened: a
  // fifo would block, and renaming over a device (through a symbolic link)
  // would replace it.
  struct stat status {};
  if (stat(file.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
    if (S_ISDIR(status.st_mode)) ThrowFileError("cannot write", name, EISDIR);
    throw FileError("cannot write " + name + ": not a regular file");
  }
  QSaveFile output(QString::fromStdString(file.string()));
  const auto fail = [&] {
    // The system's reason when there is one ("No space left on device"),
    // not Qt's.
    const int error = errno;
    output.cancelWriting();
    if (error != 0) ThrowFileError("cannot write", name, error);
    throw FileError("cannot write " + name + ": " + output.errorString().toStdString());
  };
  errno = 0;
  if (!output.open(QIODevice::WriteOnly)) fail();
  errno = 0;
  if (!picture_.save(&output, "BMP")) fail();
  errno = 0;
  if (!output.commit()) fail();
  return true;
}

}  // namespace norvo
