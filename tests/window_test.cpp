// The main window on Qt's offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>

#include "app/window/image_widget.h"
#include "app/window/main_window.h"
#include "app/window/run_panel.h"
#include "app/window/window_app.h"
#include "sim/file_error.h"
#include "tests/program_runner.h"
#include "tests/test_support.h"

namespace norvo {
namespace {

using testing::FixturesDir;
using testing::ReadFile;
using testing::ScopedWorkDir;

const char* const kBitmaps[] = {"Im1.bmp", "Im2.bmp", "Im3.bmp", "Im4.bmp"};

// Closes every error box that opens while it lives and keeps what it said.
class ErrorBoxes {
 public:
  ErrorBoxes() {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        captions_.push_back(box->windowTitle().toStdString());
        texts_.push_back(box->text().toStdString());
        box->accept();
      }
    });
    timer_.start();
  }
  const std::vector<std::string>& texts() const { return texts_; }
  const std::vector<std::string>& captions() const { return captions_; }

 private:
  QTimer timer_;
  std::vector<std::string> captions_;
  std::vector<std::string> texts_;
};

// Clears the remembered settings (the pace) before and after, so that
// tests that remember a pace leave nothing for the others.
class ScopedSettings {
 public:
  ScopedSettings() { QSettings().clear(); }
  ~ScopedSettings() { QSettings().clear(); }
  ScopedSettings(const ScopedSettings&) = delete;
  ScopedSettings& operator=(const ScopedSettings&) = delete;
};

// Calls `action` once, `ms` milliseconds from now, from the event loop; a
// run turns the loop often enough for it to fire in the middle of the run.
void After(int ms, std::function<void()> action) { QTimer::singleShot(ms, std::move(action)); }

// A click at `position` of `widget`, delivered to the deepest child there,
// as the window system would.
void ClickAt(QWidget* widget, QPoint position) {
  QWidget* target = widget->childAt(position);
  if (target == nullptr) target = widget;
  QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(widget, position));
}

// The program's own lines of what went to standard error while `action`
// ran; the platform plugin may add lines of its own.
std::string OwnErrorLines(const std::function<void()>& action) {
  ::testing::internal::CaptureStderr();
  action();
  std::istringstream captured(::testing::internal::GetCapturedStderr());
  std::string lines;
  for (std::string line; std::getline(captured, line);) {
    if (line.starts_with("norvo-simu: ")) lines += line + "\n";
  }
  return lines;
}

// Turns the event loop until the form's run has ended, as a person waits.
void WaitForTheRun(TForm1& form) {
  ASSERT_TRUE(QTest::qWaitFor([&] { return !form.IsRunning(); }, 60000)) << "the run did not end";
}

// The widget that holds the layout: its own area is the window's
// background. Positions on it are the layout's, however it is scrolled.
QWidget* Surface(TForm1& form) { return form.Button1->parentWidget(); }

// The bitmaps in the current folder are those that a batch run of its
// input files, in a folder of its own and a process of its own, writes.
void ExpectTheBitmapsOfABatchRun(const ScopedWorkDir& dir) {
  const std::filesystem::path batchDir = dir.path() / "batch";
  std::filesystem::create_directory(batchDir);
  for (const char* name : {"auv.txt", "controller.txt"}) std::filesystem::copy_file(name, batchDir / name);
  ASSERT_EQ(testing::RunSimulator({"--batch", batchDir.string()}).status, 0);
  for (const char* name : kBitmaps) EXPECT_EQ(ReadFile(name), ReadFile(batchDir / name)) << name;
}

// A point of the window's own background, between the first two views.
const QPoint kBackground(440, 300);

