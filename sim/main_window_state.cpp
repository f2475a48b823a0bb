/*
 * Binds the global Form1 for a scope; each binding saves the previous pointer and restores it, so
 * nested bindings must end in reverse order.
 */
#include "sim/main_window_state.h"

#include <stdexcept>

namespace norvo {

MainWindowState* Form1 = nullptr;

Form1Binding::Form1Binding(MainWindowState& state) : previous_(Form1) {
  if (previous_ != nullptr && previous_ != &state) {
    throw std::logic_error("Form1 is bound to another window state: two runs at once");
  }
  Form1 = &state;
}

Form1Binding::~Form1Binding() { Form1 = previous_; }

}  // namespace norvo
