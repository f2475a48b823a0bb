#pragma once

#include <array>
#include <string>
#include <vector>

#include "display/image_control.h"
#include "display/repere.h"
#include "display/world_layer.h"
#include "sim/main_window_state.h"

namespace norvo {

// The four views of a run. Index i holds view i + 1: its image control
// (the window's Image1 to Image4) and the plot frame bound to it at Start.
//   view 1: the world over the grey range discs of every step so far
//   view 2: cleared each step; the world with targets and the step's disc
//   view 3: the world with the targets in their present colours
//   view 4: the world and the robot's track, one grey dot per step
class Views {
 public:
  static constexpr int kCount = 4;
  static constexpr int kSize = 353;  // pixels, width and height of each view

  Views();
  // Detaches: no hook outlives the views.
  ~Views();
  Views(const Views&) = delete;
  Views& operator=(const Views&) = delete;

  // Has every step of `window`'s runs draw on these views until Detach or
  // the views' destruction; `window` must outlive that. Attaching to
  // another state detaches from the first.
  void Attach(MainWindowState& window);
  // Removes the hook that Attach installed; nothing when not attached.
  void Detach();

  // What every Start does: rebinds each frame to its image with both world
  // ranges [-10, 10]. The pictures are kept.
  void Bind();

  // Fresh views, as new ones: no graphic, frames unbound. Stays attached.
  void Reset();

  // One step's drawing, at the pose (x, y) before the step's motion and the
  // range d measured there:
  //   view 1: DrawWorld without targets, DrawRangeDisc
  //   view 2: Clear, DrawWorld with targets, DrawRangeDisc
  //   view 3: DrawWorld with targets
  //   view 4: DrawWorld without targets, then a grey dot of pixel radius 2
  //           with no repaint: it shows with the view's next repaint.
  // The world is replayed from a recording (WorldLayer), to the same pixels.
  void UpdateViews(const MainWindowState& window, double x, double y, double d);

  // Saves the pictures in order as Im1.bmp to Im4.bmp in the current
  // directory and returns the names written. A view never drawn writes no
  // file and leaves an existing one as it was. Throws FileError on the first
  // save that fails; the later ones are skipped.
  std::vector<std::string> SaveBitmaps() const;

  std::array<ImageControl, kCount> images;
  std::array<repere, kCount> frames;

 private:
  std::array<WorldLayer, kCount> worlds_;
  MainWindowState* attached_ = nullptr;
};

// Circles (white, outlined blue, pen 2), then walls (black, pen 3), then,
// with withTargets, the targets of the 'g' commands coloured against the
// controller's current index; then an immediate repaint.
void DrawWorld(const MainWindowState& window, repere& frame, bool withTargets);

// The disc of measured range d around (x, y), grey; then an immediate
// repaint. A range that is not finite has no disc.
void DrawRangeDisc(repere& frame, double x, double y, double d);

}  // namespace norvo