TEST(Window, StartsWithTheLayoutAndBothFilesRead) {
  ScopedWorkDir dir;
  dir.CopyScenario(testing::SourceDir() / "examples/default");
  TForm1 form;
  EXPECT_EQ(form.windowTitle(), "Form1");
  EXPECT_EQ(QApplication::applicationDisplayName(), "Norvo SLAM : simu");
  EXPECT_EQ(Form1, nullptr) << "bound only for the duration of a run";
  EXPECT_EQ(form.state().dt, 0.0);
  EXPECT_EQ(form.state().commandList.count, 7);
  EXPECT_EQ(form.state().robot.nbCircles, 4);
  EXPECT_EQ(form.Button1->geometry(), QRect(416, 16, 57, 25));
  EXPECT_EQ(form.Button1->text(), "Start");
  EXPECT_EQ(form.Image1->geometry(), QRect(24, 16, 353, 353));
  EXPECT_EQ(form.Image2->geometry(), QRect(504, 16, 353, 353));
  EXPECT_EQ(form.Image3->geometry(), QRect(880, 16, 353, 353));
  EXPECT_EQ(form.Image4->geometry(), QRect(24, 376, 353, 353));
  EXPECT_EQ(form.Memo1->geometry(), QRect(512, 400, 185, 89));
  EXPECT_EQ(form.Memo1->toPlainText(), "Memo1");
  for (const auto& image : form.views().images) EXPECT_FALSE(image.HasGraphic());
}

TEST(Window, StartRunsHidesTheButtonAndSavesWhatTheBatchRunSaves) {
  ScopedWorkDir dir;
  dir.CopyScenario(FixturesDir() / "golden/basic");
  // The noise of a new process, as the batch run below has.
  testing::ResetSensorNoise();
  TForm1 form;
  form.show();
  ClickAt(form.Button1, QPoint(5, 5));
  EXPECT_FALSE(form.Button1->isVisible());
  WaitForTheRun(form);
  EXPECT_FALSE(form.Button1->isVisible());
  EXPECT_EQ(form.State(), WindowState::kDone);
  EXPECT_EQ(form.state().dt, 0.1);
  EXPECT_EQ(ReadFile("data.txt"), ReadFile(FixturesDir() / "golden/basic/data.txt"));

  ExpectTheBitmapsOfABatchRun(dir);
  for (const char* name : kBitmaps) EXPECT_EQ(QImage(name).size(), QSize(353, 353)) << name;
}

TEST(Window, OnlyABackgroundClickShowsStartAgain) {
  ScopedWorkDir dir;
  dir.CopyScenario(FixturesDir() / "fixtures/one_of_each");
  TForm1 form;
  form.show();
  form.Button1Click();
  WaitForTheRun(form);
  ASSERT_FALSE(form.Button1->isVisible());
  ClickAt(form.Image1, QPoint(100, 100));
  ClickAt(form.Image4, QPoint(10, 10));
  ClickAt(form.Memo1, QPoint(20, 20));
  EXPECT_FALSE(form.Button1->isVisible());
  ClickAt(Surface(form), kBackground);
  EXPECT_TRUE(form.Button1->isVisible());
  ClickAt(Surface(form), kBackground);
  EXPECT_TRUE(form.Button1->isVisible());
}

TEST(Window, SecondStartWritesTheHeaderOnlyAndSavesTheUnchangedViewsAgain) {
  ScopedWorkDir dir;
  dir.CopyScenario(FixturesDir() / "fixtures/one_of_each");
  TForm1 form;
  form.show();
  form.Button1Click();
  WaitForTheRun(form);
  std::vector<QImage> first;
  for (const auto& image : form.views().images) first.push_back(image.Picture());
  // controller.txt is not read again, and auv.txt is.
  dir.Write("controller.txt", "1\ng 5 5 0\n");
  dir.Write("auv.txt", "1 1 0 0\n0\n");
  for (const char* name : kBitmaps) std::filesystem::remove(name);
  form.state().dt = 0;
  form.views().frames[0] = repere();
  ClickAt(Surface(form), kBackground);
  ClickAt(form.Button1, QPoint(5, 5));
  WaitForTheRun(form);
  EXPECT_EQ(ReadFile("data.txt"),
            "% number of circles\r\n0\r\n% number of wall\r\n0\r\n"
            "%  k   x   y    theta     v     u1     u2    d   \r\n");
  EXPECT_EQ(form.state().dt, 0.1);
  EXPECT_EQ(form.views().frames[0].image, &form.views().images[0]);
  EXPECT_EQ(form.views().frames[0].xRange.inf, -10);
  EXPECT_EQ(form.state().robot.x, 1);
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(form.views().images[i].Picture() == first[i]) << "view " << i + 1 << " changed";
    EXPECT_TRUE(std::filesystem::exists(kBitmaps[i]));
  }
}

