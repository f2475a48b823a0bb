#pragma once

namespace norvo {

// The input files of a scenario folder.
inline constexpr char kAuvFileName[] = "auv.txt";
inline constexpr char kControllerFileName[] = "controller.txt";

}  // namespace norvo
