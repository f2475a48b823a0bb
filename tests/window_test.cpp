// The main window on Qt's offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>

#include "app/image_widget.h"
#include "app/main_window.h"
#include "app/window_app.h"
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
  EXPECT_EQ(form.state().dt, 0.1);
  EXPECT_EQ(ReadFile("data.txt"), ReadFile(FixturesDir() / "golden/basic/data.txt"));

  const std::filesystem::path batchDir = dir.path() / "batch";
  std::filesystem::create_directory(batchDir);
  for (const char* name : {"auv.txt", "controller.txt"}) std::filesystem::copy_file(name, batchDir / name);
  ASSERT_EQ(testing::RunSimulator({"--batch", batchDir.string()}).status, 0);
  for (const char* name : kBitmaps) {
    SCOPED_TRACE(name);
    EXPECT_EQ(QImage(name).size(), QSize(353, 353));
    EXPECT_EQ(ReadFile(name), ReadFile(batchDir / name));
  }
}

TEST(Window, OnlyABackgroundClickShowsStartAgain) {
  ScopedWorkDir dir;
  dir.CopyScenario(FixturesDir() / "fixtures/one_of_each");
  TForm1 form;
  form.show();
  form.Button1Click();
  ASSERT_FALSE(form.Button1->isVisible());
  ClickAt(form.Image1, QPoint(100, 100));
  ClickAt(form.Image4, QPoint(10, 10));
  ClickAt(form.Memo1, QPoint(20, 20));
  EXPECT_FALSE(form.Button1->isVisible());
  ClickAt(&form, kBackground);
  EXPECT_TRUE(form.Button1->isVisible());
  ClickAt(&form, kBackground);
  EXPECT_TRUE(form.Button1->isVisible());
}

TEST(Window, SecondStartWritesTheHeaderOnlyAndSavesTheUnchangedViewsAgain) {
  ScopedWorkDir dir;
  dir.CopyScenario(FixturesDir() / "fixtures/one_of_each");
  TForm1 form;
  form.show();
  form.Button1Click();
  std::vector<QImage> first;
  for (const auto& image : form.views().images) first.push_back(image.Picture());
  // controller.txt is not read again, and auv.txt is.
  dir.Write("controller.txt", "1\ng 5 5 0\n");
  dir.Write("auv.txt", "1 1 0 0\n0\n");
  for (const char* name : kBitmaps) std::filesystem::remove(name);
  form.state().dt = 0;
  form.views().frames[0] = repere();
  ClickAt(&form, kBackground);
  ClickAt(form.Button1, QPoint(5, 5));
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
  ClickAt(&form, kBackground);
  EXPECT_TRUE(form.Button1->isVisible());
}

TEST(Window, LogThatCannotBeCreatedIsShownAfterTheRun) {
  ScopedWorkDir dir;
  dir.CopyScenario(FixturesDir() / "fixtures/one_of_each");
  std::filesystem::create_directory("data.txt");
  TForm1 form;
  const ErrorBoxes boxes;
  form.Button1Click();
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
  EXPECT_FALSE(form.IsRunning());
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
    EXPECT_EQ(RunMainWindow(), 128 + c.signal);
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

TEST(Window, InputDuringARunIsHandledAfterIt) {
  ScopedWorkDir dir;
  dir.Write("auv.txt", "0 0 0 0\n0\n-10 -10 10 -10\n");
  dir.Write("controller.txt", "1\nu 0.1 0.1 150\n");
  TForm1 form;
  form.show();
  bool clickedDuringRun = false;
  After(50, [&] {
    clickedDuringRun = form.IsRunning();
    ClickAt(&form, kBackground);
    // Where Start was: the button is hidden, so this is the background too.
    ClickAt(&form, form.Button1->geometry().center());
    EXPECT_FALSE(form.Button1->isVisible());
  });
  form.Button1Click();
  ASSERT_TRUE(clickedDuringRun) << "the run ended before the click";
  EXPECT_FALSE(form.Button1->isVisible());
  QCoreApplication::sendPostedEvents();
  EXPECT_TRUE(form.Button1->isVisible());
  EXPECT_EQ(form.state().commandList.current, 1);
}

}  // namespace
}  // namespace norvo

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  norvo::SetUpApplication();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
