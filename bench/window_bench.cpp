// Speed of a run in the window, on Qt's offscreen platform: one click on
// Start over examples/default, as fast as possible, with the four views
// shown and repainted as the window paces its frames, the views drawn as a
// step leaves them (deferred) and in full (eager), with the plots shown and
// hidden; beside it, the same scenario run as --batch runs it with views,
// timed alike, to read the window's share of the batch rate. And the
// timeline: the views of a step of a long run drawn again from its
// checkpoints.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "app/batch/start.h"
#include "app/window/image_widget.h"
#include "app/window/main_window.h"
#include "app/window/run_history.h"
#include "app/window/run_plot.h"
#include "bench/bench_dir.h"
#include "sim/noise_generator.h"
#include "sim/scenario/scenario.h"
#include "sim/simulation_run.h"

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
enum class Plots { kShown, kHidden };

// The scenario of a run in the window: examples/default, or a random world
// of `objects` obstacles with 500 steps of turning; kFarRobot for 60,000
// steps of examples/default's robot driving straight out of its world, 1,177
// units away at the end.
constexpr int kFarRobot = -1;
void WriteScenario(const BenchDir& dir, int objects) {
  if (objects == kFarRobot) {
    dir.CopyDefault();
    std::ofstream(dir.path() / "controller.txt") << "1\nu 0.1 0.1 6000\n";
    return;
  }
  if (objects == 0) {
    dir.CopyDefault();
    return;
  }
  dir.WriteRandomWorld(objects);
  std::ofstream(dir.path() / "controller.txt") << "1\nu 0.3 0.31 50\n";
}

void RunInWindow(benchmark::State& benchState, Drawing drawing, Plots plots = Plots::kShown, int objects = 0) {
  const BenchDir dir("norvo-bench-window");
  WriteScenario(dir, objects);
  long long steps = 0;
  long long runPaints = 0;
  std::size_t checkpoints = 0;
  long long spacing = 0;
  PaintCounter counter;
  for (auto _ : benchState) {
    benchState.PauseTiming();
    // A new window: the noise of a new process, as every iteration's. It is
    // made and closed outside the time of the run.
    std::optional<TForm1> window;
    TForm1& form = window.emplace(dir.path());
    form.SetPace(Pace(), false);
    form.DrawEveryStepInFull(drawing == Drawing::kEager);
    form.plot->setVisible(plots == Plots::kShown);
    for (ImageWidget* image : {form.Image1, form.Image2, form.Image3, form.Image4}) image->installEventFilter(&counter);
    // Start is clicked on a window already on screen: its first paint,
    // which comes with the platform's expose, is not the run's.
    const long long shown = counter.paints;
    form.show();
    while (counter.paints < shown + 4) QApplication::processEvents();
    const long long before = counter.paints;
    benchState.ResumeTiming();
    form.Button1Click();
    while (form.IsRunning()) QApplication::processEvents();
    benchState.PauseTiming();
    runPaints += counter.paints - before;
    checkpoints = form.History().Checkpoints();
    spacing = form.History().Spacing();
    steps += StepsInLog(dir.path());
    window.reset();
    benchState.ResumeTiming();
  }
  benchState.counters["steps/s"] = benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate);
  benchState.counters["paints/s"] = benchmark::Counter(static_cast<double>(runPaints), benchmark::Counter::kIsRate);
  // The timeline's checkpoints kept by the last run, and their spacing.
  benchState.counters["checkpoints"] = static_cast<double>(checkpoints);
  benchState.counters["spacing"] = static_cast<double>(spacing);
}

