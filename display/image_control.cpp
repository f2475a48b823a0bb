#include "display/image_control.h"

#include <QBuffer>
#include <QByteArray>
#include <optional>
#include <string_view>
#include <utility>

#include "sim/file_error.h"
#include "sim/output_file.h"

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
  // Qt's writer makes the bytes in memory; they are published as every
  // output is, without the sync that QSaveFile makes on commit.
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  const std::string name = file.filename().string();
  if (!picture_.save(&buffer, "BMP")) {
    throw FileError(Error{ErrorKind::kWrite, name, "cannot write " + name + ": no BMP made"});
  }
  PublishedFile output(file, "cannot write");
  output.Write(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
  if (std::optional<Error> error = output.Commit()) throw FileError(std::move(*error));
  return true;
}

}  // namespace norvo
