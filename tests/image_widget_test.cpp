// The image widget on Qt's offscreen platform; its main is window_test's.
#include "app/window/image_widget.h"

#include <gtest/gtest.h>

#include <QEvent>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "app/common/pace.h"
#include "app/window/main_window.h"
#include "display/views.h"
#include "sim/noise_generator.h"
#include "sim/scenario/auv_file.h"
#include "sim/scenario/controller_file.h"
#include "sim/scenario/scenario.h"
#include "sim/simulation_run.h"
#include "tests/test_support.h"

namespace norvo {
namespace {

using testing::StepAt;

const char kWorld[] = "0 0 0 0\n2\n0 5 1\n4 -4 2\n-9 -8 9 -8\n";
const char kCommands[] = "3\ng 4 4 1\nu 0 0 1\ng -4 4 1\n";

const StepSample kSteps[] = {StepAt(0, 0, 0, 2), StepAt(0, 1, -1, 3), StepAt(1, 2, -2, 1.5), StepAt(1, -3, 1, 2.5),
                             StepAt(2, -6, 2, 1)};

QImage Painted(QWidget& widget) { return widget.grab().toImage().convertToFormat(QImage::Format_RGB32); }

// What the screen holds of a window that is a widget of its own.
QImage OnScreen(QWidget& widget) {
  return widget.screen()->grabWindow(widget.winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

// Which of the widgets it watches have painted since it was last cleared.
class PaintWatch : public QObject {
 public:
  void Watch(QWidget& widget) { widget.installEventFilter(this); }
  std::set<const QObject*> painted;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) painted.insert(watched);
    return false;
  }
};

// A paint shows the picture as it stands and draws nothing into it: what
// the steps left for later is not on screen until someone brings the
// views up to date.
TEST(ImageWidget, PaintsExactlyThePictureOfItsImage) {
  testing::ScratchDir dir;
  dir.Write("auv.txt", kWorld);
  dir.Write("controller.txt", kCommands);
  const auv world = ReadAuvFile(dir / "auv.txt");
  const controller commands = ReadControllerFile(dir / "controller.txt");
  Views deferred;
  Views eager;
  deferred.Bind();
  eager.Bind();
  for (const StepSample& step : {kSteps[0], kSteps[1]}) {
    deferred.UpdateViews(world, commands, step);
    eager.UpdateViewsEagerly(world, commands, step);
  }
  // Views 1 and 4 hold the discs and dots drawn at once, not yet the world.
  for (const int i : {0, 3}) {
    SCOPED_TRACE("view " + std::to_string(i + 1));
    ImageWidget widget(deferred.images[i], nullptr);
    ASSERT_TRUE(deferred.images[i].HasGraphic());
    const QImage before = deferred.images[i].Picture();
    EXPECT_TRUE(Painted(widget) == before);
    EXPECT_TRUE(deferred.images[i].Picture() == before) << "the paint drew into the picture";
    EXPECT_FALSE(Painted(widget) == eager.images[i].Picture());
    deferred.BringUpToDate(i);
    EXPECT_TRUE(Painted(widget) == eager.images[i].Picture());
  }
}

// What the window does before it asks for a repaint (the views brought up
// to date, then update()) puts on screen the picture that drawing every
// step in full gives, whether the widgets were shown and refreshed after
// every step, as the window's frames are, or shown only at the end.
TEST(ImageWidget, ARefreshPutsEveryStepOnScreenAsDrawnInFull) {
  for (const bool everyStep : {true, false}) {
    SCOPED_TRACE(everyStep ? "refreshed after every step" : "shown and refreshed at the end only");
    testing::ScratchDir dir;
    dir.Write("auv.txt", kWorld);
    dir.Write("controller.txt", kCommands);
    const auv world = ReadAuvFile(dir / "auv.txt");
    const controller commands = ReadControllerFile(dir / "controller.txt");
    Views deferred;
    Views eager;
    PaintWatch paints;
    std::vector<std::unique_ptr<ImageWidget>> widgets;
    for (ImageControl& image : deferred.images) {
      widgets.push_back(std::make_unique<ImageWidget>(image, nullptr));
      // Side by side: in a real X server windows on top of each other hide
      // what the screen holds of those below.
      widgets.back()->move(static_cast<int>(widgets.size() - 1) * (Views::kSize + 20), 0);
      paints.Watch(*widgets.back());
    }
    const auto show = [&] {
      for (const auto& widget : widgets) {
        widget->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(widget.get()));
      }
    };
    // The window's Refresh; the screen is read once every widget has
    // painted, which it does at the pace of the screen.
    const auto refresh = [&] {
      deferred.BringUpToDate();
      paints.painted.clear();
      for (const auto& widget : widgets) widget->update();
      ASSERT_TRUE(QTest::qWaitFor([&] { return paints.painted.size() == widgets.size(); }, 5000));
    };
    const auto expectOnScreen = [&](const char* when) {
      for (int i = 0; i < Views::kCount; ++i) {
        EXPECT_TRUE(OnScreen(*widgets[i]) == eager.images[i].Picture()) << "view " << i + 1 << " " << when;
      }
    };
    if (everyStep) show();
    deferred.Bind();
    eager.Bind();
    for (const StepSample& step : kSteps) {
      deferred.UpdateViews(world, commands, step);
      eager.UpdateViewsEagerly(world, commands, step);
      if (everyStep) {
        refresh();
        expectOnScreen("after a step");
      }
    }
    if (!everyStep) show();
    refresh();
    expectOnScreen("at the end");
  }
}

// A person looking at a paused run sees what drawing every step in full
// would have shown at that step.
TEST(ImageWidget, APausedRunInTheWindowShowsEveryStepDrawnInFull) {
  testing::ScratchDir dir;
  dir.CopyScenario(testing::SourceDir() / "examples/default");
  TForm1 form(dir.path());
  form.SetPace(Pace(400), false);
  form.show();
  form.Button1Click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return form.Position() && form.Position()->steps > 40; }, 10000));
  form.PauseOrResume();
  ASSERT_EQ(form.State(), WindowState::kPaused);
  const long long steps = form.Position()->steps;
  std::vector<QImage> shown;
  // The robot's marker and view 2's target ring are the screen's only,
  // never the picture's: M hides them.
  form.SetMarkerVisible(false);
  for (ImageWidget* image : {form.Image1, form.Image2, form.Image3, form.Image4}) {
    EXPECT_FALSE(image->marker().has_value());
    EXPECT_FALSE(image->target().has_value());
    shown.push_back(Painted(*image));
  }
  form.StopRun();
  ASSERT_FALSE(form.IsRunning());

  // The same steps in a run of their own from the program-start noise, as
  // the window's first Start, every one drawn in full.
  testing::ScratchDir eagerDir;
  ScenarioLoad load = LoadScenario(testing::SourceDir() / "examples/default");
  ASSERT_TRUE(load.scenario) << load.error->message;
  SimulationRun run(load.scenario->world, load.scenario->commands, NoiseGenerator{}, eagerDir.path());
  Views eager;
  eager.Bind();
  while (!run.CommandsDone() && run.steps() < steps) {
    const StepSample step = run.Step();
    eager.UpdateViewsEagerly(run.robot(), run.commands(), step);
  }
  ASSERT_EQ(run.steps(), steps);
  for (int i = 0; i < Views::kCount; ++i) {
    EXPECT_TRUE(shown[i] == eager.images[i].Picture()) << "view " << i + 1 << " after step " << steps;
  }
}

}  // namespace
}  // namespace norvo