// The same scenario as --batch runs it with views, timed as the window's
// run is (real time, from reading the scenario to the bitmaps saved; the
// views and the run are freed outside it, as the window is closed).
void RunAsBatch(benchmark::State& benchState, int objects = 0) {
  const BenchDir dir("norvo-bench-window-batch");
  WriteScenario(dir, objects);
  long long steps = 0;
  for (auto _ : benchState) {
    ScenarioLoad load = LoadScenario(dir.path());
    if (!load.scenario) {
      benchState.SkipWithError(load.error->message.c_str());
      return;
    }
    std::optional<SimulationRun> run;
    run.emplace(std::move(load.scenario->world), std::move(load.scenario->commands), NoiseGenerator{}, dir.path());
    std::optional<Views> views;
    views.emplace();
    steps += Start(*run, &*views, dir.path(), RunLimits{}).run.steps;
    benchState.PauseTiming();
    views.reset();
    run.reset();
    benchState.ResumeTiming();
  }
  benchState.counters["steps/s"] = benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate);
}

void BM_BatchRunDefault(benchmark::State& benchState) { RunAsBatch(benchState); }
BENCHMARK(BM_BatchRunDefault)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_BatchRunFarRobot(benchmark::State& benchState) { RunAsBatch(benchState, kFarRobot); }
BENCHMARK(BM_BatchRunFarRobot)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_WindowRunDefault(benchmark::State& benchState) { RunInWindow(benchState, Drawing::kDeferred); }
BENCHMARK(BM_WindowRunDefault)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_WindowRunDefaultEager(benchmark::State& benchState) { RunInWindow(benchState, Drawing::kEager); }
BENCHMARK(BM_WindowRunDefaultEager)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The robot's range disc grows far past the views.
void BM_WindowRunFarRobot(benchmark::State& benchState) {
  RunInWindow(benchState, Drawing::kDeferred, Plots::kShown, kFarRobot);
}
BENCHMARK(BM_WindowRunFarRobot)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// A run of 500 steps among 200,000 obstacles.
void BM_WindowRunLargeWorld(benchmark::State& benchState) {
  RunInWindow(benchState, Drawing::kDeferred, Plots::kShown, static_cast<int>(benchState.range(0)));
}
BENCHMARK(BM_WindowRunLargeWorld)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// Opening the window on a world of 200,000 obstacles until its four views
// have painted once; and, once open, a repaint of the four views.
void BM_WindowOpenLargeWorld(benchmark::State& benchState) {
  const BenchDir dir("norvo-bench-window-open");
  WriteScenario(dir, static_cast<int>(benchState.range(0)));
  for (auto _ : benchState) {
    PaintCounter counter;
    TForm1 form(dir.path());
    for (ImageWidget* image : {form.Image1, form.Image2, form.Image3, form.Image4}) image->installEventFilter(&counter);
    form.show();
    while (counter.paints < 4) QApplication::processEvents();
  }
}
BENCHMARK(BM_WindowOpenLargeWorld)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_WindowRepaintLargeWorld(benchmark::State& benchState) {
  const BenchDir dir("norvo-bench-window-repaint");
  WriteScenario(dir, static_cast<int>(benchState.range(0)));
  PaintCounter counter;
  TForm1 form(dir.path());
  for (ImageWidget* image : {form.Image1, form.Image2, form.Image3, form.Image4}) image->installEventFilter(&counter);
  form.show();
  form.Button1Click();
  while (form.IsRunning()) QApplication::processEvents();
  for (auto _ : benchState) {
    const long long before = counter.paints;
    for (ImageWidget* image : {form.Image1, form.Image2, form.Image3, form.Image4}) image->repaint();
    if (counter.paints - before < 4) benchState.SkipWithError("the views did not paint");
  }
}
BENCHMARK(BM_WindowRepaintLargeWorld)->Arg(200000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WindowRunDefaultNoPlots(benchmark::State& benchState) {
  RunInWindow(benchState, Drawing::kDeferred, Plots::kHidden);
}
BENCHMARK(BM_WindowRunDefaultNoPlots)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// A million steps of a run that never ends, in the window as fast as
// possible: what keeping the timeline costs a long run.
void BM_WindowRunMillionSteps(benchmark::State& benchState) {
  const BenchDir dir("norvo-bench-window-long");
  dir.CopyDefault();
  std::ofstream(dir.path() / "controller.txt") << "1\ng 5 5 0\n";
  long long steps = 0;
  for (auto _ : benchState) {
    benchState.PauseTiming();
    TForm1 form(dir.path());
    form.SetPace(Pace(), false);
    form.show();
    QApplication::processEvents();
    benchState.ResumeTiming();
    form.Button1Click();
    while (form.RunSteps() < 1000000) QApplication::processEvents();
    form.PauseOrResume();
    benchState.PauseTiming();
    steps += form.RunSteps();
    form.StopRun();
    benchState.ResumeTiming();
  }
  benchState.counters["steps/s"] = benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WindowRunMillionSteps)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// The process's resident memory, in bytes; 0 where it cannot be read.
long long ResidentBytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmRSS:")) return std::stoll(line.substr(6)) * 1024;
  }
  return 0;
}

