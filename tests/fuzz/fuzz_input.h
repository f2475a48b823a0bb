#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace norvo::fuzz {

// Makes a fresh private folder the current directory, once per process;
// it is removed when the process exits normally.
void EnterScratchFolder();

// Writes `content` to `name` in the current directory.
void WriteFile(const char* name, std::string_view content);

std::string_view AsText(const std::uint8_t* data, std::size_t size);

// A scenario in one input: auv.txt, a line "%%%%", then controller.txt
// (empty when there is no such line). Writes both files.
void WriteScenario(std::string_view input);

// Aborts with `what` when `condition` is false: a finding for the fuzzer.
void Require(bool condition, const char* what);

}  // namespace norvo::fuzz
