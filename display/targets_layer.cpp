/*
 * Keeps the go-to targets drawn in a transparent picture the size of the view, and repairs only
 * the parts that a change of current command alters. The constructor records a stamp for each
 * state and stroke shape, lists the targets by the square cells they touch, and draws them in
 * command order. MoveTo merely notes the new command; Sync, run by Pixels, Paint and DrawnCommand,
 * then clears and redraws the boxes of the targets whose state changed. If usable_ turns false the
 * constructor stops early, with no layer made and no cells to paint.
 */
#include "display/targets_layer.h"

#include <algorithm>
#include <cstdlib>

#include "display/image_control.h"
#include "display/repere.h"
#include "display/target_look.h"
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

}  // namespace

TargetsLayer::TargetsLayer(const controller& commands, const repere& frame, int current)
    : current_(current),
      shown_(current),
      view_(0, 0, frame.image->ClientWidth(), frame.image->ClientHeight()),
      scratch_(std::make_unique<ImageControl>(view_.width(), view_.height(), ImageControl::Background::kTransparent)) {
  // Every kind of stroke is recorded first: how far the widest reaches
  // sizes the boxes.
  for (int state = 0; state < kTargetStates; ++state) {
    // The four steps give (dx, dy) as (0,0), (0,1), (1,0) and (1,1). Zeros occur because
    // PointStroke truncates toward zero: around the first row or column both ends can fall on the
    // same pixel.
    for (int step = 0; step < 4; ++step) {
      const int dx = step / 2;
      const int dy = step % 2;
      const Stamp& stamp = RecordStamp(static_cast<TargetState>(state), dx, dy);
      if (!stamp.usable) {
        usable_ = false;
        return;
      }
      const QRect& extent = stamp.pixels.Extent();
      // Measured from the nearer end of the stroke: a stamp over columns -3 to 4 with dx = 1
      // reaches 3 on both sides.
      reach_ = std::max({reach_, -extent.left(), -extent.top(), extent.right() - dx, extent.bottom() - dy});
    }
  }
  for (int i = 0; i < commands.count(); ++i) {
    if (!IsGoTo(commands.kinds[i])) continue;
    Target target{i, frame.PointStroke(commands.p1[i], commands.p2[i]), {}};
    const repere::Stroke& stroke = target.stroke;
    const auto near = [&](int value, int size) { return value > -kFarOutside && value < size + kFarOutside; };
    const int dx = stroke.x1 - stroke.x0;
    const int dy = stroke.y1 - stroke.y0;
    // A single target too far out gives up the whole layer. The test on dx and dy also keeps the
    // index dx * 2 + dy within the four stamps of a state.
    if (!near(stroke.x0, view_.width()) || !near(stroke.y0, view_.height()) || dx < 0 || dx > 1 || dy < 0 ||
        dy > 1) {
      usable_ = false;
      return;
    }
    // Ends at columns 50 and 51 with a reach of 4 give columns 46 to 55. A target wholly outside
    // the view gets an empty box but is still listed, which Paint's test for no targets relies on.
    target.box = QRect(QPoint(stroke.x0 - reach_, stroke.y0 - reach_), QPoint(stroke.x1 + reach_, stroke.y1 + reach_))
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
    // A target is entered in every cell its box touches. As t rises, each cell's list is in
    // ascending order, which the merge in Redraw needs.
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
  // The drawing code writes through this pointer, so layer_ must not be replaced or detached
  // without taking bits_ and stride_ again.
  bits_ = reinterpret_cast<QRgb*>(layer_.bits());
  stride_ = layer_.bytesPerLine() / static_cast<qsizetype>(sizeof(QRgb));
  for (const Target& target : targets_) {
    if (!target.box.isEmpty()) DrawTarget(target, target.box);
  }
}

TargetsLayer::~TargetsLayer() = default;

// Draws one stroke from (12, 12) on the scratch picture and reads back the 26 by 26 pixels around
// it. That box leaves 12 pixels on each side, twice kReach, so a stroke that paints too far is
// seen rather than cut off. The area is cleared before, so that nothing older is recorded, and
// again afterwards.
const TargetsLayer::Stamp& TargetsLayer::RecordStamp(TargetState state, int dx, int dy) {
  Stamp& stamp = stamps_[static_cast<std::size_t>(state)][static_cast<std::size_t>(dx * 2 + dy)];
  // Drawn once in the open, then read back around its start.
  const int origin = 2 * kReach;
  QImage& bitmap = scratch_->Bitmap();
  const QRect around(origin - 2 * kReach, origin - 2 * kReach, 4 * kReach + 2, 4 * kReach + 2);
  for (int y = around.top(); y <= around.bottom(); ++y) {
    for (int x = around.left(); x <= around.right(); ++x) bitmap.setPixel(x, y, 0);
  }
  PaintTarget(scratch_->canvas(), repere::Stroke{origin, origin, origin + dx, origin + dy}, state);
  stamp.pixels = PixelRuns(bitmap, around, QPoint(origin, origin));
  // Of one colour, and within kReach of the stroke's ends.
  const QRect allowed(QPoint(-kReach, -kReach), QPoint(dx + kReach, dy + kReach));
  // No pixels at all is allowed for separately, because QRect::contains answers false for a null
  // rectangle.
  stamp.usable = stamp.pixels.OneValue() && (stamp.pixels.Empty() || allowed.contains(stamp.pixels.Extent()));
  for (int y = around.top(); y <= around.bottom(); ++y) {
    for (int x = around.left(); x <= around.right(); ++x) bitmap.setPixel(x, y, 0);
  }
  return stamp;
}

void TargetsLayer::DrawTarget(const Target& target, const QRect& clip) const {
  // Taken from current_, not shown_, so that a redraw started by Sync already uses the new
  // command.
  const TargetState state = TargetStateOf(target.command, current_);
  const repere::Stroke& stroke = target.stroke;
  const int dx = stroke.x1 - stroke.x0;
  const int dy = stroke.y1 - stroke.y0;
  const Stamp& stamp = stamps_[static_cast<std::size_t>(state)][static_cast<std::size_t>(dx * 2 + dy)];
  if (stamp.usable && view_.contains(stamp.pixels.Extent().translated(stroke.x0, stroke.y0))) {
    stamp.pixels.Paint(bits_, stride_, QPoint(stroke.x0, stroke.y0), clip);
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
  PaintTarget(scratch_->canvas(), stroke, state);
  // Outside `clip` nothing may be written: the later targets there are not being redrawn, and this
  // one could cover them.
  const QRect taken = box.intersected(clip);
  for (int y = taken.top(); y <= taken.bottom(); ++y) {
    const auto* source = reinterpret_cast<const QRgb*>(bitmap.constScanLine(y));
    QRgb* row = bits_ + y * stride_;
    for (int x = taken.left(); x <= taken.right(); ++x) {
      if (source[x] != 0) row[x] = source[x];
    }
  }
  // Clearing target.box is enough as long as the stroke stays within reach_ of its ends, which the
  // box is built from.
  for (int y = box.top(); y <= box.bottom(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(bitmap.scanLine(y));
    std::fill(row + box.left(), row + box.right() + 1, QRgb{0});
  }
}

// Makes `box`, which must lie within the view, as if the whole layer had been drawn anew: it is
// cleared, then each target reaching into it is drawn in command order, clipped to it.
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
      // Each list whose head is the lowest index moves on, which removes duplicates: cells {2, 5}
      // and {2, 7} give 2, 5, 7. A list that runs out is replaced by the last one, and i stays put
      // so that the one moved in is examined too.
      if (*lists_[i].first == lowest && ++lists_[i].first == lists_[i].second) {
        lists_[i] = lists_.back();
        lists_.pop_back();
      } else {
        ++i;
      }
    }
    const QRect& other = targets_[static_cast<std::size_t>(lowest)].box;
    // Sharing a cell does not mean touching the box, so the boxes themselves are compared.
    if (other.left() <= box.right() && other.right() >= box.left() && other.top() <= box.bottom() &&
        other.bottom() >= box.top()) {
      near_.push_back(lowest);
    }
  }
  for (const int t : near_) DrawTarget(targets_[static_cast<std::size_t>(t)], box);
}

