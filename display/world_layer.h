#pragma once

#include <QRgb>
#include <memory>
#include <vector>

#include "display/canvas.h"
#include "display/image_control.h"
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
// last one if the current index is the same. Invalidate when the world or
// the frame changes: every Start rebinds the frames and reloads the world.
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

   private:
    friend class WorldLayer;
    struct Run {
      int row;
      int column;
      int length;
    };
    struct Pixels {
      bool drewAnything = false;  // the bitmap exists, covered pixels or not
      std::vector<Run> runs;
      std::vector<QRgb> values;  // the runs' pixels, one after the other
    };
    bool withTargets_ = false;
    int current_ = 0;
    Canvas::State entry_;
    Canvas::State exit_;
    std::shared_ptr<const Pixels> pixels_;
  };

  // Has the same effect on frame's image and canvas as
  // DrawWorld(world, commands, current, frame, withTargets), repaint included.
  void Draw(const auv& world, const controller& commands, int current, repere& frame, bool withTargets);
  // The recording of that DrawWorld as it would be drawn now, from the
  // canvas state frame's image holds; nothing is drawn on the view. It
  // stays valid after the layer moves on to another one.
  std::shared_ptr<const Recording> Prepare(const auv& world, const controller& commands, int current,
                                           const repere& frame, bool withTargets);
  void Invalidate() { recording_.reset(); }

 private:
  void Record(const auv& world, const controller& commands, int current, const repere& frame, bool withTargets);
  static std::shared_ptr<const Recording::Pixels> Scan(const ImageControl& layer);

  std::shared_ptr<const Recording> recording_;
};

}  // namespace norvo
