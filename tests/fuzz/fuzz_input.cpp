#include "tests/fuzz/fuzz_input.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace norvo::fuzz {

namespace {

// The private folder a fuzzing process works in. A static object: libFuzzer
// ends a run with exit(), which destroys it and so removes the folder; a
// process that crashes keeps it, beside the input that made it crash.
class ScratchFolder {
 public:
  ScratchFolder() : previous_(std::filesystem::current_path()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "norvo-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
    std::filesystem::current_path(path_);
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

 private:
  std::filesystem::path previous_;
  std::filesystem::path path_;
};

}  // namespace

void EnterScratchFolder() { static const ScratchFolder folder; }

void WriteFile(const char* name, std::string_view content) {
  std::FILE* file = std::fopen(name, "wb");
  if (file == nullptr) std::abort();
  std::fwrite(content.data(), 1, content.size(), file);
  std::fclose(file);
}

void WriteScenario(std::string_view input) {
  constexpr std::string_view kSplit = "\n%%%%\n";
  const std::size_t split = input.find(kSplit);
  WriteFile("auv.txt", input.substr(0, split));
  WriteFile("controller.txt", split == std::string_view::npos ? std::string_view() : input.substr(split + kSplit.size()));
}

std::string_view AsText(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

void Require(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "broken: %s\n", what);
    std::abort();
  }
}

}  // namespace norvo::fuzz
