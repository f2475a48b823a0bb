#include "display/world_layer.h"

#include <QImage>
#include <cstring>

#include "display/repere.h"
#include "display/views.h"

namespace norvo {

void WorldLayer::Recording::Paint(ImageControl& view) const {
  if (!pixels_->drewAnything) return;
  QImage& bitmap = view.Bitmap();
  const QRgb* source = pixels_->values.data();
  for (const Run& run : pixels_->runs) {
    auto* row = reinterpret_cast<QRgb*>(bitmap.scanLine(run.row));
    std::memcpy(row + run.column, source, sizeof(QRgb) * static_cast<std::size_t>(run.length));
    source += run.length;
  }
}

void WorldLayer::Draw(const auv& world, const controller& commands, int current, repere& frame, bool withTargets) {
  const std::shared_ptr<const Recording> recording = Prepare(world, commands, current, frame, withTargets);
  recording->Paint(*frame.image);
  frame.image->canvas().RestoreState(recording->Exit());
  frame.image->Repaint();
}

std::shared_ptr<const WorldLayer::Recording> WorldLayer::Prepare(const auv& world, const controller& commands,
                                                                 int current, const repere& frame, bool withTargets) {
  const int shownCurrent = withTargets ? current : 0;
  if (!recording_ || recording_->withTargets_ != withTargets || recording_->current_ != shownCurrent ||
      recording_->entry_ != frame.image->canvas().SavedState()) {
    Record(world, commands, current, frame, withTargets);
  }
  return recording_;
}

void WorldLayer::Record(const auv& world, const controller& commands, int current, const repere& frame,
                        bool withTargets) {
  auto recording = std::make_shared<Recording>();
  recording->withTargets_ = withTargets;
  recording->current_ = withTargets ? current : 0;
  recording->entry_ = frame.image->canvas().SavedState();

  // Every operation of DrawWorld sets the colours and width it draws with,
  // so only the canvas it leaves depends on the state it starts from: the
  // pixels of the last recording serve again for the same current index.
  const bool samePixels =
      recording_ && recording_->withTargets_ == withTargets && recording_->current_ == recording->current_;
  ImageControl layer(frame.image->ClientWidth(), frame.image->ClientHeight(), ImageControl::Background::kTransparent);
  layer.canvas().RestoreState(recording->entry_);
  layer.canvas().paints = !samePixels;
  repere layerFrame = frame;
  layerFrame.image = &layer;
  DrawWorld(world, commands, current, layerFrame, withTargets);
  recording->exit_ = layer.canvas().SavedState();
  recording->pixels_ = samePixels ? recording_->pixels_ : Scan(layer);
  recording_ = std::move(recording);
}

std::shared_ptr<const WorldLayer::Recording::Pixels> WorldLayer::Scan(const ImageControl& layer) {
  auto pixels = std::make_shared<Recording::Pixels>();
  pixels->drewAnything = layer.HasGraphic();
  if (!pixels->drewAnything) return pixels;
  // Opaque premultiplied pixels have the same bits as the view's RGB32
  // ones, and transparent ones are all zero.
  const QImage& picture = layer.Picture();
  const int width = picture.width();
  const int height = picture.height();
  for (int y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
    for (int x = 0; x < width;) {
      while (x + 4 <= width && (row[x] | row[x + 1] | row[x + 2] | row[x + 3]) == 0) x += 4;
      if (x == width) break;
      if (row[x] == 0) {
        ++x;
        continue;
      }
      const int start = x;
      while (x < width && row[x] != 0) pixels->values.push_back(row[x++]);
      pixels->runs.push_back(Recording::Run{y, start, x - start});
    }
  }
  return pixels;
}

}  // namespace norvo
