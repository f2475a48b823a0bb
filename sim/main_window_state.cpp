#include "sim/main_window_state.h"

namespace norvo {

MainWindowState* Form1 = nullptr;

}  // namespace norvo