TEST(Window, RunWithoutStepsWritesNoBitmapAndKeepsOlderOnes) {
  ScopedWorkDir dir;
  dir.Write("auv.txt", "0 0 0 0\n0\n-9 -9 9 -9\n");
  dir.Write("controller.txt", "0\n");
  dir.Write("Im2.bmp", "older");
  TForm1 form;
  form.Button1Click();
  WaitForTheRun(form);
  EXPECT_EQ(ReadFile("Im2.bmp"), "older");
  for (const char* name : {"Im1.bmp", "Im3.bmp", "Im4.bmp"}) EXPECT_FALSE(std::filesystem::exists(name));
}

TEST(Window, StartUpErrorIsShownInABoxAndEndsTheProgramWithStatusOne) {
  ScopedWorkDir dir;
  dir.Write("controller.txt", "0\n");
  dir.Write("data.txt", "old log");
  const ErrorBoxes boxes;
  int status = 0;
  EXPECT_EQ(OwnErrorLines([&] { status = RunMainWindow(); }),
            "norvo-simu: cannot open auv.txt: No such file or directory\n");
  EXPECT_EQ(status, 1);
  ASSERT_EQ(boxes.texts().size(), 1u);
  EXPECT_EQ(boxes.texts()[0], "cannot open auv.txt: No such file or directory");
  EXPECT_EQ(boxes.captions()[0], kApplicationTitle);
  EXPECT_EQ(ReadFile("data.txt"), "old log");
}

TEST(Window, FolderThatCannotBeEnteredIsShownInABoxWhenThereIsADisplay) {
  const ErrorBoxes boxes;
  int argc = 1;
  char name[] = "norvo-simu";
  char* argv[] = {name, nullptr};
  ShowStartUpError(argc, argv, "cannot enter folder nowhere: No such file or directory");
  ASSERT_EQ(boxes.texts().size(), 1u);
  EXPECT_EQ(boxes.texts()[0], "cannot enter folder nowhere: No such file or directory");
  EXPECT_EQ(boxes.captions()[0], kApplicationTitle);
}

// Counts the children that widgets gain while it lives: each widget made
// with a parent adds one.
class ChildrenAdded : public QObject {
 public:
  ChildrenAdded() { QApplication::instance()->installEventFilter(this); }
  ~ChildrenAdded() override { QApplication::instance()->removeEventFilter(this); }
  int count() const { return count_; }

 protected:
  bool eventFilter(QObject* receiver, QEvent* event) override {
    if (event->type() == QEvent::ChildAdded && receiver->isWidgetType()) ++count_;
    return false;
  }

 private:
  int count_ = 0;
};

