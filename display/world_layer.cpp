#include "display/world_layer.h"

#include <QImage>

#include "display/repere.h"
#include "display/target_look.h"
#include "display/views.h"

namespace norvo {

void WorldLayer::Recording::Paint(ImageControl& view) const {
  // The bitmap is made even where the drawing covered no pixel of it.
  if (pixels_->drewAnything) pixels_->runs.Paint(view.Bitmap());
  if (targets_) targets_->Paint(view);
}

bool WorldLayer::Recording::PaintBeforeMove(ImageControl& view, int previousCurrent) const {
  if (!targets_ || movedFrom_ < 0 || movedFrom_ != previousCurrent) return false;
  if (before_.empty()) return true;
  QImage& bitmap = view.Bitmap();
  auto* bits = reinterpret_cast<QRgb*>(bitmap.bits());
  const qsizetype stride = bitmap.bytesPerLine() / static_cast<qsizetype>(sizeof(QRgb));
  for (const Patch& patch : before_) {
    const QRgb* source = patch.pixels.data();
    for (int y = patch.box.top(); y <= patch.box.bottom(); ++y) {
      QRgb* row = bits + y * stride;
      for (int x = patch.box.left(); x <= patch.box.right(); ++x, ++source) {
        if (*source != 0) row[x] = *source;
      }
    }
  }
  return true;
}

void WorldLayer::Invalidate() {
  recording_.reset();
  worldPixels_.reset();
  worldImage_ = QImage();
  targets_.reset();
  layerRefused_ = false;
  lastTarget_ = -1;
  exits_.clear();
  own_.Clear();
}

std::shared_ptr<const WorldLayer::Recording> WorldLayer::PrepareOnLayer(const auv& world, const controller& commands,
                                                                        int current, const repere& frame,
                                                                        bool keepBefore) {
  if (layerRefused_) return nullptr;
  if (!targets_) {
    auto targets = std::make_shared<TargetsLayer>(commands, frame, current);
    if (!targets->Usable()) {
      layerRefused_ = true;
      return nullptr;
    }
    // The world's own pixels, without the targets: the state the view's
    // canvas enters with changes none of them.
    const SharedWorld& drawn = WorldWithoutTargets(world, commands, current, frame);
    worldPixels_ = drawn.pixels;
    worldImage_ = drawn.image;
    targets_ = std::move(targets);
    for (int i = 0; i < commands.count(); ++i) {
      if (IsGoTo(commands.kinds[i])) lastTarget_ = i;
    }
  }
  // The same command from the same canvas: the last recording serves as it
  // is (the targets have not moved, so it shows what it did).
  if (recording_ && recording_->targets_ && recording_->current_ == current &&
      recording_->entry_ == frame.image->canvas().SavedState()) {
    return recording_;
  }
  auto recording = std::make_shared<Recording>();
  recording->withTargets_ = true;
  recording->current_ = current;
  recording->entry_ = frame.image->canvas().SavedState();
  recording->pixels_ = worldPixels_;
  recording->targets_ = targets_;
  recording->movedFrom_ = keepBefore ? targets_->Current() : -1;
  // What the boxes the move changes held before it: the world, then the
  // targets as they were.
  for (const QRect& box : keepBefore ? targets_->ChangedBy(current) : std::vector<QRect>{}) {
    Recording::Patch patch{box, {}};
    patch.pixels.reserve(static_cast<std::size_t>(box.width() * box.height()));
    const QImage& targetPixels = targets_->Pixels();
    for (int y = box.top(); y <= box.bottom(); ++y) {
      const auto* target = reinterpret_cast<const QRgb*>(targetPixels.constScanLine(y));
      const auto* worldRow = worldImage_.isNull() ? nullptr : reinterpret_cast<const QRgb*>(worldImage_.constScanLine(y));
      for (int x = box.left(); x <= box.right(); ++x) {
        patch.pixels.push_back(target[x] != 0 ? target[x] : worldRow != nullptr ? worldRow[x] : QRgb{0});
      }
    }
    recording->before_.push_back(std::move(patch));
  }
  targets_->MoveTo(current);
  recording->exit_ = ExitOf(world, commands, current, frame);
  recording_ = recording;
  return recording_;
}

// The canvas state DrawWorld with targets leaves: the entry state with
// what its operations set, the last target's colour and width last, which
// hang on the current command only through the last target's state.
const Canvas::State& WorldLayer::ExitOf(const auv& world, const controller& commands, int current,
                                        const repere& frame) {
  const Canvas::State entry = frame.image->canvas().SavedState();
  const int lastState = lastTarget_ < 0 ? kTargetStates : static_cast<int>(TargetStateOf(lastTarget_, current));
  for (const Exit& known : exits_) {
    if (known.lastTargetState == lastState && known.entry == entry) return known.exit;
  }
  // A few entry states recur; more would be a drawer that changes its
  // canvas at every step, and they are worked out again.
  constexpr std::size_t kMaxExits = 64;
  if (exits_.size() >= kMaxExits) exits_.clear();
  ImageControl probe(frame.image->ClientWidth(), frame.image->ClientHeight(), ImageControl::Background::kTransparent);
  probe.canvas().RestoreState(entry);
  probe.canvas().paints = false;
  repere probeFrame = frame;
  probeFrame.image = &probe;
  DrawWorld(world, commands, current, probeFrame, true);
  exits_.push_back({entry, lastState, probe.canvas().SavedState()});
  return exits_.back().exit;
}

void WorldLayer::Draw(const auv& world, const controller& commands, int current, repere& frame, bool withTargets) {
  const std::shared_ptr<const Recording> recording = Prepare(world, commands, current, frame, withTargets);
  recording->Paint(*frame.image);
  frame.image->canvas().RestoreState(recording->Exit());
  frame.image->Repaint();
}

std::shared_ptr<const WorldLayer::Recording> WorldLayer::Prepare(const auv& world, const controller& commands,
                                                                 int current, const repere& frame, bool withTargets,
                                                                 bool keepBefore) {
  if (withTargets) {
    if (std::shared_ptr<const Recording> onLayer = PrepareOnLayer(world, commands, current, frame, keepBefore)) {
      return onLayer;
    }
  }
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
  // Without targets the pixels are the world's own, drawn once for every
  // layer that shares them; only the canvas state is followed here.
  ImageControl layer(frame.image->ClientWidth(), frame.image->ClientHeight(), ImageControl::Background::kTransparent);
  layer.canvas().RestoreState(recording->entry_);
  layer.canvas().paints = !samePixels && withTargets;
  repere layerFrame = frame;
  layerFrame.image = &layer;
  DrawWorld(world, commands, current, layerFrame, withTargets);
  recording->exit_ = layer.canvas().SavedState();
  if (samePixels) {
    recording->pixels_ = recording_->pixels_;
  } else if (withTargets) {
    recording->pixels_ = Scan(layer);
  } else {
    recording->pixels_ = WorldWithoutTargets(world, commands, current, frame).pixels;
  }
  recording_ = std::move(recording);
}

bool WorldLayer::SharedWorld::Serves(const repere& frame) const {
  const auto same = [](const interval& a, const interval& b) {
    return a.inf == b.inf && a.sup == b.sup && a.empty == b.empty;
  };
  return pixels && width == frame.image->ClientWidth() && height == frame.image->ClientHeight() &&
         same(xRange, frame.xRange) && same(yRange, frame.yRange);
}

const WorldLayer::SharedWorld& WorldLayer::WorldWithoutTargets(const auv& world, const controller& commands,
                                                               int current, const repere& frame) {
  SharedWorld& drawn = shared_ != nullptr ? *shared_ : own_;
  if (drawn.Serves(frame)) return drawn;
  ImageControl layer(frame.image->ClientWidth(), frame.image->ClientHeight(), ImageControl::Background::kTransparent);
  repere layerFrame = frame;
  layerFrame.image = &layer;
  DrawWorld(world, commands, current, layerFrame, false);
  drawn.pixels = Scan(layer);
  drawn.image = layer.HasGraphic() ? layer.Picture() : QImage();
  drawn.width = frame.image->ClientWidth();
  drawn.height = frame.image->ClientHeight();
  drawn.xRange = frame.xRange;
  drawn.yRange = frame.yRange;
  return drawn;
}

std::shared_ptr<const WorldLayer::Recording::Pixels> WorldLayer::Scan(const ImageControl& layer) {
  auto pixels = std::make_shared<Recording::Pixels>();
  pixels->drewAnything = layer.HasGraphic();
  if (pixels->drewAnything) pixels->runs = PixelRuns(layer.Picture(), layer.Picture().rect());
  return pixels;
}

}  // namespace norvo
