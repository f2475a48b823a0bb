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

bool ImageControl::SaveToFile(const std::filesystem::path& file) const {
  if (!HasGraphic()) return false;
  const std::string name = file.filename().string();
  QFile output(QString::fromStdString(file.string()));
  const auto fail = [&] { throw FileError("cannot write " + name + ": " + output.errorString().toStdString()); };
  if (!output.open(QIODevice::WriteOnly | QIODevice::Truncate)) fail();
  if (!picture_.save(&output, "BMP") || !output.flush()) fail();
  output.close();
  if (output.error() != QFileDevice::NoError) fail();
  return true;
}

}  // namespace norvo
