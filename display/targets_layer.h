#pragma once

#include <QImage>
#include <QRect>
#include <QRgb>
#include <array>
#include <memory>
#include <utility>
#include <vector>

#include "display/pixel_runs.h"
#include "display/target_look.h"

namespace norvo {

class ImageControl;
class controller;

// The targets of the go-to commands as DrawWorld draws them, kept on a
// transparent layer of a view's size and recoloured in place when the
// current command moves, so that the cost of a move is that of the few
// targets around the two that change, not of the whole list.
//
// A target is a short wide stroke (repere::DrawPoint) in one of three
// colours and widths (to come, current, done), drawn in command order, a
// later one over an earlier one. Aliased strokes in opaque colours leave
// each pixel to its last writer, so the pixels in a box around a target
// that changes are those of the targets that reach into the box, drawn in
// order: nothing outside the box changes. A stroke between whole pixels is
// drawn the same wherever it lies, so each kind is recorded once and laid
// down as a stamp; near the edges Qt draws it, clipped as on the view.
//
// Usable() is false for a command list whose targets map far outside the
// view (beyond a thousand pixels), where Qt's own handling of huge
// coordinates decides what is drawn: the caller then draws the world in
// full.
class TargetsLayer {
 public:
  // The targets of `commands` through `frame`, coloured against `current`.
  TargetsLayer(const controller& commands, const repere& frame, int current);
  ~TargetsLayer();
  TargetsLayer(const TargetsLayer&) = delete;
  TargetsLayer& operator=(const TargetsLayer&) = delete;

  bool Usable() const { return usable_; }
  int Current() const { return current_; }

  // Recolours the targets for `current`. The pixels follow when they are
  // next read: a layer read once per run (view 2's) redraws once.
  void MoveTo(int current);
  // The boxes (pixel rectangles within the view) outside which the pixels
  // of the layer as it shows now and as it will show for `current` agree.
  std::vector<QRect> ChangedBy(int current) const;

  // The layer, brought to the current command: premultiplied ARGB, 0
  // where no target lies.
  const QImage& Pixels() const;
  // Lays the targets over `view`'s picture.
  void Paint(ImageControl& view) const;

 private:
  struct Target {
    int command;  // index in the command list
    repere::Stroke stroke;  // in pixels
    QRect box;  // where it can paint, within the view; empty when outside
  };
  struct Stamp {
    bool usable = false;
    PixelRuns pixels;  // of one colour, from the stroke's start
  };

  const Stamp& RecordStamp(TargetState state, int dx, int dy);
  std::vector<QRect> ChangedBetween(int from, int to) const;
  // The current command the pixels were drawn for, once brought up to date.
  int DrawnCommand() const;
  // Brings the pixels to the current command.
  void Sync() const;
  // Draws `target` as it stands now onto the layer, within `clip` only.
  void DrawTarget(const Target& target, const QRect& clip) const;
  // Clears `box` and draws every target that reaches into it, in order.
  void Redraw(const QRect& box) const;

  bool usable_ = true;
  int current_ = 0;
  // The pixels are drawn when read, so the layer's reading is const.
  mutable int shown_ = 0;
  QRect view_;
  std::vector<Target> targets_;
  // Targets (positions in targets_) whose box meets each cell of a grid
  // over the view, in command order.
  static constexpr int kCell = 16;
  int cellsAcross_ = 0;
  std::vector<std::vector<int>> cells_;
  QRect covered_;  // the union of every target's box
  std::vector<QRect> occupied_;  // the cells that some target's box meets
  int reach_ = 0;  // pixels beyond a stroke's ends that any stamp paints
  // Redraw's lists, kept for their capacity.
  mutable std::vector<int> near_;
  mutable std::vector<std::pair<const int*, const int*>> lists_;
  mutable QImage layer_;
  // The layer's pixels, which nothing shares (so no write detaches them).
  QRgb* bits_ = nullptr;
  qsizetype stride_ = 0;  // pixels per row
  // By state and by the stroke's step (dx, dy in {0, 1}): dx * 2 + dy.
  std::array<std::array<Stamp, 4>, kTargetStates> stamps_;
  // For the strokes Qt draws: a transparent view-sized image.
  std::unique_ptr<ImageControl> scratch_;
};

}  // namespace norvo
