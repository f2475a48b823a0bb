// The image widget on Qt's offscreen platform; its main is window_test's.
#include "app/window/image_widget.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>
#include <QTest>
#include <memory>
#include <optional>
#include <vector>

#include "app/window/main_window.h"
#include "app/batch/pace.h"
#include "display/views.h"
#include "sim/simulate.h"
#include "tests/test_support.h"

namespace norvo {
namespace {

// The views leave most of a step's drawing for later: a widget shows the
// picture that drawing every step in full gives, whether it also painted
// between the steps, as the window's frames do, or paints only at the end.
TEST(ImageWidget, PaintsTheViewAsEveryStepDrawnInFullWouldShowIt) {
  for (const bool shown : {true, false}) {
    SCOPED_TRACE(shown ? "painted after every step" : "painted at the end only");
    testing::ScopedWorkDir dir;
    dir.Write("auv.txt", "0 0 0 0\n2\n0 5 1\n4 -4 2\n-9 -8 9 -8\n");
    dir.Write("controller.txt", "3\ng 4 4 1\nu 0 0 1\ng -4 4 1\n");
    MainWindowState state;
    Views deferred;
    Views eager;
    std::vector<std::unique_ptr<ImageWidget>> widgets;
    for (ImageControl& image : deferred.images) {
      widgets.push_back(std::make_unique<ImageWidget>(image, nullptr));
      if (shown) widgets.back()->show();
    }
    deferred.Bind();
    eager.Bind();
    const double poses[][3] = {{0, 0, 2}, {1, -1, 3}, {2, -2, 1.5}, {-3, 1, 2.5}, {-6, 2, 1}};
    for (int k = 0; k < 5; ++k) {
      state.commandList.current = k / 2;
      deferred.UpdateViews(state, poses[k][0], poses[k][1], poses[k][2]);
      eager.UpdateViewsEagerly(state, poses[k][0], poses[k][1], poses[k][2]);
      if (shown) {
        for (const auto& widget : widgets) widget->repaint();
      }
    }
    for (int i = 0; i < Views::kCount; ++i) {
      const QImage painted = widgets[i]->grab().toImage().convertToFormat(QImage::Format_RGB32);
      EXPECT_TRUE(painted == eager.images[i].Picture()) << "view " << i + 1;
    }
  }
}

// A person looking at a paused run sees what drawing every step in full
// would have shown at that step.
TEST(ImageWidget, APausedRunInTheWindowShowsEveryStepDrawnInFull) {
  testing::ScopedWorkDir dir;
  dir.CopyScenario(testing::SourceDir() / "examples/default");
  testing::ResetSensorNoise();
  TForm1 form;
  form.SetPace(Pace(400), false);
  form.show();
  form.Button1Click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return form.Position() && form.Position()->steps > 40; }, 10000));
  form.PauseOrResume();
  ASSERT_EQ(form.State(), WindowState::kPaused);
  const long long steps = form.Position()->steps;
  std::vector<QImage> shown;
  for (ImageWidget* image : {form.Image1, form.Image2, form.Image3, form.Image4}) {
    // The robot's marker is the screen's only, never the picture's.
    image->SetMarker(std::nullopt);
    shown.push_back(image->grab().toImage().convertToFormat(QImage::Format_RGB32));
  }
  form.StopRun();
  ASSERT_FALSE(form.IsRunning());

  // The same steps in a run of their own, every one drawn in full.
  testing::ScopedWorkDir eagerDir;
  eagerDir.CopyScenario(testing::SourceDir() / "examples/default");
  MainWindowState state;
  const testing::ScopedForm1 bound(state);
  Views eager;
  state.updateViews = [&](double x, double y, double d) { eager.UpdateViewsEagerly(state, x, y, d); };
  state.dt = 0.1;
  eager.Bind();
  RunLimits limits;
  limits.maxSteps = steps;
  ASSERT_EQ(Simulate(state, limits).steps, steps);
  for (int i = 0; i < Views::kCount; ++i) {
    EXPECT_TRUE(shown[i] == eager.images[i].Picture()) << "view " << i + 1 << " after step " << steps;
  }
}

}  // namespace
}  // namespace norvo