// The window's timeline over a run of a robot circling a target it never
// reaches among examples/default's obstacles, paused after `steps` steps
// as fast as possible: a Left from the end, a step in the middle, ten quick
// Lefts merged into one drawing, and the window's memory and what the
// checkpoints take. The scenario: examples/default's world, or a random one
// of `objects` obstacles, under `commands` (controller.txt's text).
void Timeline(benchmark::State& benchState, const std::function<void(TForm1&, long long)>& move,
              const char* commands = "1\ng 5 5 0\n", int objects = 0) {
  const long long steps = benchState.range(0);
  const BenchDir dir("norvo-bench-timeline");
  if (objects == 0) {
    dir.CopyDefault();
  } else {
    dir.WriteRandomWorld(objects);
  }
  std::ofstream(dir.path() / "controller.txt") << commands;
  TForm1 form(dir.path());
  form.SetPace(Pace(), false);
  form.show();
  form.Button1Click();
  while (form.RunSteps() < steps) QApplication::processEvents();
  form.PauseOrResume();
  const long long made = form.RunSteps();
  for (auto _ : benchState) {
    benchState.PauseTiming();
    form.ShowStep(made);
    benchState.ResumeTiming();
    move(form, made);
    while (form.TimelineDrawing()) QApplication::processEvents();
  }
  benchState.counters["steps"] = static_cast<double>(made);
  benchState.counters["MB"] = static_cast<double>(ResidentBytes()) / 1e6;
  benchState.counters["checkpoint MB"] = static_cast<double>(form.History().CheckpointBytes()) / 1e6;
  benchState.counters["spacing"] = static_cast<double>(form.History().Spacing());
  form.StopRun();
}

void BM_TimelineLeftFromTheEnd(benchmark::State& benchState) {
  Timeline(benchState, [](TForm1& form, long long made) { form.RequestStep(made - 1); });
}
BENCHMARK(BM_TimelineLeftFromTheEnd)->Arg(50000)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond)
    ->Iterations(10)->UseRealTime();

void BM_TimelineMiddle(benchmark::State& benchState) {
  Timeline(benchState, [](TForm1& form, long long made) { form.RequestStep(made / 2 + 12345); });
}
BENCHMARK(BM_TimelineMiddle)->Arg(50000)->Arg(10000000)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

void BM_TimelineTenQuickLefts(benchmark::State& benchState) {
  Timeline(benchState, [](TForm1& form, long long made) {
    for (int i = 1; i <= 10; ++i) {
      form.RequestStep(made - i);
      QApplication::processEvents();
    }
  });
}
BENCHMARK(BM_TimelineTenQuickLefts)->Arg(10000000)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// A robot that leaves the world: its range discs grow past the views.
void BM_TimelineLeftFarRobot(benchmark::State& benchState) {
  Timeline(benchState, [](TForm1& form, long long made) { form.RequestStep(made - 1); }, "1\nu 0.1 0.1 100000\n");
}
BENCHMARK(BM_TimelineLeftFarRobot)->Arg(93604)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_TimelineLeftLargeWorld(benchmark::State& benchState) {
  Timeline(benchState, [](TForm1& form, long long made) { form.RequestStep(made - 1); }, "1\nu 0.3 0.31 50000\n",
           200000);
}
BENCHMARK(BM_TimelineLeftLargeWorld)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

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