// A file that cannot be read throws before any widget exists, so nothing
// is left to be torn down in the wrong order: the image widgets once
// outlived the image controls they call into.
TEST(Window, StartUpErrorThrowsBeforeAnyWidgetIsMade) {
  const struct {
    const char* name;
    const char* missing;
  } cases[] = {{"controller.txt missing", "controller.txt"}, {"auv.txt missing", "auv.txt"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedWorkDir dir;
    dir.CopyScenario(FixturesDir() / "fixtures/one_of_each");
    std::filesystem::remove(c.missing);
    const int widgetsBefore = static_cast<int>(QApplication::allWidgets().size());
    const ChildrenAdded children;
    EXPECT_THROW(TForm1 form, FileError);
    EXPECT_EQ(children.count(), 0);
    EXPECT_EQ(static_cast<int>(QApplication::allWidgets().size()), widgetsBefore);
  }
}

TEST(Window, FailedRunShowsTheErrorSavesNothingAndKeepsStartHidden) {
  ScopedWorkDir dir;
  dir.CopyScenario(FixturesDir() / "fixtures/one_of_each");
  TForm1 form;
  form.show();
  std::filesystem::remove("auv.txt");
  const ErrorBoxes boxes;
  form.Button1Click();
  ASSERT_EQ(boxes.texts().size(), 1u);
  EXPECT_EQ(boxes.texts()[0], "cannot open auv.txt: No such file or directory");
  EXPECT_FALSE(std::filesystem::exists("Im1.bmp"));
  EXPECT_FALSE(form.Button1->isVisible());
  ClickAt(Surface(form), kBackground);
  EXPECT_TRUE(form.Button1->isVisible());
}

TEST(Window, LogThatCannotBeCreatedIsShownAfterTheRun) {
  ScopedWorkDir dir;
  dir.CopyScenario(FixturesDir() / "fixtures/one_of_each");
  std::filesystem::create_directory("data.txt");
  TForm1 form;
  const ErrorBoxes boxes;
  form.Button1Click();
  EXPECT_NE(form.ReadoutText().indexOf("error: cannot create data.txt: Is a directory"), -1)
      << "known before the run ends: " << form.ReadoutText().toStdString();
  WaitForTheRun(form);
  EXPECT_EQ(form.State(), WindowState::kFailed);
  ASSERT_EQ(boxes.texts().size(), 1u);
  EXPECT_EQ(boxes.texts()[0], "The log could not be written: cannot create data.txt: Is a directory");
  EXPECT_TRUE(std::filesystem::exists("Im4.bmp"));
}

TEST(Window, BitmapThatCannotBeWrittenIsShownAfterTheLogErrorAndStopsTheSaves) {
  ScopedWorkDir dir;
  dir.CopyScenario(FixturesDir() / "fixtures/one_of_each");
  std::filesystem::create_directory("data.txt");
  std::filesystem::create_directory("Im3.bmp");
  TForm1 form;
  const ErrorBoxes boxes;
  form.Button1Click();
  WaitForTheRun(form);
  ASSERT_EQ(boxes.texts().size(), 2u);
  EXPECT_EQ(boxes.texts()[0], "The log could not be written: cannot create data.txt: Is a directory");
  EXPECT_TRUE(boxes.texts()[1].starts_with("cannot write Im3.bmp: ")) << boxes.texts()[1];
  EXPECT_TRUE(std::filesystem::exists("Im2.bmp"));
  EXPECT_FALSE(std::filesystem::exists("Im4.bmp"));
}

TEST(Window, ClosingDuringAnEndlessRunEndsItWithACompleteLog) {
  ScopedWorkDir dir;
  dir.Write("auv.txt", "0 0 0 0\n0\n-10 -10 10 -10\n");
  dir.Write("controller.txt", "1\ng 5 5 0\n");
  TForm1 form;
  form.show();
  After(300, [&] {
    EXPECT_TRUE(form.IsRunning());
    form.close();
  });
  form.Button1Click();
  WaitForTheRun(form);
  EXPECT_EQ(form.State(), WindowState::kStopped);
  EXPECT_FALSE(form.isVisible());
  const std::string log = ReadFile("data.txt");
  testing::ExpectWholeLines(log);
  EXPECT_NE(log.find("\r\n  2  "), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists("Im1.bmp"));
}

// The entry's window under a stop signal: the endless run ends after its
// step, the views are saved, the window closes and the status says why.
TEST(Window, StopSignalDuringARunEndsItAndThenTheProgram) {
  const struct {
    const char* name;
    int signal;
  } cases[] = {{"SIGINT", SIGINT}, {"SIGTERM", SIGTERM}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedWorkDir dir;
    dir.Write("auv.txt", "0 0 0 0\n0\n-10 -10 10 -10\n");
    dir.Write("controller.txt", "1\ng 5 5 0\n");
    bool signalledDuringRun = false;
    After(0, [&] {
      for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* form = dynamic_cast<TForm1*>(widget)) {
          After(300, [&, form] {
            signalledDuringRun = form->IsRunning();
            std::raise(c.signal);
          });
          form->Button1Click();
        }
      }
    });
    int status = 0;
    const std::string said = OwnErrorLines([&] { status = RunMainWindow(); });
    EXPECT_EQ(status, 128 + c.signal);
    EXPECT_TRUE(std::regex_match(said, std::regex(std::string("norvo-simu: run stopped by ") + c.name +
                                                  " after [0-9]+ steps, at command 1 of 1\n")))
        << said;
    EXPECT_TRUE(signalledDuringRun);
    const std::string log = ReadFile("data.txt");
    testing::ExpectWholeLines(log);
    EXPECT_NE(log.find("\r\n  2  "), std::string::npos);
    for (const char* name : kBitmaps) EXPECT_TRUE(std::filesystem::exists(name)) << name;
  }
}

