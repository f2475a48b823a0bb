#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/common/pace.h"
#include "sim/noise_generator.h"
#include "sim/range_sensor.h"

namespace norvo {

// What the command line sets for the window.
struct WindowOptions {
  // The pace of the runs; none for the one chosen last time.
  std::optional<Pace> pace = std::nullopt;
  // The scenario folder; empty for the current directory.
  std::string folder = {};
  // The range noise at start-up: the generator's seed and the noise's width.
  std::uint32_t seed = kDefaultSeed;
  double rangeNoise = kRangeNoiseWidth;
  // Where the runs write (--out); empty for the scenario folder.
  std::string out = {};
};

// Runs the window on the scenario folder until it is closed: the
// application titled "Norvo SLAM : simu", the main window shown maximized.
// The input files are checked first, before any display is opened: one that
// cannot be opened is told on standard error (and in a box where one can be
// seen) and ends the program with kExitFileError. Returns the exit status.
int RunWindow(int& argc, char** argv, const WindowOptions& options);

// Names the application object: "Norvo SLAM : simu" is its display name,
// which labels the program's entry on the taskbar; the settings (the pace
// chosen last) are kept under its organisation and name.
void SetUpApplication();

// The part of RunWindow after the application object exists, under the
// entry's guard: an error at start-up (an input file that cannot be read)
// is shown in a box captioned with the title that names the folder (where
// a box can be seen), and on standard error; the result is then
// kExitFileError with nothing written.
// SIGINT, SIGTERM and SIGHUP close the window (a run first ends); the result is
// then 128 + the signal, or kExitFileError when the last run failed.
int RunMainWindow(const WindowOptions& options = {});

// Whether a window can be shown at all: a display, or a platform chosen.
bool DisplayAvailable();

// A start-up error that ends the program before the window exists (a
// folder that cannot be entered), in a box when a display is there, made
// with an application object of its own unless one exists; the caller has
// written it to standard error. A display that does not answer, or the
// offscreen and minimal platforms, show no box: the program never waits on
// one that nobody can see.
void ShowStartUpError(int& argc, char** argv, const std::string& message);

}  // namespace norvo
