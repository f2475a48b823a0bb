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

// The state of the one main window, through which a run's step and the
// controller read dt and the views are drawn. It is bound by Form1Binding,
// which a run makes for its own duration; null outside a run.
extern MainWindowState* Form1;

// Points Form1 at `state` while it lives and restores the previous binding
// afterwards. Binding it again to the same state (a test around a run) is
// allowed; binding it to another state while one is bound would make two
// runs at once, and throws std::logic_error.
class Form1Binding {
 public:
  explicit Form1Binding(MainWindowState& state);
  ~Form1Binding();
  Form1Binding(const Form1Binding&) = delete;
  Form1Binding& operator=(const Form1Binding&) = delete;

 private:
  MainWindowState* previous_;
};

}  // namespace norvo
