#pragma once

#include <string>

#include "app/window/window_app.h"

namespace norvo {

// What the window module hands the program: RunWindow and
// ShowStartUpError (window_app.h).
struct WindowModule {
  int (*runWindow)(int& argc, char** argv, const WindowOptions& options);
  void (*showStartUpError)(int& argc, char** argv, const std::string& message);
};

}  // namespace norvo

// The one entry of the window module, norvo-simu-window.so: the program
// opens it (dlopen) only for the window, so that --batch and --check load
// none of Qt Widgets, whose binding is a third of a short run's start. A C
// name, looked up by kWindowModuleEntry; the name carries the version of
// WindowModule and WindowOptions, so that a module built against another
// version of them fails to load rather than misbehaves. The table lives as
// long as the module, which is never closed.
extern "C" const norvo::WindowModule* norvo_simu_window_v1();

namespace norvo {

using WindowModuleEntry = decltype(&norvo_simu_window_v1);
inline constexpr char kWindowModuleEntry[] = "norvo_simu_window_v1";

}  // namespace norvo
