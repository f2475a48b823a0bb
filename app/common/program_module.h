#pragma once

#include <string>

namespace norvo {

// An entry of one of the program's modules (shared objects opened with
// dlopen), or why there is none.
struct ModuleEntry {
  void* entry = nullptr;
  // The loader's reason, from dlerror() or the program's own path; empty
  // when `entry` is set.
  std::string error;
};

// Opens the program's module `name` (a file name, as "norvo-simu-bag.so")
// and looks up its C entry `entry`. The module is looked for in the
// program's private library folder, found from the program's own path
// (/proc/self/exe, never the current folder), else beside the program, as
// in the build folder; where neither holds it, the error names the
// installed place. Every symbol is bound now, so that a library missing its
// part fails here and not in a run. The module stays loaded to the
// process's end; opened again it is the same.
ModuleEntry OpenProgramModule(const std::string& name, const char* entry);

}  // namespace norvo
