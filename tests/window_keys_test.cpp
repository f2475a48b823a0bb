// The window's keys and clicks: none loses a run's result, and the
// keyboard reaches every command.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QMenu>
#include <QTimer>
#include <filesystem>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <algorithm>
#include <string>
#include <vector>

#include "app/window/main_window.h"
#include "app/window/run_panel.h"
#include "app/window/run_plot.h"
#include "app/window/timeline.h"
#include "tests/test_support.h"
#include "tests/window_test_support.h"

namespace norvo {
namespace {

using testing::ClickAt;
using testing::ReadFile;
using testing::ScopedSettings;
using testing::ScratchDir;
using testing::ShowActive;
using testing::Surface;
using testing::WriteEndlessRun;

// The controls that the keyboard reaches, in the window's layout.
std::vector<QWidget*> Focusable(TForm1& form) {
  std::vector<QWidget*> focusable;
  for (QWidget* widget : form.findChildren<QWidget*>()) {
    if ((widget->focusPolicy() & Qt::TabFocus) && widget->isVisibleTo(&form) && widget->isEnabled()) {
      focusable.push_back(widget);
    }
  }
  return focusable;
}

// A paused run of a few steps.
void StartPaused(TForm1& form) {
  form.Button1Click();
  form.PauseOrResume();
  for (int i = 0; i < 5; ++i) form.StepPaused();
  ASSERT_EQ(form.State(), WindowState::kPaused);
}

// A window on the endless run, shown and active, the settings cleared.
class WindowKeys : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(ShowActive(form)); }

  const ScopedSettings settings;
  const ScratchDir dir;
  TForm1 form{(WriteEndlessRun(dir), dir.path())};
};

TEST_F(WindowKeys, NoClickOnAControlAndNoSpaceAfterTheRunLosesIt) {
  StartPaused(form);
  // Clicks on controls that let the click pass on to the layout: none is
  // one on the background, during the run or after it.
  const auto clickControls = [&] {
    for (QWidget* control : {static_cast<QWidget*>(form.plot), static_cast<QWidget*>(form.timeline->label),
                             static_cast<QWidget*>(form.panel->readout)}) {
      QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(control->width() / 2, control->height() - 3));
    }
  };
  clickControls();
  form.StopRun();
  QCoreApplication::sendPostedEvents();
  ASSERT_EQ(form.State(), WindowState::kStopped);
  EXPECT_EQ(QApplication::focusWidget(), form.timeline->slider) << "the focus goes to the timeline";
  clickControls();
  EXPECT_EQ(form.State(), WindowState::kStopped) << "a click on a control is no background click";
  EXPECT_FALSE(form.Button1->isVisible());

  const std::string log = ReadFile(dir / "data.txt");
  const long long steps = form.RunSteps();
  std::vector<QWidget*> focusable = Focusable(form);
  ASSERT_FALSE(focusable.empty());
  for (QWidget* widget : focusable) {
    if (widget == form.Memo1) continue;
    const auto* button = qobject_cast<QAbstractButton*>(widget);
    SCOPED_TRACE(QString("%1 %2").arg(widget->metaObject()->className(), button ? button->text() : QString()).toStdString());
    widget->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), widget);
    QTest::keyClick(widget, Qt::Key_Space);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(form.State(), WindowState::kStopped) << "Space does nothing when no run goes";
    EXPECT_EQ(form.RunSteps(), steps);
  }
  for (QCheckBox* box : form.plot->findChildren<QCheckBox*>()) EXPECT_TRUE(box->isChecked()) << "Space toggled it";
  EXPECT_EQ(ReadFile(dir / "data.txt"), log);
  // A click on the background shows Start, which Return presses.
  ClickAt(Surface(form), QPoint(440, 300));
  ASSERT_EQ(form.State(), WindowState::kReady);
  form.Button1->setFocus();
  QTest::keyClick(form.Button1, Qt::Key_Space);
  EXPECT_EQ(form.State(), WindowState::kReady);
  QTest::keyClick(form.Button1, Qt::Key_Return);
  EXPECT_TRUE(QTest::qWaitFor([&] { return form.IsRunning(); }, 2000)) << "Return presses Start";
  form.StopRun();
}

TEST_F(WindowKeys, ThePlotsCheckBoxesAreInTheTabOrderAndReturnTogglesThem) {
  const QList<QCheckBox*> boxes = form.plot->findChildren<QCheckBox*>();
  ASSERT_FALSE(boxes.isEmpty());
  const std::vector<QWidget*> focusable = Focusable(form);
  // Tab from Start visits every control once before it comes back.
  std::vector<QWidget*> visited;
  form.Button1->setFocus();
  for (std::size_t i = 0; i < focusable.size() + 2 && visited.size() < focusable.size(); ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QWidget* now = QApplication::focusWidget();
    if (now == form.Button1) break;
    visited.push_back(now);
  }
  for (QWidget* widget : focusable) {
    if (widget == form.Button1) continue;
    EXPECT_NE(std::find(visited.begin(), visited.end(), widget), visited.end()) << widget->metaObject()->className();
  }
  for (QCheckBox* box : boxes) {
    EXPECT_NE(std::find(visited.begin(), visited.end(), box), visited.end()) << box->text().toStdString();
  }
  boxes.front()->setFocus();
  QTest::keyClick(boxes.front(), Qt::Key_Return);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !boxes.front()->isChecked(); }, 2000)) << "Return toggles a check box";
}

