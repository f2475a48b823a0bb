#pragma once

#include <functional>

#include "sim/auv.h"
#include "sim/controller.h"

namespace norvo {

// The members of the main window that the simulation reads and changes,
// held without any GUI so that a run can be made and tested with no window.
// Construction reads controller.txt, then auv.txt, from the current
// directory, as the window does when it is created.
struct MainWindowState {
  MainWindowState() = default;
  MainWindowState(const MainWindowState&) = delete;
  MainWindowState& operator=(const MainWindowState&) = delete;

  // Redraws the views for the pose (x, y) before a step's motion and the
  // range d measured there. Does nothing until a display installs a hook.
  void UpdateViews(double x, double y, double d) const {
    if (updateViews) updateViews(x, y, d);
  }

  // Time step; 0 until the first Start sets it to 0.1.
  double dt = 0.0;
  controller commandList;
  auv robot;
  std::function<void(double x, double y, double d)> updateViews;
};

// The one main window's state, set by whoever owns it (the window, or the
// batch run) for as long as it lives.
extern MainWindowState* Form1;

}  // namespace norvo
