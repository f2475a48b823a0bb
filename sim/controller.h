#pragma once

#include <vector>

namespace norvo {

// The command list, as controller.txt gives it (ReadControllerFile reads
// one), and the control law that turns the current command and the robot's
// pose into the inputs u1, u2.
//   kind 'u':        p1 = u1, p2 = u2, p3 = duration (unit of dt)
//   any other kind:  go to (p1, p2); reached once p3 * p3 > distance + 0.001
// Only lower-case 'u' is the constant-input kind; the views draw the targets
// of kind 'g' only.
class controller {
 public:
  // An empty list: nothing to do.
  controller() = default;

  // The commands in the list; kinds, p1, p2 and p3 are of this length.
  int count() const { return static_cast<int>(kinds.size()); }

  // Precondition: current < count(). Sets u1 and u2 from the pose after the
  // step's motion and may advance current by one; a 'u' command's time
  // runs on by dt.
  void Update(double& u1, double& u2, double x, double y, double theta, double dt);

  // Time spent in the current 'u' command, a running double sum of dt.
  double elapsed = 0.0;
  int current = 0;
  std::vector<double> p1;
  std::vector<double> p2;
  std::vector<double> p3;
  std::vector<char> kinds;
};

// Whether a command of kind `kind` is a go-to whose target the views draw:
// 'g' only. Update steers to (p1, p2) for every kind but 'u', but a kind
// that is neither is not drawn.
constexpr bool IsGoTo(char kind) { return kind == 'g'; }

}  // namespace norvo