// A stop signal while a run's error box is up: the message is on standard
// error already, the box closes with the window, and the status is that of
// batch mode for a run that failed and was stopped.
TEST(Window, StopSignalDuringAnErrorBoxLosesNoErrorAndEndsTheProgram) {
  ScopedWorkDir dir;
  dir.CopyScenario(FixturesDir() / "fixtures/one_of_each");
  std::filesystem::create_directory("data.txt");
  int boxesSeen = 0;
  QTimer poll;
  poll.setInterval(10);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr && ++boxesSeen == 1) {
      std::raise(SIGINT);
    }
  });
  poll.start();
  After(0, [] {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (auto* form = dynamic_cast<TForm1*>(widget)) form->Button1Click();
    }
  });
  int status = 0;
  EXPECT_EQ(OwnErrorLines([&] { status = RunMainWindow(); }), "norvo-simu: cannot create data.txt: Is a directory\n");
  EXPECT_EQ(status, 1);
  EXPECT_GE(boxesSeen, 1);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_TRUE(std::filesystem::exists("Im4.bmp"));
}

// A stop signal while the folder dialog is open closes it with the window.
TEST(Window, StopSignalDuringTheFolderDialogEndsTheProgram) {
  ScopedWorkDir dir;
  dir.CopyScenario(FixturesDir() / "fixtures/one_of_each");
  bool dialogSeen = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (!dialogSeen && qobject_cast<QFileDialog*>(QApplication::activeModalWidget()) != nullptr) {
      dialogSeen = true;
      std::raise(SIGINT);
    }
  });
  poll.start(10);
  After(0, [] {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (auto* form = dynamic_cast<TForm1*>(widget)) form->panel->open->click();
    }
  });
  EXPECT_EQ(RunMainWindow(), 130);
  EXPECT_TRUE(dialogSeen);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(Window, BackgroundClicksAndMemoKeysDuringARunAreHandledAfterIt) {
  ScopedWorkDir dir;
  dir.Write("auv.txt", "0 0 0 0\n0\n-10 -10 10 -10\n");
  dir.Write("controller.txt", "1\ng 5 5 0\n");
  TForm1 form;
  form.show();
  bool clickedDuringRun = false;
  After(50, [&] {
    clickedDuringRun = form.IsRunning();
    ClickAt(Surface(form), kBackground);
    // Where Start was: the button is hidden, so this is the background too.
    ClickAt(Surface(form), form.Button1->geometry().center());
    QTest::keyClicks(form.Memo1, "abc");
    EXPECT_FALSE(form.Button1->isVisible());
    EXPECT_EQ(form.Memo1->toPlainText(), "Memo1");
  });
  After(150, [&] {
    EXPECT_FALSE(form.Button1->isVisible());
    form.StopRun();
  });
  form.Button1Click();
  WaitForTheRun(form);
  ASSERT_TRUE(clickedDuringRun) << "the run ended before the click";
  QCoreApplication::sendPostedEvents();
  EXPECT_TRUE(form.Button1->isVisible());
  EXPECT_TRUE(form.Memo1->toPlainText().contains("abc"));
}

// The endless run of a go-to whose reach is never met.
void WriteEndlessRun(const ScopedWorkDir& dir) {
  dir.Write("auv.txt", "0 0 0 0\n1\n3 4 1\n-10 -10 10 -10\n");
  dir.Write("controller.txt", "1\ng 5 5 0\n");
}

long long StepLines(const std::string& log) {
  long long lines = 0;
  for (std::size_t at = log.find("\r\n  "); at != std::string::npos; at = log.find("\r\n  ", at + 1)) ++lines;
  return lines;
}

