/*
 * Turns one fuzzer input into a scenario on disk and a run built from it. RunOfScenario has
 * WriteScenario cut the input into two files, loads the folder back and moves the world and
 * commands into the run. A broken expectation ends in abort(), which libFuzzer reports as a crash.
 */
#include "tests/fuzz/fuzz_input.h"

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

#include "sim/noise_generator.h"
#include "sim/scenario/scenario.h"

namespace norvo::fuzz {

namespace {

// The private folder a fuzzing process works in. A static object: libFuzzer
// ends a run with exit(), which destroys it and so removes the folder; a
// process that crashes keeps it, beside the input that made it crash.
class Folder {
 public:
  Folder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "norvo-fuzz-XXXXXX").string();
    // mkdtemp fills in the X's in place, so the pattern is the real name only after this call.
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
  }
  ~Folder() {
    std::error_code ignored;
    // The error_code overload reports failure without throwing a filesystem_error out of the
    // destructor.
    std::filesystem::remove_all(path_, ignored);
  }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace

const std::filesystem::path& ScratchFolder() {
  static const Folder folder;
  return folder.path();
}

void WriteFile(const std::filesystem::path& file, std::string_view content) {
  std::FILE* out = std::fopen(file.c_str(), "wb");
  if (out == nullptr) std::abort();
  std::fwrite(content.data(), 1, content.size(), out);
  std::fclose(out);
}

void WriteScenario(const std::filesystem::path& folder, std::string_view input) {
  constexpr std::string_view kSplit = "\n%%%%\n";
  const std::size_t split = input.find(kSplit);
  WriteFile(folder / "auv.txt", input.substr(0, split));
  // With "A\n%%%%\nB" the split is at 1 and this file starts at 1 + 6 = 7. Without a separator,
  // npos + 6 would wrap to 5, hence the separate case.
  WriteFile(folder / "controller.txt",
            split == std::string_view::npos ? std::string_view() : input.substr(split + kSplit.size()));
}

std::string_view AsText(const std::uint8_t* data, std::size_t size) {
  // The view borrows the bytes, so it must not outlive `data`.
  return {reinterpret_cast<const char*>(data), size};
}

SimulationRun RunOfScenario(const std::filesystem::path& folder, std::string_view input) {
  WriteScenario(folder, input);
  ScenarioLoad load = LoadScenario(folder);
  // Must come before the optional is dereferenced below.
  Require(load.scenario.has_value(), "a scenario of any content loads");
  return SimulationRun(std::move(load.scenario->world), std::move(load.scenario->commands), NoiseGenerator{}, folder);
}

void Require(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "broken: %s\n", what);
    std::abort();
  }
}

}  // namespace norvo::fuzz