TEST_F(WindowKeys, DuringARunMemo1HoldsItsTextAndTheCommandsActAtOnce) {
  StartPaused(form);
  const long long steps = form.RunSteps();
  const Pace pace = form.CurrentPace();
  form.Memo1->setFocus();
  // Keys that are commands elsewhere are text here: held for after the run.
  QTest::keyClicks(form.Memo1, "a b.[m");
  for (const Qt::Key key : {Qt::Key_Right, Qt::Key_Left, Qt::Key_Home}) QTest::keyClick(form.Memo1, key);
  EXPECT_EQ(form.Memo1->toPlainText(), "Memo1");
  EXPECT_EQ(form.State(), WindowState::kPaused);
  EXPECT_EQ(form.RunSteps(), steps);
  EXPECT_EQ(form.ShownStep(), steps);
  EXPECT_EQ(form.CurrentPace(), pace);
  EXPECT_TRUE(form.MarkerVisible());
  // A command's key acts now and is not replayed: Reload does not apply
  // during a run, and after it would wipe the run.
  QTest::keyClick(form.Memo1, Qt::Key_R, Qt::ControlModifier);
  QTest::keyClick(form.Memo1, Qt::Key_F5);
  QTest::keyClick(form.Memo1, Qt::Key_Tab);
  EXPECT_NE(QApplication::focusWidget(), form.Memo1) << "Tab leaves Memo1 at once";
  form.Memo1->setFocus();
  QTest::keyClick(form.Memo1, Qt::Key_Escape);
  EXPECT_EQ(form.State(), WindowState::kStopped) << "Escape stops at once";
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
  EXPECT_TRUE(form.Memo1->toPlainText().contains("a b.[m")) << form.Memo1->toPlainText().toStdString();
  EXPECT_EQ(form.RunSteps(), steps) << "nothing replayed reloaded the run";
  EXPECT_FALSE(form.History().Empty());
  // With no run, a command's key that is no text acts from Memo1 too.
  form.Memo1->setFocus();
  QTest::keyClick(form.Memo1, Qt::Key_F5);
  EXPECT_TRUE(form.History().Empty()) << "F5 reloads from Memo1";
}

// Closes whatever modal widget or popup menu comes up next, keeping the
// texts of the menu's actions.
class CloseWhatOpens {
 public:
  CloseWhatOpens() {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
        for (const QAction* action : menu->actions()) menuTexts_.push_back(action->text().toStdString());
        menu->close();
      } else if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
        ++closed_;
        dialog->reject();
      }
    });
    timer_.start();
  }
  const std::vector<std::string>& menuTexts() const { return menuTexts_; }
  int closed() const { return closed_; }

 private:
  QTimer timer_;
  std::vector<std::string> menuTexts_;
  int closed_ = 0;
};

TEST_F(WindowKeys, TheMenuKeysOpenTheMenuAndTheFocusComesBackAfterFDialogsAndBoxes) {
  const struct {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
  } menuKeys[] = {{Qt::Key_Menu, Qt::NoModifier}, {Qt::Key_F10, Qt::ShiftModifier}};
  for (const auto& m : menuKeys) {
    SCOPED_TRACE(m.key);
    form.panel->open->setFocus();
    const CloseWhatOpens closer;
    QTest::keyClick(form.panel->open, m.key, m.modifiers);
    EXPECT_NE(std::find(closer.menuTexts().begin(), closer.menuTexts().end(), "Fit the views to the window"),
              closer.menuTexts().end());
    EXPECT_EQ(QApplication::focusWidget(), form.panel->open);
  }
  // F moves the controls into Fit's layout and back, the focus with them.
  form.panel->open->setFocus();
  QTest::keyClick(form.panel->open, Qt::Key_F);
  ASSERT_TRUE(form.Fit());
  EXPECT_EQ(QApplication::focusWidget(), form.panel->open);
  QTest::keyClick(form.panel->open, Qt::Key_F);
  ASSERT_FALSE(form.Fit());
  EXPECT_EQ(QApplication::focusWidget(), form.panel->open);
  // The Noise dialog cancelled, and an error box: Reload of a folder whose
  // controller.txt has gone.
  {
    const CloseWhatOpens closer;
    form.panel->noise->setFocus();
    QTest::keyClick(form.panel->noise, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return closer.closed() == 1; }, 5000));
    // The control the window gives the focus to once it is active again.
    EXPECT_EQ(form.focusWidget(), form.panel->noise);
    ASSERT_TRUE(ShowActive(form));
    EXPECT_EQ(QApplication::focusWidget(), form.panel->noise);
    std::filesystem::remove(dir / "controller.txt");
    form.panel->open->setFocus();
    QTest::keyClick(form.panel->open, Qt::Key_F5);
    EXPECT_EQ(closer.closed(), 2) << "the error box";
    EXPECT_EQ(form.focusWidget(), form.panel->open);
    ASSERT_TRUE(ShowActive(form));
    EXPECT_EQ(QApplication::focusWidget(), form.panel->open);
  }
}

}  // namespace
}  // namespace norvo
