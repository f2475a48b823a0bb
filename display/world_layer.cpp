#include "display/world_layer.h"

#include <QImage>
#include <cstring>

#include "display/repere.h"
#include "display/views.h"

namespace norvo {

void WorldLayer::Draw(const MainWindowState& window, repere& frame, bool withTargets) {
  ImageControl& view = *frame.image;
  const int current = withTargets ? window.commandList.current : 0;
  if (!recording_ || recording_->current != current || recording_->entry != view.canvas().SavedState()) {
    Record(window, frame, withTargets);
  }
  const Recording& recording = *recording_;
  if (recording.drewAnything) {
    QImage& bitmap = view.Bitmap();
    const QRgb* source = recording.pixels.data();
    for (const Run& run : recording.runs) {
      auto* row = reinterpret_cast<QRgb*>(bitmap.scanLine(run.row));
      std::memcpy(row + run.column, source, sizeof(QRgb) * static_cast<std::size_t>(run.length));
      source += run.length;
    }
  }
  view.canvas().RestoreState(recording.exit);
  view.Repaint();
}

void WorldLayer::Record(const MainWindowState& window, const repere& frame, bool withTargets) {
  Recording recording;
  recording.current = withTargets ? window.commandList.current : 0;
  recording.entry = frame.image->canvas().SavedState();

  ImageControl layer(frame.image->ClientWidth(), frame.image->ClientHeight(), ImageControl::Background::kTransparent);
  layer.canvas().RestoreState(recording.entry);
  repere layerFrame = frame;
  layerFrame.image = &layer;
  DrawWorld(window, layerFrame, withTargets);
  recording.exit = layer.canvas().SavedState();
  recording.drewAnything = layer.HasGraphic();

  if (recording.drewAnything) {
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
        while (x < picture.width() && qAlpha(row[x]) != 0) recording.pixels.push_back(row[x++]);
        recording.runs.push_back(Run{y, start, x - start});
      }
    }
  }
  recording_ = std::move(recording);
}

}  // namespace norvo
