// The Noise dialog of the window; the reading of its texts is the
// session's (window_session_test).
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <string>
#include <vector>

#include "app/window/main_window.h"
#include "app/window/noise_dialog.h"
#include "app/window/run_panel.h"
#include "tests/test_support.h"

namespace norvo {
namespace {

using testing::FixturesDir;
using testing::ReadFile;
using testing::ScratchDir;

// Answers the Noise dialog with `seed` and `width` (keeping what it showed
// first). When OK leaves it open, keeps what it then says and shows, and
// cancels it; error boxes that follow are closed and their texts kept.
class NoiseAnswer {
 public:
  NoiseAnswer(QString seed, QString width) : seed_(std::move(seed)), width_(std::move(width)) {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      QWidget* modal = QApplication::activeModalWidget();
      if (auto* dialog = dynamic_cast<NoiseDialog*>(modal)) {
        if (answered_) {
          refusal_ = dialog->Refusal().toStdString();
          kept_ = {dialog->Seed().toStdString(), dialog->Width().toStdString()};
          dialog->reject();
          return;
        }
        shown_ = {dialog->Seed().toStdString(), dialog->Width().toStdString()};
        const QList<QLineEdit*> edits = dialog->findChildren<QLineEdit*>();
        if (edits.size() != 2) return;
        edits[0]->setText(seed_);
        edits[1]->setText(width_);
        answered_ = true;
        // What OK does; a click could come before the dialog is on screen.
        dialog->accept();
      } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        boxes_.push_back(box->text().toStdString());
        box->accept();
      }
    });
    timer_.start();
  }
  // The seed and width the dialog showed when it opened.
  const std::vector<std::string>& shown() const { return shown_; }
  // When OK was refused: why, and the texts the dialog still held.
  const std::string& refusal() const { return refusal_; }
  const std::vector<std::string>& kept() const { return kept_; }
  const std::vector<std::string>& boxes() const { return boxes_; }

 private:
  QString seed_;
  QString width_;
  QTimer timer_;
  bool answered_ = false;
  std::vector<std::string> shown_;
  std::string refusal_;
  std::vector<std::string> kept_;
  std::vector<std::string> boxes_;
};

// Opened with the noise as it stands; what it takes gives the next Start
// the independent model's log for it, and texts that --seed or
// --range-noise would refuse keep the dialog open with them, naming each
// wrong field, and change nothing.
TEST(WindowNoise, TheDialogShowsTheNoiseAndSetsTheNextStartsOrSaysWhyNot) {
  const ScratchDir dir;
  dir.CopyScenario(FixturesDir() / "golden/seeded");
  TForm1 form(dir.path());
  form.SetPace(Pace(), false);
  form.show();
  const std::string seedNeeds = "The seed is a whole number from 0 to 4294967295, not '4.2'.";
  const std::string widthNeeds = "The width is a finite number of 0 or more, not '-1'.";
  const struct {
    const char* seed;
    const char* width;
    std::string refusal;
  } refused[] = {
      {"4.2", "0.05", seedNeeds},
      {"7", "-1", widthNeeds},
      {"4.2", "-1", seedNeeds + "\n" + widthNeeds},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(std::string(r.seed) + " " + r.width);
    const NoiseAnswer answer(r.seed, r.width);
    form.panel->noise->click();
    EXPECT_EQ(answer.shown(), (std::vector<std::string>{"1", "1e-06"}));
    EXPECT_EQ(answer.refusal(), r.refusal);
    EXPECT_EQ(answer.kept(), (std::vector<std::string>{r.seed, r.width})) << "what was typed stays";
    EXPECT_TRUE(answer.boxes().empty()) << "the dialog says it, not a box";
    EXPECT_NE(form.ReadoutText().indexOf("range noise seed 1, width 1e-06\n"), -1) << form.ReadoutText().toStdString();
  }
  {
    const NoiseAnswer answer(" 4242 ", "5e-2");
    form.panel->noise->click();
    EXPECT_TRUE(answer.boxes().empty());
    EXPECT_TRUE(answer.refusal().empty());
    EXPECT_NE(form.ReadoutText().indexOf("range noise seed 4242, width 0.05\n"), -1)
        << form.ReadoutText().toStdString();
  }
  {
    const NoiseAnswer answer("7", "0");
    form.panel->noise->click();
    EXPECT_EQ(answer.shown(), (std::vector<std::string>{"4242", "0.05"}));
  }
  ASSERT_TRUE(form.SetRangeNoise("4242", "0.05"));
  form.Button1Click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !form.IsRunning(); }, 60000)) << "the run did not end";
  EXPECT_TRUE(ReadFile(dir / "data.txt") == ReadFile(FixturesDir() / "golden/seeded/data.txt"));
}

}  // namespace
}  // namespace norvo
