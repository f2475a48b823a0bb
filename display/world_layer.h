#pragma once

#include <QImage>
#include <QRect>
#include <QRgb>
#include <memory>
#include <vector>

#include "display/canvas.h"
#include "display/image_control.h"
#include "display/interval.h"
#include "display/pixel_runs.h"
#include "display/targets_layer.h"
#include "sim/auv.h"
#include "sim/controller.h"

namespace norvo {

class repere;

// DrawWorld, recorded once and replayed. The world does not change during
// a run, so neither do the pixels DrawWorld paints on a view: aliased
// drawing in opaque colours overwrites the pixels it covers and leaves the
// others alone, whatever the picture held before, and every operation of
// DrawWorld sets the pen and brush it draws with. The layer draws the
// world once on a transparent offscreen image, keeps the covered pixels
// as runs, and lays them over the view at each later call; the view's
// canvas is left in the state DrawWorld would leave it in.
//
// A recording is reused while the current command index (which colours
// the targets) and the canvas state the view enters with are those
// it was made with; one for another entry state keeps the pixels of the
// last one if the current index is the same. Invalidate when the world,
// the command list or the frame changes: every Start rebinds the frames
// and reloads the world.
//
// With targets, the world's pixels are recorded once and the targets kept
// apart in a TargetsLayer that a move of the current command recolours in
// place: a move costs what the targets near the two that change cost, and
// the canvas state left behind is worked out once per entry state and
// colour of the last target. Recordings with targets then share the layer,
// which shows the current command of the newest one.
class WorldLayer {
 public:
  // One DrawWorld's effect: its pixels, which do not depend on what the
  // view or its canvas held before, and the canvas state it leaves, which
  // does (an attribute DrawWorld does not set keeps its value).
  class Recording {
   public:
    // The controller's current index that coloured the targets; 0 without them.
    int Current() const { return current_; }
    const Canvas::State& Exit() const { return exit_; }
    // Lays the recorded pixels over the view's picture; the canvas is left
    // alone.
    void Paint(ImageControl& view) const;
    // For a recording with targets that followed another one of the same
    // layer for another current command: lays over the view, in the boxes
    // where the targets changed, what that one would have painted there.
    // Painting this one afterwards then leaves what painting both would.
    // Returns false, painting nothing, where it cannot tell (the caller
    // paints the older recording instead).
    bool PaintBeforeMove(ImageControl& view, int previousCurrent) const;

   private:
    friend class WorldLayer;
    struct Pixels {
      bool drewAnything = false;  // the bitmap exists, covered pixels or not
      PixelRuns runs;
    };
    bool withTargets_ = false;
    int current_ = 0;
    Canvas::State entry_;
    Canvas::State exit_;
    std::shared_ptr<const Pixels> pixels_;
    // With targets, on their layer: the world's pixels above are without
    // them, and the targets' layer is laid over them.
    std::shared_ptr<const TargetsLayer> targets_;
    // The current command of the recording before this one, and the boxes
    // with the composite pixels (world, then targets) they held then.
    int movedFrom_ = -1;
    struct Patch {
      QRect box;
      std::vector<QRgb> pixels;  // row by row
    };
    std::vector<Patch> before_;
  };

  // Has the same effect on frame's image and canvas as
  // DrawWorld(world, commands, current, frame, withTargets), repaint included.
  void Draw(const auv& world, const controller& commands, int current, repere& frame, bool withTargets);
  // The recording of that DrawWorld as it would be drawn now, from the
  // canvas state frame's image holds; nothing is drawn on the view. One
  // without targets stays valid after the layer moves on to another one;
  // those with targets share the targets' layer, which follows the newest.
  // `keepBefore` keeps, for PaintBeforeMove, what a move of the targets
  // changes; without it the targets' pixels wait until they are painted.
  std::shared_ptr<const Recording> Prepare(const auv& world, const controller& commands, int current,
                                           const repere& frame, bool withTargets, bool keepBefore = false);
  void Invalidate();

  // The pixels DrawWorld paints without targets, which depend on nothing
  // but the world and the frame's mapping: the layers of views that show
  // one world through one mapping draw them once between them. Whoever
  // shares one clears it with Clear when the world changes, as it
  // invalidates the layers.
  class SharedWorld {
   public:
    void Clear() { *this = SharedWorld{}; }

   private:
    friend class WorldLayer;
    bool Serves(const repere& frame) const;
    std::shared_ptr<const Recording::Pixels> pixels;
    QImage image;
    int width = 0, height = 0;
    interval xRange, yRange;
  };
  // Takes the world's pixels from `shared`, and leaves them there once
  // drawn; null for pixels of its own.
  void Share(SharedWorld* shared) { shared_ = shared; }

 private:
  struct Exit {
    Canvas::State entry;
    int lastTargetState;
    Canvas::State exit;
  };
  // The recording with targets on the layer; null when the layer cannot
  // serve (targets far outside the view), for the full recording instead.
  std::shared_ptr<const Recording> PrepareOnLayer(const auv& world, const controller& commands, int current,
                                                  const repere& frame, bool keepBefore);
  const Canvas::State& ExitOf(const auv& world, const controller& commands, int current, const repere& frame);
  void Record(const auv& world, const controller& commands, int current, const repere& frame, bool withTargets);
  static std::shared_ptr<const Recording::Pixels> Scan(const ImageControl& layer);
  // DrawWorld's pixels without targets through `frame`, from the shared
  // ones where they serve.
  const SharedWorld& WorldWithoutTargets(const auv& world, const controller& commands, int current,
                                         const repere& frame);

  std::shared_ptr<const Recording> recording_;
  // With targets on a layer: the world's pixels without them, as runs and
  // as an image, the layer, and the canvas states DrawWorld leaves.
  std::shared_ptr<const Recording::Pixels> worldPixels_;
  QImage worldImage_;
  std::shared_ptr<TargetsLayer> targets_;
  bool layerRefused_ = false;
  int lastTarget_ = -1;  // the index of the last go-to command (IsGoTo); -1 for none
  std::vector<Exit> exits_;
  SharedWorld* shared_ = nullptr;
  SharedWorld own_;
};

}  // namespace norvo
