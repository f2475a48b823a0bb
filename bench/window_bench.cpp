// Speed of a run in the window, on Qt's offscreen platform: one click on
// Start over examples/default, as fast as possible, with the four views
// shown and repainted as the window paces its frames, the views drawn as a
// step leaves them (deferred) and in full (eager).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/window/image_widget.h"
#include "app/window/main_window.h"
#include "bench/bench_dir.h"

namespace norvo {
namespace {

// Counts the paint events of the widgets it watches.
class PaintCounter : public QObject {
 public:
  long long paints = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return QObject::eventFilter(watched, event);
  }
};

long long StepsInLog(const std::filesystem::path& folder) {
  std::ifstream log(folder / "data.txt");
  long long steps = 0;
  for (std::string line; std::getline(log, line);) steps += !line.empty() && line[0] != '%' ? 1 : 0;
  return steps;
}

enum class Drawing { kDeferred, kEager };

void RunInWindow(benchmark::State& benchState, Drawing drawing) {
  const BenchDir dir("norvo-bench-window");
  dir.CopyDefault();
  long long steps = 0;
  PaintCounter counter;
  for (auto _ : benchState) {
    benchState.PauseTiming();
    // A new window: the noise of a new process, as every iteration's.
    TForm1 form(dir.path());
    form.SetPace(Pace(), false);
    form.DrawEveryStepInFull(drawing == Drawing::kEager);
    for (ImageWidget* image : {form.Image1, form.Image2, form.Image3, form.Image4}) image->installEventFilter(&counter);
    form.show();
    QApplication::processEvents();
    benchState.ResumeTiming();
    form.Button1Click();
    while (form.IsRunning()) QApplication::processEvents();
    benchState.PauseTiming();
    steps += StepsInLog(dir.path());
    benchState.ResumeTiming();
  }
  benchState.counters["steps/s"] = benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate);
  benchState.counters["paints/s"] =
      benchmark::Counter(static_cast<double>(counter.paints), benchmark::Counter::kIsRate);
}

void BM_WindowRunDefault(benchmark::State& benchState) { RunInWindow(benchState, Drawing::kDeferred); }
BENCHMARK(BM_WindowRunDefault)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_WindowRunDefaultEager(benchmark::State& benchState) { RunInWindow(benchState, Drawing::kEager); }
BENCHMARK(BM_WindowRunDefaultEager)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
}  // namespace norvo

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
