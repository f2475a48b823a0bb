#pragma once

#include "app/common/pace.h"

namespace norvo {

// What the window remembers from one start of the program to the next,
// under the application's organisation and name: the pace chosen last and
// whether the views were fitted to the window.
class WindowSettings {
 public:
  // As fast as possible when none (or none readable) was kept.
  Pace RememberedPace() const;
  void RememberPace(Pace pace);
  bool RememberedFit() const;
  void RememberFit(bool fit);
};

}  // namespace norvo