TEST(Window, PauseHoldsTheStepsWithTheLogInTheFileStepAddsOneAndStopSaves) {
  ScopedWorkDir dir;
  WriteEndlessRun(dir);
  TForm1 form;
  form.show();
  form.Button1Click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return form.Position() && form.Position()->steps > 20; }, 10000));
  form.PauseOrResume();
  EXPECT_EQ(form.State(), WindowState::kPaused);
  const long long paused = form.Position()->steps;
  QTest::qWait(200);
  EXPECT_EQ(form.Position()->steps, paused);
  std::string log = ReadFile("data.txt");
  testing::ExpectWholeLines(log);
  EXPECT_EQ(StepLines(log), paused) << "the log is flushed while paused";

  form.StepPaused();
  EXPECT_EQ(form.Position()->steps, paused + 1);
  EXPECT_EQ(StepLines(ReadFile("data.txt")), paused + 1);
  EXPECT_TRUE(form.ReadoutText().startsWith("Paused")) << form.ReadoutText().toStdString();
  EXPECT_NE(form.ReadoutText().indexOf(QString("step %1 ").arg(paused + 1)), -1) << form.ReadoutText().toStdString();

  form.StopRun();
  EXPECT_FALSE(form.IsRunning());
  EXPECT_EQ(form.State(), WindowState::kStopped);
  log = ReadFile("data.txt");
  testing::ExpectWholeLines(log);
  EXPECT_EQ(StepLines(log), paused + 1);
  for (const char* name : kBitmaps) EXPECT_TRUE(std::filesystem::exists(name)) << name;
}

TEST(Window, PaceOfTenStepsASecondMakesAboutTenStepsInOneSecond) {
  ScopedWorkDir dir;
  WriteEndlessRun(dir);
  TForm1 form;
  form.SetPace(Pace(10), false);
  form.show();
  QElapsedTimer running;
  running.start();
  form.Button1Click();
  QTest::qWait(1000);
  form.PauseOrResume();
  // Against the time the run really had: a loaded machine may wake the
  // test late.
  const double seconds = static_cast<double>(running.elapsed()) / 1000.0;
  const long long lines = StepLines(ReadFile("data.txt"));
  EXPECT_NEAR(static_cast<double>(lines), 10.0 * seconds, 3.0) << "after " << seconds << " s";
  form.StopRun();
}

// Paused at once, stepped, then resumed to the end: the same bytes as one
// uninterrupted batch run.
TEST(Window, RunPausedAndSteppedPartWayWritesWhatTheBatchRunWrites) {
  ScopedWorkDir dir;
  dir.CopyScenario(FixturesDir() / "golden/basic");
  testing::ResetSensorNoise();
  TForm1 form;
  form.show();
  form.Button1Click();
  form.PauseOrResume();
  for (int i = 0; i < 25; ++i) form.StepPaused();
  EXPECT_EQ(form.Position()->steps, 25);
  form.SetPace(Pace(500), false);
  form.PauseOrResume();
  QTest::qWait(30);
  form.SetPace(Pace(), false);
  WaitForTheRun(form);
  EXPECT_EQ(ReadFile("data.txt"), ReadFile(FixturesDir() / "golden/basic/data.txt"));
  ExpectTheBitmapsOfABatchRun(dir);
}

TEST(Window, ReloadRestartsTheCommandListAndAFailedOneKeepsTheScenario) {
  ScopedWorkDir dir;
  dir.CopyScenario(FixturesDir() / "fixtures/one_of_each");
  TForm1 form;
  form.show();
  form.Button1Click();
  WaitForTheRun(form);
  ASSERT_EQ(form.state().commandList.current, form.state().commandList.count);
  EXPECT_NE(form.ReadoutText().indexOf("Reload runs it again"), -1);

  dir.Write("controller.txt", "2\nu 0.1 0.1 0.2\nu 0 0 0.1\n");
  ASSERT_TRUE(form.Reload());
  EXPECT_EQ(form.State(), WindowState::kReady);
  EXPECT_TRUE(form.Button1->isVisible());
  EXPECT_EQ(form.state().commandList.count, 2);
  EXPECT_EQ(form.state().commandList.current, 0);
  form.Button1Click();
  WaitForTheRun(form);
  EXPECT_GT(StepLines(ReadFile("data.txt")), 0);
  EXPECT_EQ(form.state().commandList.current, 2);

  std::filesystem::remove("auv.txt");
  const ErrorBoxes boxes;
  EXPECT_FALSE(form.Reload());
  ASSERT_EQ(boxes.texts().size(), 1u);
  EXPECT_TRUE(boxes.texts()[0].starts_with("cannot open auv.txt: No such file or directory")) << boxes.texts()[0];
  EXPECT_EQ(form.state().commandList.count, 2);
  EXPECT_EQ(form.state().commandList.current, 2) << "the loaded list is kept as it was";
}

