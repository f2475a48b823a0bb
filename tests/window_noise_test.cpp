// The window's range noise as the command line sets it at start-up.
#include <gtest/gtest.h>

#include <QTest>

#include "app/batch/pace.h"
#include "app/window/main_window.h"
#include "tests/test_support.h"

namespace norvo {
namespace {

using testing::FixturesDir;
using testing::ReadFile;
using testing::ScratchDir;

// With --seed 4242 --range-noise 0.05 (what SetRangeNoise is given at
// start-up) a Start writes the independent model's log for them, and the
// readout shows both before and after.
TEST(WindowNoise, SeedAndWidthFromStartUpGiveTheirLogAndShowInTheReadout) {
  const ScratchDir dir;
  dir.CopyScenario(FixturesDir() / "golden/seeded");
  TForm1 form(dir.path());
  EXPECT_NE(form.ReadoutText().indexOf("range noise seed 1, width 1e-06\n"), -1) << form.ReadoutText().toStdString();
  form.SetRangeNoise(4242, 0.05);
  form.SetPace(Pace(), false);
  form.show();
  EXPECT_NE(form.ReadoutText().indexOf("range noise seed 4242, width 0.05\n"), -1)
      << form.ReadoutText().toStdString();
  form.Button1Click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !form.IsRunning(); }, 60000)) << "the run did not end";
  EXPECT_TRUE(ReadFile(dir / "data.txt") == ReadFile(FixturesDir() / "golden/seeded/data.txt"));
  EXPECT_NE(form.ReadoutText().indexOf("range noise seed 4242, width 0.05\n"), -1)
      << form.ReadoutText().toStdString();
}

}  // namespace
}  // namespace norvo
