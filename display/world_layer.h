#pragma once

#include <QRgb>
#include <memory>
#include <optional>
#include <vector>

#include "display/canvas.h"
#include "display/image_control.h"
#include "sim/main_window_state.h"

namespace norvo {

class repere;

// DrawWorld, recorded once and replayed. The world does not change during
// a run, so neither do the pixels DrawWorld paints on a view: aliased
// drawing in opaque colours overwrites the pixels it covers and leaves the
// others alone, whatever the picture held before. The layer draws the
// world once on a transparent offscreen image, keeps the covered pixels
// as runs, and lays them over the view at each later call; the view's
// canvas is left in the state DrawWorld would leave it in.
//
// A recording is reused while the controller's current index (which
// colours the targets) and the canvas state the view enters with are those
// it was made with. Invalidate when the world or the frame changes: every
// Start rebinds the frames and reloads the world.
class WorldLayer {
 public:
  // Has the same effect on frame's image and canvas as
  // DrawWorld(window, frame, withTargets), repaint included.
  void Draw(const MainWindowState& window, repere& frame, bool withTargets);
  void Invalidate() { recording_.reset(); }

 private:
  struct Run {
    int row;
    int column;
    int length;
  };
  struct Recording {
    int current = 0;
    Canvas::State entry;
    Canvas::State exit;
    bool drewAnything = false;  // the bitmap exists, covered pixels or not
    std::vector<Run> runs;
    std::vector<QRgb> pixels;  // the runs' pixels, one after the other
  };

  void Record(const MainWindowState& window, const repere& frame, bool withTargets);

  std::optional<Recording> recording_;
};

}  // namespace norvo