// Only commands from the lower to the higher index, both included, change state. From 3 to 5,
// command 3 becomes done, 4 goes from to come to done and 5 becomes current, while 2 and 6 keep
// their look. The binary searches need targets_ in command order, as the constructor fills it.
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

// To be asked before MoveTo(current): afterwards DrawnCommand has already caught up and the answer
// is empty.
std::vector<QRect> TargetsLayer::ChangedBy(int current) const { return ChangedBetween(DrawnCommand(), current); }

// Moves add up until the next Sync: from 3 to 5 and back to 4 redraws only the targets of commands
// 3 and 4.
void TargetsLayer::MoveTo(int current) { current_ = current; }

int TargetsLayer::DrawnCommand() const {
  Sync();
  return shown_;
}

void TargetsLayer::Sync() const {
  if (shown_ == current_) return;
  // ChangedBy would not do here, as it calls DrawnCommand, which calls Sync again. The boxes are
  // worked out before shown_ gives up the old command.
  const std::vector<QRect> boxes = ChangedBetween(shown_, current_);
  shown_ = current_;
  for (const QRect& box : boxes) Redraw(box);
}

const QImage& TargetsLayer::Pixels() const {
  Sync();
  return layer_;
}

// Rows and columns are those of the layer, so the view's bitmap must be at least as large as the
// view was at construction. Pixels of 0 leave the view's own showing.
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
