#include "display/image_control.h"

#include <QFile>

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

bool ImageControl::SaveToFile(const std::filesystem::path& path) const {
  if (!HasGraphic()) return false;
  const std::string fileName = path.filename().string();
  QFile file(QString::fromStdString(path.string()));
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    throw FileError("cannot write " + fileName + ": " + file.errorString().toStdString());
  }
  if (!picture_.save(&file, "BMP") || !file.flush()) {
    throw FileError("cannot write " + fileName + ": " + file.errorString().toStdString());
  }
  file.close();
  if (file.error() != QFileDevice::NoError) {
    throw FileError("cannot write " + fileName + ": " + file.errorString().toStdString());
  }
  return true;
}

}  // namespace norvo
