#include "display/targets_layer.h"

#include <algorithm>
#include <cstdlib>

#include "display/image_control.h"
#include "display/repere.h"
#include "sim/controller.h"

namespace norvo {
namespace {

// How far a target's stroke may paint from its ends, at the widest pen (8,
// the current target's), with room to spare; a stamp that reaches further
// makes the layer unusable.
constexpr int kReach = 6;
// Targets mapped beyond this many pixels outside the view are left to Qt.
constexpr int kFarOutside = 1000;
// A move over more targets than this redraws the whole layer.
constexpr int kMaxChangedTargets = 64;

// How DrawWorld draws a target of each state: to come, current, done.
struct Look {
  Colour colour;
  int penWidth;
};
constexpr Look kLooks[] = {{kPurple, 6}, {kRed, 8}, {kGreen, 4}};

}  // namespace

TargetsLayer::TargetsLayer(const controller& commands, const repere& frame, int current)
    : current_(current),
      shown_(current),
      view_(0, 0, frame.image->ClientWidth(), frame.image->ClientHeight()),
      scratch_(std::make_unique<ImageControl>(view_.width(), view_.height(), ImageControl::Background::kTransparent)) {
  // Every kind of stroke is recorded first: how far the widest reaches
  // sizes the boxes.
  for (int state = 0; state < kStates; ++state) {
    for (int step = 0; step < 4; ++step) {
      const int dx = step / 2;
      const int dy = step % 2;
      const Stamp& stamp = RecordStamp(static_cast<State>(state), dx, dy);
      if (!stamp.usable) {
        usable_ = false;
        return;
      }
      reach_ = std::max({reach_, -stamp.extent.left(), -stamp.extent.top(), stamp.extent.right() - dx,
                         stamp.extent.bottom() - dy});
    }
  }
  const repere::Mapping m = frame.CurrentMapping();
  for (int i = 0; i < commands.count(); ++i) {
    if (commands.kinds[i] != 'g') continue;
    // As repere::DrawPoint maps it.
    const double px = m.X(commands.p1[i]);
    const double py = m.Y(commands.p2[i]);
    Target target{i, TruncatePixel(px), TruncatePixel(py), TruncatePixel(px + 1), TruncatePixel(py + 1), {}};
    const auto near = [&](int value, int size) { return value > -kFarOutside && value < size + kFarOutside; };
    const int dx = target.x1 - target.x0;
    const int dy = target.y1 - target.y0;
    if (!near(target.x0, view_.width()) || !near(target.y0, view_.height()) || dx < 0 || dx > 1 || dy < 0 ||
        dy > 1) {
      usable_ = false;
      return;
    }
    target.box = QRect(QPoint(target.x0 - reach_, target.y0 - reach_), QPoint(target.x1 + reach_, target.y1 + reach_))
                     .intersected(view_);
    targets_.push_back(target);
  }
  cellsAcross_ = (view_.width() + kCell - 1) / kCell;
  const int cellsDown = (view_.height() + kCell - 1) / kCell;
  cells_.resize(static_cast<std::size_t>(cellsAcross_ * cellsDown));
  for (std::size_t t = 0; t < targets_.size(); ++t) {
    const QRect& box = targets_[t].box;
    if (box.isEmpty()) continue;
    covered_ = covered_.united(box);
    for (int row = box.top() / kCell; row <= box.bottom() / kCell; ++row) {
      for (int column = box.left() / kCell; column <= box.right() / kCell; ++column) {
        cells_[static_cast<std::size_t>(row * cellsAcross_ + column)].push_back(static_cast<int>(t));
      }
    }
  }
  for (int row = 0; row < cellsDown; ++row) {
    for (int column = 0; column < cellsAcross_; ++column) {
      if (cells_[static_cast<std::size_t>(row * cellsAcross_ + column)].empty()) continue;
      occupied_.push_back(QRect(column * kCell, row * kCell, kCell, kCell).intersected(view_));
    }
  }
  layer_ = QImage(view_.width(), view_.height(), QImage::Format_ARGB32_Premultiplied);
  layer_.fill(0);
  bits_ = reinterpret_cast<QRgb*>(layer_.bits());
  stride_ = layer_.bytesPerLine() / static_cast<qsizetype>(sizeof(QRgb));
  for (const Target& target : targets_) {
    if (!target.box.isEmpty()) DrawTarget(target, target.box);
  }
}

TargetsLayer::~TargetsLayer() = default;

TargetsLayer::State TargetsLayer::StateOf(const Target& target) const {
  if (target.command > current_) return kToCome;
  if (target.command < current_) return kDone;
  return kCurrent;
}

const TargetsLayer::Stamp& TargetsLayer::RecordStamp(State state, int dx, int dy) {
  Stamp& stamp = stamps_[state][static_cast<std::size_t>(dx * 2 + dy)];
  // Drawn once in the open, then read back around its start.
  const int origin = 2 * kReach;
  QImage& bitmap = scratch_->Bitmap();
  const QRect around(origin - 2 * kReach, origin - 2 * kReach, 4 * kReach + 2, 4 * kReach + 2);
  for (int y = around.top(); y <= around.bottom(); ++y) {
    for (int x = around.left(); x <= around.right(); ++x) bitmap.setPixel(x, y, 0);
  }
  Canvas& canvas = scratch_->canvas();
  canvas.pen.colour = kLooks[state].colour;
  canvas.pen.width = kLooks[state].penWidth;
  canvas.MoveTo(origin, origin);
  canvas.LineTo(origin + dx, origin + dy);
  const QRect allowed(QPoint(origin - kReach, origin - kReach), QPoint(origin + dx + kReach, origin + dy + kReach));
  stamp.usable = true;
  for (int y = around.top(); y <= around.bottom(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(bitmap.constScanLine(y));
    for (int x = around.left(); x <= around.right(); ++x) {
      if (row[x] == 0) continue;
      if (!allowed.contains(x, y) || (stamp.pixel != 0 && row[x] != stamp.pixel)) stamp.usable = false;
      stamp.pixel = row[x];
      stamp.extent = stamp.extent.united(QRect(x - origin, y - origin, 1, 1));
      if (!stamp.spans.empty() && stamp.spans.back().row == y - origin && stamp.spans.back().last == x - origin - 1) {
        stamp.spans.back().last = x - origin;
      } else {
        stamp.spans.push_back({y - origin, x - origin, x - origin});
      }
    }
  }
  for (int y = around.top(); y <= around.bottom(); ++y) {
    for (int x = around.left(); x <= around.right(); ++x) bitmap.setPixel(x, y, 0);
  }
  return stamp;
}

void TargetsLayer::DrawTarget(const Target& target, const QRect& clip) const {
  const State state = StateOf(target);
  const int dx = target.x1 - target.x0;
  const int dy = target.y1 - target.y0;
  const Stamp& stamp = stamps_[state][static_cast<std::size_t>(dx * 2 + dy)];
  if (stamp.usable && view_.contains(stamp.extent.translated(target.x0, target.y0))) {
    const int top = clip.top();
    const int bottom = clip.bottom();
    const int left = clip.left();
    const int right = clip.right();
    for (const Stamp::Span& span : stamp.spans) {
      const int y = target.y0 + span.row;
      if (y < top || y > bottom) continue;
      const int first = std::max(target.x0 + span.first, left);
      const int last = std::min(target.x0 + span.last, right);
      if (first > last) continue;
      QRgb* row = bits_ + y * stride_;
      std::fill(row + first, row + last + 1, stamp.pixel);
    }
    return;
  }
  // Near an edge: Qt draws it on the view-sized scratch, clipped as on the
  // view, and the pixels within `clip` are taken.
  QImage& bitmap = scratch_->Bitmap();
  const QRect box = target.box;
  for (int y = box.top(); y <= box.bottom(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(bitmap.scanLine(y));
    std::fill(row + box.left(), row + box.right() + 1, QRgb{0});
  }
  Canvas& canvas = scratch_->canvas();
  canvas.pen.colour = kLooks[state].colour;
  canvas.pen.width = kLooks[state].penWidth;
  canvas.MoveTo(target.x0, target.y0);
  canvas.LineTo(target.x1, target.y1);
  const QRect taken = box.intersected(clip);
  for (int y = taken.top(); y <= taken.bottom(); ++y) {
    const auto* source = reinterpret_cast<const QRgb*>(bitmap.constScanLine(y));
    QRgb* row = bits_ + y * stride_;
    for (int x = taken.left(); x <= taken.right(); ++x) {
      if (source[x] != 0) row[x] = source[x];
    }
  }
  for (int y = box.top(); y <= box.bottom(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(bitmap.scanLine(y));
    std::fill(row + box.left(), row + box.right() + 1, QRgb{0});
  }
}

void TargetsLayer::Redraw(const QRect& box) const {
  for (int y = box.top(); y <= box.bottom(); ++y) {
    QRgb* row = bits_ + y * stride_;
    std::fill(row + box.left(), row + box.right() + 1, QRgb{0});
  }
  // The cells' lists are in command order: merged, each target once.
  lists_.clear();
  for (int row = box.top() / kCell; row <= box.bottom() / kCell; ++row) {
    for (int column = box.left() / kCell; column <= box.right() / kCell; ++column) {
      const auto& cell = cells_[static_cast<std::size_t>(row * cellsAcross_ + column)];
      if (!cell.empty()) lists_.push_back({cell.data(), cell.data() + cell.size()});
    }
  }
  near_.clear();
  while (!lists_.empty()) {
    int lowest = *lists_.front().first;
    for (const auto& list : lists_) lowest = std::min(lowest, *list.first);
    for (std::size_t i = 0; i < lists_.size();) {
      if (*lists_[i].first == lowest && ++lists_[i].first == lists_[i].second) {
        lists_[i] = lists_.back();
        lists_.pop_back();
      } else {
        ++i;
      }
    }
    const QRect& other = targets_[static_cast<std::size_t>(lowest)].box;
    if (other.left() <= box.right() && other.right() >= box.left() && other.top() <= box.bottom() &&
        other.bottom() >= box.top()) {
      near_.push_back(lowest);
    }
  }
  for (const int t : near_) DrawTarget(targets_[static_cast<std::size_t>(t)], box);
}

std::vector<QRect> TargetsLayer::ChangedBetween(int from, int to) const {
  std::vector<QRect> boxes;
  if (from == to || !usable_) return boxes;
  const int low = std::min(from, to);
  const int high = std::max(from, to);
  const auto first = std::lower_bound(targets_.begin(), targets_.end(), low,
                                      [](const Target& target, int command) { return target.command < command; });
  const auto last = std::upper_bound(targets_.begin(), targets_.end(), high,
                                     [](int command, const Target& target) { return command < target.command; });
  if (last - first > kMaxChangedTargets) {
    if (!covered_.isEmpty()) boxes.push_back(covered_);
    return boxes;
  }
  for (auto target = first; target != last; ++target) {
    if (!target->box.isEmpty()) boxes.push_back(target->box);
  }
  return boxes;
}

std::vector<QRect> TargetsLayer::ChangedBy(int current) const { return ChangedBetween(Shown(), current); }

void TargetsLayer::MoveTo(int current) { current_ = current; }

int TargetsLayer::Shown() const {
  Sync();
  return shown_;
}

void TargetsLayer::Sync() const {
  if (shown_ == current_) return;
  const std::vector<QRect> boxes = ChangedBetween(shown_, current_);
  shown_ = current_;
  for (const QRect& box : boxes) Redraw(box);
}

const QImage& TargetsLayer::Pixels() const {
  Sync();
  return layer_;
}

void TargetsLayer::Paint(ImageControl& view) const {
  // DrawWorld makes the picture with its first target, whether the target
  // shows or not.
  if (targets_.empty()) return;
  Sync();
  QImage& bitmap = view.Bitmap();
  // Only the cells that some target reaches into can hold a pixel.
  for (const QRect& cell : occupied_) {
    for (int y = cell.top(); y <= cell.bottom(); ++y) {
      const QRgb* source = bits_ + y * stride_;
      auto* row = reinterpret_cast<QRgb*>(bitmap.scanLine(y));
      for (int x = cell.left(); x <= cell.right(); ++x) {
        if (source[x] != 0) row[x] = source[x];
      }
    }
  }
}

}  // namespace norvo
