#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "display/ellipse_stamps.h"
#include "display/image_control.h"
#include "display/repere.h"
#include "display/world_layer.h"
#include "sim/auv.h"
#include "sim/controller.h"
#include "sim/error.h"
#include "sim/step_sample.h"

namespace norvo {

class SimulationRun;

// The four views of a run. Index i holds view i + 1: its image control
// (the window's Image1 to Image4) and the plot frame bound to it at Start.
//   view 1: the world over the grey range discs of every step so far
//   view 2: cleared each step; the world with targets and the step's disc
//   view 3: the world with the targets in their present colours
//   view 4: the world and the robot's track, one grey dot per step
//
// A step draws only what builds up and leaves the rest for later:
// BringUpToDate draws it, and must be called before a picture is read
// (shown, saved, compared); the pictures are then the very pixels that
// drawing every step in full would have made. That holds because the drawing is aliased and opaque, so a pixel
// ends with the colour of its last writer, and because the world's pixels
// are the same at every step of a run:
//   view 1: every disc so far, then the world, then the newest disc again;
//   view 2: only the last step's drawing;
//   view 3: the world again only when the current command, which colours
//           the targets, has moved;
//   view 4: every dot so far, then the world, then the newest dot again.
// The canvases follow every step at once (a dot takes the pen width the
// world leaves), so a view drawn later is drawn as it would have been then.
// The discs and dots are laid down from stamps (EllipseStamps) where they
// can be.
class Views {
 public:
  static constexpr int kCount = 4;
  static constexpr int kSize = 353;  // pixels, width and height of each view

  Views();
  Views(const Views&) = delete;
  Views& operator=(const Views&) = delete;

  // What every Start does: rebinds each frame to its image through the
  // world frame (WorldFrame). The pictures are kept, brought up to date first.
  void Bind();

  // Fresh views, as new ones: no graphic, frames unbound, nothing left
  // for later.
  void Reset();

  // The views as a value: every picture (shared until drawn on, so a
  // snapshot costs little until the views draw again), its canvas state,
  // and whether the frames are bound. Views restored from it draw every
  // later step to the pixels that the views it was taken from draw.
  struct Snapshot {
    std::array<QImage, kCount> pictures;
    std::array<Canvas::State, kCount> canvases;
    bool bound = false;
  };
  // Brings the pictures up to date first.
  Snapshot Save();
  void Restore(const Snapshot& snapshot);

  // One step of a run in `world` under `commands`, drawn at the pose before
  // the step's motion and the range measured there, with the targets
  // coloured against the step's command: to the pictures that
  // UpdateViewsEagerly would make; the image controls are repainted at the
  // same points. The disc of view 1 and the dot of view 4 are drawn at
  // once, view 3's world when the command has moved; the rest waits for
  // BringUpToDate.
  void UpdateViews(const auv& world, const controller& commands, const StepSample& step);

  // One step drawn in full, every operation in turn:
  //   view 1: DrawWorld without targets, DrawRangeDisc
  //   view 2: Clear, DrawWorld with targets, DrawRangeDisc
  //   view 3: DrawWorld with targets
  //   view 4: DrawWorld without targets, then a grey dot of pixel radius 2
  //           with no repaint: it shows with the view's next repaint.
  // The world is replayed from a recording (WorldLayer), to the same pixels.
  void UpdateViewsEagerly(const auv& world, const controller& commands, const StepSample& step);

  // Draws what the steps so far left for later, on every view or on view
  // index `view` (0 to kCount - 1).
  void BringUpToDate();
  void BringUpToDate(int view);

  // What SaveBitmaps wrote, and why each one it could not write was not.
  struct SavedBitmaps {
    // The names written, in order.
    std::vector<std::string> written;
    // One error a bitmap that failed, naming the file without its folder
    // ("cannot write Im2.bmp: No space left on device").
    std::vector<Error> errors;
  };

  // Saves the pictures, brought up to date, in order as Im1.bmp to Im4.bmp
  // in `folder`. A view never drawn writes no file and leaves an existing
  // one as it was; so does a save that fails, and the others are still
  // tried.
  SavedBitmaps SaveBitmaps(const std::filesystem::path& folder);
  // The file view `i` (0 to kCount - 1) is saved as: "Im1.bmp" for view 0.
  static std::string BitmapName(int i);

  std::array<ImageControl, kCount> images;
  std::array<repere, kCount> frames;

 private:
  struct RangeDisc {
    double x, y, d;
  };
  struct TrackDot {
    double x, y;
    Canvas::State entry;  // the canvas the dot was drawn with
  };
  // What a view still has to draw to be up to date, in this order.
  struct Pending {
    bool clear = false;
    std::shared_ptr<const WorldLayer::Recording> world;
    std::optional<RangeDisc> disc;
    std::optional<TrackDot> dot;
    bool Empty() const { return !clear && !world && !disc && !dot; }
  };

  // The world's turn in view i: its canvas moves on as DrawWorld leaves it
  // and its pixels are left for later, with anything drawn again after them.
  void DeferWorld(int view, const auv& world, const controller& commands, int current, bool withTargets);

  class Stamping;

  std::array<WorldLayer, kCount> worlds_;
  // The world's pixels without targets, the same on every view: drawn once
  // for the four layers.
  WorldLayer::SharedWorld sharedWorld_;
  std::array<Pending, kCount> pending_;
  EllipseStamps stamps_;
};

// A run's observer (Runner::Observe) that draws each of its steps on
// `views` in `run`'s world under its command list (UpdateViews). Both must
// outlive it.
std::function<void(const StepSample&)> DrawingOn(Views& views, const SimulationRun& run);

// Circles (white, outlined blue, pen 2), then walls (black, pen 3), then,
// with withTargets, the targets of the go-to commands (IsGoTo) in their
// looks against the command index `current` (DrawTarget, TargetStateOf);
// then an immediate repaint.
void DrawWorld(const auv& world, const controller& commands, int current, repere& frame, bool withTargets);

// The disc of measured range d around (x, y), grey; then an immediate
// repaint. A range that is not finite has no disc.
void DrawRangeDisc(repere& frame, double x, double y, double d);

}  // namespace norvo
