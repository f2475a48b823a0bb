#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "sim/simulation_run.h"

namespace norvo::fuzz {

// A fresh private folder of this process, made on first use and removed
// when the process exits normally. The current directory is left alone.
const std::filesystem::path& ScratchFolder();

// Writes `content` byte for byte to `file`.
void WriteFile(const std::filesystem::path& file, std::string_view content);

std::string_view AsText(const std::uint8_t* data, std::size_t size);

// A scenario in one input: auv.txt, a line "%%%%", then controller.txt
// (empty when there is no such line). Writes both files into `folder`.
void WriteScenario(const std::filesystem::path& folder, std::string_view input);

// Aborts with `what` when `condition` is false: a finding for the fuzzer.
void Require(bool condition, const char* what);

// The run of the scenario in `input` (as WriteScenario takes it), written
// to `folder` and loaded from there, with the program's usual noise; a
// scenario of any content loads, and one that does not is a finding.
SimulationRun RunOfScenario(const std::filesystem::path& folder, std::string_view input);

}  // namespace norvo::fuzz