TEST(Window, OpenLoadsAnotherFolderWithFreshViewsAndAFailedOneKeepsTheFirst) {
  ScopedWorkDir dir;
  dir.CopyScenario(FixturesDir() / "fixtures/one_of_each");
  const std::filesystem::path other = dir.path() / "other";
  std::filesystem::create_directory(other);
  {
    std::ofstream(other / "auv.txt") << "3 4 0 0\n0\n";
    std::ofstream(other / "controller.txt") << "1\nu 0 0 0.1\n";
  }
  TForm1 form;
  form.show();
  form.Button1Click();
  WaitForTheRun(form);
  ASSERT_TRUE(form.views().images[0].HasGraphic());

  ASSERT_TRUE(form.OpenFolder(QString::fromStdString(other.string())));
  EXPECT_EQ(std::filesystem::current_path(), other);
  EXPECT_EQ(form.state().robot.x, 3);
  EXPECT_EQ(form.state().commandList.count, 1);
  for (const auto& image : form.views().images) EXPECT_FALSE(image.HasGraphic());
  EXPECT_NE(form.ReadoutText().indexOf(QString::fromStdString(other.string())), -1);

  const ErrorBoxes boxes;
  EXPECT_FALSE(form.OpenFolder(QString::fromStdString((dir.path() / "missing").string())));
  EXPECT_EQ(boxes.texts().size(), 1u);
  EXPECT_EQ(std::filesystem::current_path(), other);
  EXPECT_EQ(form.state().robot.x, 3);
}

TEST(Window, KeysDriveTheRunWhereverTheFocusIsButInMemo1) {
  ScopedWorkDir dir;
  WriteEndlessRun(dir);
  TForm1 form;
  form.show();
  form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  form.Button1->setFocus();
  QTest::keyClick(form.Button1, Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([&] { return form.IsRunning(); }, 2000)) << "Return presses a focused Start";
  EXPECT_EQ(QApplication::focusWidget(), form.panel->pause) << "the focus goes to Pause, not to Memo1";
  ASSERT_TRUE(QTest::qWaitFor([&] { return form.Position()->steps > 5; }, 5000));

  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
  EXPECT_EQ(form.State(), WindowState::kPaused);
  const long long paused = form.Position()->steps;
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Period);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
  EXPECT_EQ(form.Position()->steps, paused + 2);

  form.Memo1->setFocus();
  QTest::keyClick(form.Memo1, Qt::Key_Period);
  EXPECT_EQ(form.Position()->steps, paused + 2) << "a key into Memo1 is Memo1's";

  form.panel->step->setFocus();
  QTest::keyClick(form.panel->step, Qt::Key_Escape);
  EXPECT_EQ(form.State(), WindowState::kStopped);
  EXPECT_EQ(StepLines(ReadFile("data.txt")), paused + 2);
}

TEST(Window, BracketKeysChangeThePaceWhichIsRememberedAndCommandLinePaceIsNot) {
  const ScopedSettings settings;
  ScopedWorkDir dir;
  dir.CopyScenario(FixturesDir() / "fixtures/one_of_each");
  {
    TForm1 form;
    EXPECT_TRUE(form.CurrentPace().AsFastAsPossible()) << "as fast as possible the first time";
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    form.SetPace(Pace(10), false);
    QTest::keyClick(form.Button1, Qt::Key_BracketLeft);
    EXPECT_EQ(form.CurrentPace(), Pace(5));
    QTest::keyClick(form.Button1, Qt::Key_BracketRight);
    QTest::keyClick(form.Button1, Qt::Key_BracketRight);
    EXPECT_EQ(form.CurrentPace(), Pace(20));
  }
  {
    TForm1 form;
    EXPECT_EQ(form.CurrentPace(), Pace(20)) << "the pace chosen last time";
    form.SetPace(Pace(7), false);
  }
  TForm1 form;
  EXPECT_EQ(form.CurrentPace(), Pace(20)) << "a pace not chosen in the window is not remembered";
}

