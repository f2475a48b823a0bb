// Speed of the views: one step's drawing on examples/default and on worlds
// of growing size, the floor that clearing one picture sets, and a whole
// batch-style run with views.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "display/views.h"
#include "sim/simulate.h"

namespace norvo {
namespace {

const std::filesystem::path kDefault = std::filesystem::path(NORVO_SOURCE_DIR) / "examples/default";

// Enters a throw-away folder for the life of the object.
class BenchDir {
 public:
  explicit BenchDir(const std::string& name)
      : previous_(std::filesystem::current_path()), path_(std::filesystem::temp_directory_path() / name) {
    std::filesystem::create_directories(path_);
    std::filesystem::current_path(path_);
  }
  ~BenchDir() { std::filesystem::current_path(previous_); }
  void CopyDefault() const {
    for (const char* name : {"auv.txt", "controller.txt"}) {
      std::filesystem::copy_file(kDefault / name, path_ / name, std::filesystem::copy_options::overwrite_existing);
    }
  }

 private:
  std::filesystem::path previous_;
  std::filesystem::path path_;
};

// Half circles, half walls, spread over the view; one go-to target.
void WriteWorld(int obstacles) {
  std::ofstream world("auv.txt");
  const int circles = obstacles / 2;
  world << "0 0 0 0.2\n" << circles << "\n";
  for (int i = 0; i < circles; ++i) world << (i % 19) - 9 << " " << (i % 17) - 8 << " 0.3\n";
  for (int i = circles; i < obstacles; ++i) world << -9 + i % 18 << " -9 " << -8 + i % 18 << " 9\n";
  std::ofstream("controller.txt") << "1\ng 5 5 0\n";
}

void DrawSteps(benchmark::State& benchState) {
  MainWindowState state;
  Views views;
  views.Bind();
  double x = -8.0;
  for (auto _ : benchState) {
    views.UpdateViews(state, x, -7.0, 1.5);
    x = x < 8.0 ? x + 0.01 : -8.0;
  }
  benchState.SetItemsProcessed(benchState.iterations());
}

void BM_UpdateViewsDefault(benchmark::State& benchState) {
  const BenchDir dir("norvo-bench-views-default");
  dir.CopyDefault();
  DrawSteps(benchState);
}
BENCHMARK(BM_UpdateViewsDefault);

void BM_UpdateViews(benchmark::State& benchState) {
  const BenchDir dir("norvo-bench-views-" + std::to_string(benchState.range(0)));
  WriteWorld(static_cast<int>(benchState.range(0)));
  DrawSteps(benchState);
}
BENCHMARK(BM_UpdateViews)->Arg(10)->Arg(100)->Arg(1000);

void BM_ClearOnePicture(benchmark::State& benchState) {
  ImageControl image(Views::kSize, Views::kSize);
  repere frame(image, -10, 10, -10, 10);
  for (auto _ : benchState) frame.Clear();
  benchState.SetItemsProcessed(benchState.iterations());
}
BENCHMARK(BM_ClearOnePicture);

void BM_DefaultRunWithViews(benchmark::State& benchState) {
  const BenchDir dir("norvo-bench-run-views");
  dir.CopyDefault();
  long long steps = 0;
  for (auto _ : benchState) {
    MainWindowState state;
    Form1 = &state;
    Views views;
    views.Attach(state);
    state.dt = 0.1;
    views.Bind();
    steps += Simulate(state).steps;
    views.SaveBitmaps();
    Form1 = nullptr;
  }
  benchState.counters["steps/s"] = benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DefaultRunWithViews)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace norvo

BENCHMARK_MAIN();
