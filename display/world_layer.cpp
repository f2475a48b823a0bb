#include "display/world_layer.h"

#include <QImage>
#include <cstring>

#include "display/repere.h"
#include "display/views.h"

namespace norvo {

void WorldLayer::Recording::Paint(ImageControl& view) const {
  if (!drewAnything_) return;
  QImage& bitmap = view.Bitmap();
  const QRgb* source = pixels_.data();
  for (const Run& run : runs_) {
    auto* row = reinterpret_cast<QRgb*>(bitmap.scanLine(run.row));
    std::memcpy(row + run.column, source, sizeof(QRgb) * static_cast<std::size_t>(run.length));
    source += run.length;
  }
}

void WorldLayer::Draw(const MainWindowState& window, repere& frame, bool withTargets) {
  const std::shared_ptr<const Recording> recording = Prepare(window, frame, withTargets);
  recording->Paint(*frame.image);
  frame.image->canvas().RestoreState(recording->Exit());
  frame.image->Repaint();
}

std::shared_ptr<const WorldLayer::Recording> WorldLayer::Prepare(const MainWindowState& window, const repere& frame,
                                                                 bool withTargets) {
  const int current = withTargets ? window.commandList.current : 0;
  if (!recording_ || recording_->current_ != current || recording_->entry_ != frame.image->canvas().SavedState()) {
    Record(window, frame, withTargets);
  }
  return recording_;
}

void WorldLayer::Record(const MainWindowState& window, const repere& frame, bool withTargets) {
  auto recording = std::make_shared<Recording>();
  recording->current_ = withTargets ? window.commandList.current : 0;
  recording->entry_ = frame.image->canvas().SavedState();

  ImageControl layer(frame.image->ClientWidth(), frame.image->ClientHeight(), ImageControl::Background::kTransparent);
  layer.canvas().RestoreState(recording->entry_);
  repere layerFrame = frame;
  layerFrame.image = &layer;
  DrawWorld(window, layerFrame, withTargets);
  recording->exit_ = layer.canvas().SavedState();
  recording->drewAnything_ = layer.HasGraphic();

  if (recording->drewAnything_) {
    // Opaque premultiplied pixels have the same bits as the view's RGB32 ones.
    const QImage& picture = layer.Picture();
    for (int y = 0; y < picture.height(); ++y) {
      const auto* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
      for (int x = 0; x < picture.width();) {
        if (qAlpha(row[x]) == 0) {
          ++x;
          continue;
        }
        const int start = x;
        while (x < picture.width() && qAlpha(row[x]) != 0) recording->pixels_.push_back(row[x++]);
        recording->runs_.push_back(Recording::Run{y, start, x - start});
      }
    }
  }
  recording_ = std::move(recording);
}

}  // namespace norvo