// What the lenient readers did is in the readout, never in a box.
TEST(Window, LenientReadingIsShownInTheReadoutWithoutABox) {
  ScopedWorkDir dir;
  dir.Write("auv.txt", "0 0 0 0\n1\n1,5 2 3\n");
  dir.Write("controller.txt", "1\nu 0 0 0.1\n");
  int boxes = 0;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      ++boxes;
      box->accept();
    }
  });
  poll.start(5);
  TForm1 form;
  form.show();
  QTest::qWait(50);
  EXPECT_EQ(boxes, 0);
  EXPECT_NE(form.ReadoutText().indexOf("auv.txt: 1 line read leniently"), -1) << form.ReadoutText().toStdString();
  EXPECT_TRUE(form.panel->readout->toolTip().startsWith("auv.txt:3: ")) << form.panel->readout->toolTip().toStdString();
}

// Focus moves to the control of the new state before the old one hides
// or is disabled, so that it never walks on to Memo1 or scrolls the layout;
// the robot's marker shows while the run goes and not once it is paused.
TEST(Window, FocusFollowsTheRunWithoutScrollingAndTheMarkerShowsOnlyWhileRunning) {
  ScopedWorkDir dir;
  WriteEndlessRun(dir);
  TForm1 form;
  form.show();
  form.resize(1124, 582);
  form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  EXPECT_EQ(QApplication::focusWidget(), form.Button1) << "Start has the focus at start-up";
  form.Memo1->setFocus();
  QTest::keyClick(form.Memo1, Qt::Key_Tab);
  EXPECT_NE(QApplication::focusWidget(), form.Memo1) << "Tab moves the focus out of Memo1";
  EXPECT_EQ(form.Memo1->toPlainText(), "Memo1");
  form.Button1->setFocus();
  auto* area = form.findChild<QScrollArea*>();
  ASSERT_NE(area, nullptr);
  const auto scrolled = [area] { return QPoint(area->horizontalScrollBar()->value(), area->verticalScrollBar()->value()); };
  // Tab shows the control it lands on, as it should; back to the top left.
  area->horizontalScrollBar()->setValue(0);
  area->verticalScrollBar()->setValue(0);

  QTest::keyClick(form.Button1, Qt::Key_Space);
  ASSERT_TRUE(form.IsRunning());
  EXPECT_EQ(QApplication::focusWidget(), form.panel->pause);
  ASSERT_TRUE(QTest::qWaitFor([&] { return form.Position()->steps > 3; }, 5000));
  EXPECT_TRUE(form.Image2->marker().has_value());
  EXPECT_TRUE(form.Image4->marker().has_value());
  form.PauseOrResume();
  EXPECT_FALSE(form.Image2->marker().has_value()) << "paused, the screen shows the picture alone";
  form.panel->step->setFocus();
  form.PauseOrResume();
  EXPECT_EQ(QApplication::focusWidget(), form.panel->pause) << "Step is disabled while running";
  form.StopRun();
  EXPECT_EQ(QApplication::focusWidget(), form.panel->reload);
  EXPECT_FALSE(form.Image4->marker().has_value());
  EXPECT_EQ(scrolled(), QPoint(0, 0));
}

TEST(Window, TheLayoutScrollsInAWindowSmallerThanIt) {
  ScopedWorkDir dir;
  dir.CopyScenario(FixturesDir() / "fixtures/one_of_each");
  TForm1 form;
  form.show();
  form.resize(1124, 582);
  QTest::qWait(20);
  auto* area = form.findChild<QScrollArea*>();
  ASSERT_NE(area, nullptr);
  EXPECT_TRUE(area->horizontalScrollBar()->isVisible());
  EXPECT_TRUE(area->verticalScrollBar()->isVisible());
  area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
  area->horizontalScrollBar()->setValue(area->horizontalScrollBar()->maximum());
  const QRect shown = area->viewport()->rect();
  for (ImageWidget* image : {form.Image3, form.Image4}) {
    const QRect onScreen(image->mapTo(area->viewport(), QPoint(0, 0)), image->size());
    EXPECT_TRUE(shown.intersects(onScreen));
  }
  EXPECT_EQ(form.Image4->geometry(), QRect(24, 376, 353, 353)) << "positions within the layout stay";
}

}  // namespace
}  // namespace norvo

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // Settings in a folder of the tests' own, never the user's.
  const QTemporaryDir settings;
  qputenv("XDG_CONFIG_HOME", settings.path().toLocal8Bit());
  QApplication application(argc, argv);
  norvo::SetUpApplication();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
