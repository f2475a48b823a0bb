// The window's range noise as the command line sets it at start-up.
#include <gtest/gtest.h>

#include <QTest>

#include "app/common/pace.h"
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

// The Noise dialog's texts, read as --seed and --range-noise read them: what
// they refuse changes nothing; what they take gives the next Start the
// same log as the command line does.
TEST(WindowNoise, TextsOfTheNoiseDialogAreReadAsTheCommandLineReadsThem) {
  const ScratchDir dir;
  dir.CopyScenario(FixturesDir() / "golden/seeded");
  TForm1 form(dir.path());
  const struct {
    const char* seed;
    const char* width;
  } refused[] = {{"", "0.05"},    {"-1", "0.05"},   {"4294967296", "0.05"}, {"4.2", "0.05"}, {"x", "0.05"},
                 {"4242", ""},    {"4242", "-1"},   {"4242", "inf"},        {"4242", "nan"}, {"4242", "0,05"}};
  for (const auto& c : refused) {
    SCOPED_TRACE(std::string(c.seed) + " / " + c.width);
    QString why;
    EXPECT_FALSE(form.SetRangeNoise(QString(c.seed), QString(c.width), &why));
    EXPECT_FALSE(why.isEmpty());
    EXPECT_NE(form.ReadoutText().indexOf("range noise seed 1, width 1e-06\n"), -1) << form.ReadoutText().toStdString();
  }
  ASSERT_TRUE(form.SetRangeNoise(" 4242 ", "5e-2"));
  EXPECT_NE(form.ReadoutText().indexOf("range noise seed 4242, width 0.05\n"), -1) << form.ReadoutText().toStdString();
  form.SetPace(Pace(), false);
  form.show();
  form.Button1Click();
  QString why;
  EXPECT_FALSE(form.SetRangeNoise("7", "0", &why)) << "not during a run";
  ASSERT_TRUE(QTest::qWaitFor([&] { return !form.IsRunning(); }, 60000)) << "the run did not end";
  EXPECT_TRUE(ReadFile(dir / "data.txt") == ReadFile(FixturesDir() / "golden/seeded/data.txt"));
}

}  // namespace
}  // namespace norvo
