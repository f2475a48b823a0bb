// The main window on Qt's offscreen platform.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QApplication>
#include <QGuiApplication>
#include <QClipboard>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <cmath>
#include <numbers>
#include <cstdlib>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>

#include "app/window/image_widget.h"
#include "app/window/main_window.h"
#include "app/window/run_panel.h"
#include "app/window/run_plot.h"
#include "app/window/run_trace.h"
#include "app/window/timeline.h"
#include "app/window/window_app.h"
#include "sim/file_error.h"
#include "sim/folder_lock.h"
#include "sim/noise_generator.h"
#include "sim/number_format.h"
#include "sim/scenario/scenario.h"
#include "sim/simulate.h"
#include "sim/simulation_run.h"
#include "tests/program_runner.h"
#include "tests/test_support.h"
#include "tests/window_test_support.h"

namespace norvo {
namespace {

using testing::FixturesDir;
using testing::ReadFile;
using testing::ScratchDir;
using testing::ClickAt;
using testing::ScopedSettings;
using testing::ShowActive;
using testing::Surface;
using testing::WaitForTheRun;
using testing::WriteEndlessRun;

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

// The bitmaps in `dir` are those that a batch run of its input files, in a
// folder of its own and a process of its own, writes.
void ExpectTheBitmapsOfABatchRun(const ScratchDir& dir) {
  const std::filesystem::path batchDir = dir / "batch";
  std::filesystem::create_directory(batchDir);
  for (const char* name : {"auv.txt", "controller.txt"}) std::filesystem::copy_file(dir / name, batchDir / name);
  ASSERT_EQ(testing::RunSimulator({"--batch", batchDir.string()}).status, 0);
  for (const char* name : kBitmaps) EXPECT_EQ(ReadFile(dir / name), ReadFile(batchDir / name)) << name;
}

// A point of the window's own background, between the first two views.
const QPoint kBackground(440, 300);

TEST(Window, StartsWithTheLayoutAndBothFilesRead) {
  const ScratchDir dir;
  dir.CopyScenario(testing::SourceDir() / "examples/default");
  const std::filesystem::path before = std::filesystem::current_path();
  TForm1 form(dir.path());
  EXPECT_EQ(form.windowTitle(), QString::fromStdString("Form1 \u2014 " + dir.path().filename().string()));
  EXPECT_EQ(QApplication::applicationDisplayName(), "Norvo SLAM : simu");
  EXPECT_EQ(form.folder(), dir.path());
  EXPECT_EQ(std::filesystem::current_path(), before) << "the files are read from the folder, not in it";
  EXPECT_FALSE(form.Position().has_value()) << "no run before the first Start";
  EXPECT_EQ(form.commands().count(), 7);
  EXPECT_EQ(form.robot().circleCount(), 4);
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
  const ScratchDir dir;
  dir.CopyScenario(FixturesDir() / "golden/basic");
  // A new window's noise is that of a new process, as the batch run below has.
  TForm1 form(dir.path());
  form.show();
  ClickAt(form.Button1, QPoint(5, 5));
  EXPECT_FALSE(form.Button1->isVisible());
  WaitForTheRun(form);
  EXPECT_FALSE(form.Button1->isVisible());
  EXPECT_EQ(form.State(), WindowState::kDone);
  // The run's time step is 0.1: the readout's t is the step count times it.
  ASSERT_TRUE(form.Position().has_value());
  const long long steps = form.Position()->steps;
  EXPECT_NE(form.ReadoutText().indexOf(QString::fromStdString(
                "step " + std::to_string(steps) + "   t = " + RealText(static_cast<double>(steps) * 0.1) + "\n")),
            -1)
      << form.ReadoutText().toStdString();
  EXPECT_EQ(ReadFile(dir / "data.txt"), ReadFile(FixturesDir() / "golden/basic/data.txt"));

  ExpectTheBitmapsOfABatchRun(dir);
  for (const char* name : kBitmaps) {
    EXPECT_EQ(QImage(QString::fromStdString((dir / name).string())).size(), QSize(353, 353)) << name;
  }
}

TEST(Window, OnlyABackgroundClickShowsStartAgain) {
  const ScratchDir dir;
  dir.CopyScenario(FixturesDir() / "fixtures/one_of_each");
  TForm1 form(dir.path());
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
  const ScratchDir dir;
  dir.CopyScenario(FixturesDir() / "fixtures/one_of_each");
  TForm1 form(dir.path());
  form.show();
  form.Button1Click();
  WaitForTheRun(form);
  std::vector<QImage> first;
  for (const auto& image : form.views().images) first.push_back(image.Picture());
  // controller.txt is not read again, and auv.txt is.
  dir.Write("controller.txt", "1\ng 5 5 0\n");
  dir.Write("auv.txt", "1 1 0 0\n0\n");
  for (const char* name : kBitmaps) std::filesystem::remove(dir / name);
  form.views().frames[0] = repere();
  ClickAt(Surface(form), kBackground);
  EXPECT_TRUE(form.ReadoutText().contains("Start writes the log header only")) << form.ReadoutText().toStdString();
  ClickAt(form.Button1, QPoint(5, 5));
  WaitForTheRun(form);
  EXPECT_EQ(ReadFile(dir / "data.txt"),
            "% number of circles\r\n0\r\n% number of wall\r\n0\r\n"
            "%  k   x   y    theta     v     u1     u2    d   \r\n");
  EXPECT_EQ(form.views().frames[0].image, &form.views().images[0]);
  EXPECT_EQ(form.views().frames[0].xRange.inf, -10);
  EXPECT_EQ(form.robot().x, 1);
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(form.views().images[i].Picture() == first[i]) << "view " << i + 1 << " changed";
    EXPECT_TRUE(std::filesystem::exists(dir / kBitmaps[i]));
  }
}

TEST(Window, RunWithoutStepsWritesNoBitmapAndKeepsOlderOnes) {
  const ScratchDir dir;
  dir.Write("auv.txt", "0 0 0 0\n0\n-9 -9 9 -9\n");
  dir.Write("controller.txt", "0\n");
  dir.Write("Im2.bmp", "older");
  TForm1 form(dir.path());
  form.Button1Click();
  WaitForTheRun(form);
  EXPECT_EQ(ReadFile(dir / "Im2.bmp"), "older");
  for (const char* name : {"Im1.bmp", "Im3.bmp", "Im4.bmp"}) EXPECT_FALSE(std::filesystem::exists(dir / name));
}

// Whether a box can be seen on the platform the tests run on: none waits
// for a click on the offscreen platform, where standard error says it all;
// in a real X server (the smoke test runs these tests there too) it shows.
bool BoxesCanBeSeen() {
  const QString platform = QGuiApplication::platformName();
  return platform != "offscreen" && platform != "minimal";
}

TEST(Window, StartUpErrorEndsTheProgramWithStatusOneAndABoxWhereOneCanBeSeen) {
  const ScratchDir dir;
  dir.Write("controller.txt", "0\n");
  dir.Write("data.txt", "old log");
  const ErrorBoxes boxes;
  int status = 0;
  EXPECT_EQ(OwnErrorLines([&] { status = RunMainWindow(WindowOptions{.folder = dir.path().string()}); }),
            "norvo-simu: cannot open auv.txt: No such file or directory\n");
  EXPECT_EQ(status, 1);
  if (BoxesCanBeSeen()) {
    ASSERT_EQ(boxes.texts().size(), 1u);
    EXPECT_EQ(boxes.texts()[0], "cannot open auv.txt: No such file or directory");
    EXPECT_EQ(boxes.captions()[0], kApplicationTitle);
  } else {
    EXPECT_TRUE(boxes.texts().empty()) << boxes.texts()[0];
  }
  EXPECT_EQ(ReadFile(dir / "data.txt"), "old log");
}

TEST(Window, FolderThatCannotBeEnteredIsShownInABoxWhereOneCanBeSeen) {
  const ErrorBoxes boxes;
  int argc = 1;
  char name[] = "norvo-simu";
  char* argv[] = {name, nullptr};
  ShowStartUpError(argc, argv, "cannot enter folder nowhere: No such file or directory");
  if (!BoxesCanBeSeen()) {
    EXPECT_TRUE(boxes.texts().empty()) << boxes.texts()[0];
    return;
  }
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
    const ScratchDir dir;
    dir.CopyScenario(FixturesDir() / "fixtures/one_of_each");
    std::filesystem::remove(dir / c.missing);
    const int widgetsBefore = static_cast<int>(QApplication::allWidgets().size());
    const ChildrenAdded children;
    EXPECT_THROW(TForm1 form(dir.path()), FileError);
    EXPECT_EQ(children.count(), 0);
    EXPECT_EQ(static_cast<int>(QApplication::allWidgets().size()), widgetsBefore);
  }
}

TEST(Window, FailedRunShowsTheErrorSavesNothingAndKeepsStartHidden) {
  const ScratchDir dir;
  dir.CopyScenario(FixturesDir() / "fixtures/one_of_each");
  TForm1 form(dir.path());
  form.show();
  std::filesystem::remove(dir / "auv.txt");
  const ErrorBoxes boxes;
  form.Button1Click();
  ASSERT_EQ(boxes.texts().size(), 1u);
  EXPECT_EQ(boxes.texts()[0], "cannot open auv.txt: No such file or directory");
  EXPECT_FALSE(std::filesystem::exists(dir / "Im1.bmp"));
  EXPECT_FALSE(form.Button1->isVisible());
  ClickAt(Surface(form), kBackground);
  EXPECT_TRUE(form.Button1->isVisible());
}

// A folder another run writes into (here a lock held as a batch run holds
// it) refuses Start with a box before anything is written; once it is
// free, Start runs.
TEST(Window, StartIntoAFolderAnotherRunWritesIsRefusedWithABox) {
  const ScratchDir dir;
  dir.CopyScenario(FixturesDir() / "fixtures/one_of_each");
  TForm1 form(dir.path());
  FolderLock other;
  ASSERT_FALSE(other.Take(dir.path(), "other"));
  const ErrorBoxes boxes;
  form.Button1Click();
  ASSERT_EQ(boxes.texts().size(), 1u);
  EXPECT_TRUE(std::regex_match(boxes.texts()[0], std::regex(".* is being written by another run \\(process " +
                                                            std::to_string(getpid()) + "\\)")))
      << boxes.texts()[0];
  EXPECT_FALSE(std::filesystem::exists(dir / "data.txt"));
  other.Release();
  ClickAt(Surface(form), kBackground);
  form.Button1Click();
  WaitForTheRun(form);
  EXPECT_EQ(form.State(), WindowState::kDone);
  EXPECT_TRUE(std::filesystem::exists(dir / "Im4.bmp"));
  EXPECT_EQ(boxes.texts().size(), 1u);
}

TEST(Window, LogThatCannotBeCreatedIsShownAfterTheRun) {
  const ScratchDir dir;
  dir.CopyScenario(FixturesDir() / "fixtures/one_of_each");
  std::filesystem::create_directory(dir / "data.txt");
  TForm1 form(dir.path());
  const ErrorBoxes boxes;
  form.Button1Click();
  EXPECT_NE(form.ReadoutText().indexOf("error: cannot create data.txt: not a regular file"), -1)
      << "known before the run ends: " << form.ReadoutText().toStdString();
  WaitForTheRun(form);
  EXPECT_EQ(form.State(), WindowState::kFailed);
  ASSERT_EQ(boxes.texts().size(), 1u);
  EXPECT_EQ(boxes.texts()[0], "The log could not be written: cannot create data.txt: not a regular file");
  EXPECT_TRUE(std::filesystem::exists(dir / "Im4.bmp"));
}

TEST(Window, BitmapThatCannotBeWrittenIsShownAfterTheLogErrorAndTheOthersAreStillWritten) {
  const ScratchDir dir;
  dir.CopyScenario(FixturesDir() / "fixtures/one_of_each");
  std::filesystem::create_directory(dir / "data.txt");
  std::filesystem::create_directory(dir / "Im3.bmp");
  TForm1 form(dir.path());
  const ErrorBoxes boxes;
  form.Button1Click();
  WaitForTheRun(form);
  ASSERT_EQ(boxes.texts().size(), 2u);
  EXPECT_EQ(boxes.texts()[0], "The log could not be written: cannot create data.txt: not a regular file");
  EXPECT_TRUE(boxes.texts()[1].starts_with("cannot write Im3.bmp: ")) << boxes.texts()[1];
  EXPECT_TRUE(std::filesystem::is_regular_file(dir / "Im2.bmp"));
  EXPECT_TRUE(std::filesystem::is_regular_file(dir / "Im4.bmp"));
}

TEST(Window, ClosingDuringAnEndlessRunEndsItWithACompleteLog) {
  const ScratchDir dir;
  dir.Write("auv.txt", "0 0 0 0\n0\n-10 -10 10 -10\n");
  dir.Write("controller.txt", "1\ng 5 5 0\n");
  TForm1 form(dir.path());
  form.show();
  After(300, [&] {
    EXPECT_TRUE(form.IsRunning());
    form.close();
  });
  form.Button1Click();
  WaitForTheRun(form);
  EXPECT_EQ(form.State(), WindowState::kStopped);
  EXPECT_FALSE(form.isVisible());
  const std::string log = ReadFile(dir / "data.txt");
  testing::ExpectWholeLines(log);
  EXPECT_NE(log.find("\r\n  2  "), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(dir / "Im1.bmp"));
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
    const ScratchDir dir;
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
    const std::string said = OwnErrorLines([&] { status = RunMainWindow(WindowOptions{.folder = dir.path().string()}); });
    EXPECT_EQ(status, 128 + c.signal);
    EXPECT_TRUE(std::regex_match(said, std::regex(std::string("norvo-simu: run stopped by ") + c.name +
                                                  " after [0-9]+ steps, at command 1 of 1\n")))
        << said;
    EXPECT_TRUE(signalledDuringRun);
    const std::string log = ReadFile(dir / "data.txt");
    testing::ExpectWholeLines(log);
    EXPECT_NE(log.find("\r\n  2  "), std::string::npos);
    for (const char* name : kBitmaps) EXPECT_TRUE(std::filesystem::exists(dir / name)) << name;
  }
}

// A stop signal while a run's error box is up: the message is on standard
// error already, the box closes with the window, and the status is that of
// batch mode for a run that failed and was stopped.
TEST(Window, StopSignalDuringAnErrorBoxLosesNoErrorAndEndsTheProgram) {
  const ScratchDir dir;
  dir.CopyScenario(FixturesDir() / "fixtures/one_of_each");
  std::filesystem::create_directory(dir / "data.txt");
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
  EXPECT_EQ(OwnErrorLines([&] { status = RunMainWindow(WindowOptions{.folder = dir.path().string()}); }), "norvo-simu: cannot create data.txt: not a regular file\n");
  EXPECT_EQ(status, 1);
  EXPECT_GE(boxesSeen, 1);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_TRUE(std::filesystem::exists(dir / "Im4.bmp"));
}

// --out reaches the window: its runs write data.txt and the bitmaps there,
// the readout says so, and the scenario folder is left alone. Output
// folder chooses another between runs (never during one), and the saves'
// dialogs open there.
TEST(Window, TheOutputFolderOfTheCommandLineOrOfItsDialogTakesTheRunsFiles) {
  const ScratchDir dir;
  dir.CopyScenario(FixturesDir() / "golden/basic");
  const std::filesystem::path given = dir / "given";
  const std::filesystem::path chosen = dir / "chosen";
  std::filesystem::create_directory(chosen);
  std::string readout;
  std::string exportOpenedIn;
  bool outputDuringRun = true;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return;
    if (dialog->fileMode() == QFileDialog::Directory) {
      dialog->selectFile(QString::fromStdString(chosen.string()));
      static_cast<QDialog*>(dialog)->accept();
    } else {
      exportOpenedIn = dialog->directory().absolutePath().toStdString();
      dialog->reject();
    }
  });
  poll.start(10);
  After(0, [&] {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* form = dynamic_cast<TForm1*>(widget);
      if (form == nullptr) continue;
      readout = form->ReadoutText().toStdString();
      form->Button1Click();
      outputDuringRun = form->panel->output->isEnabled();
      WaitForTheRun(*form);
      form->panel->output->click();
      form->panel->exportData->click();
      ASSERT_TRUE(form->Reload());
      form->Button1Click();
      WaitForTheRun(*form);
      form->close();
    }
  });
  // As fast as possible, whatever pace another test left remembered.
  EXPECT_EQ(RunMainWindow(WindowOptions{.pace = Pace(), .folder = dir.path().string(), .out = given.string()}), 0);
  EXPECT_NE(readout.find("writes into " + given.string()), std::string::npos) << readout;
  EXPECT_FALSE(outputDuringRun);
  EXPECT_EQ(exportOpenedIn, chosen.string());
  for (const std::filesystem::path& out : {given, chosen}) {
    SCOPED_TRACE(out.string());
    EXPECT_EQ(ReadFile(out / "data.txt"), ReadFile(FixturesDir() / "golden/basic/data.txt"));
    for (const char* name : kBitmaps) {
      std::filesystem::copy_file(out / name, dir / name, std::filesystem::copy_options::overwrite_existing);
    }
    ExpectTheBitmapsOfABatchRun(dir);
    std::filesystem::remove_all(dir / "batch");
  }
  for (const char* name : kBitmaps) std::filesystem::remove(dir / name);
  EXPECT_FALSE(std::filesystem::exists(dir / "data.txt"));
}

// A stop signal while the folder dialog is open closes it with the window.
TEST(Window, StopSignalDuringTheFolderDialogEndsTheProgram) {
  const ScratchDir dir;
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
  EXPECT_EQ(RunMainWindow(WindowOptions{.folder = dir.path().string()}), 130);
  EXPECT_TRUE(dialogSeen);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(Window, BackgroundClicksAndMemoKeysDuringARunAreHandledAfterIt) {
  const ScratchDir dir;
  dir.Write("auv.txt", "0 0 0 0\n0\n-10 -10 10 -10\n");
  dir.Write("controller.txt", "1\ng 5 5 0\n");
  TForm1 form(dir.path());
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

long long StepLines(const std::string& log) {
  long long lines = 0;
  for (std::size_t at = log.find("\r\n  "); at != std::string::npos; at = log.find("\r\n  ", at + 1)) ++lines;
  return lines;
}

TEST(Window, PauseHoldsTheStepsWithTheLogInTheFileStepAddsOneAndStopSaves) {
  const ScratchDir dir;
  WriteEndlessRun(dir);
  TForm1 form(dir.path());
  form.show();
  form.Button1Click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return form.Position() && form.Position()->steps > 20; }, 10000));
  // The readout on screen follows the run while it goes on.
  EXPECT_TRUE(QTest::qWaitFor([&] { return form.panel->readout->text().contains(QRegularExpression("step [1-9]")); }, 10000))
      << form.panel->readout->text().toStdString();
  form.PauseOrResume();
  EXPECT_EQ(form.State(), WindowState::kPaused);
  const long long paused = form.Position()->steps;
  QTest::qWait(200);
  EXPECT_EQ(form.Position()->steps, paused);
  std::string log = ReadFile(dir / "data.txt");
  testing::ExpectWholeLines(log);
  EXPECT_EQ(StepLines(log), paused) << "the log is flushed while paused";

  form.StepPaused();
  EXPECT_EQ(form.Position()->steps, paused + 1);
  EXPECT_EQ(StepLines(ReadFile(dir / "data.txt")), paused + 1);
  EXPECT_TRUE(form.ReadoutText().startsWith("Paused")) << form.ReadoutText().toStdString();
  EXPECT_NE(form.ReadoutText().indexOf(QString("step %1 ").arg(paused + 1)), -1) << form.ReadoutText().toStdString();
  EXPECT_TRUE(form.panel->readout->text().startsWith("Paused")) << "on screen at once";
  EXPECT_NE(form.panel->readout->text().indexOf(QString("step %1 ").arg(paused + 1)), -1);

  form.StopRun();
  EXPECT_FALSE(form.IsRunning());
  EXPECT_EQ(form.State(), WindowState::kStopped);
  log = ReadFile(dir / "data.txt");
  testing::ExpectWholeLines(log);
  EXPECT_EQ(StepLines(log), paused + 1);
  for (const char* name : kBitmaps) EXPECT_TRUE(std::filesystem::exists(dir / name)) << name;
}

TEST(Window, PaceOfTenStepsASecondMakesAboutTenStepsInOneSecond) {
  const ScratchDir dir;
  WriteEndlessRun(dir);
  TForm1 form(dir.path());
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
  const long long lines = StepLines(ReadFile(dir / "data.txt"));
  EXPECT_NEAR(static_cast<double>(lines), 10.0 * seconds, 3.0) << "after " << seconds << " s";
  form.StopRun();
}

// Paused at once, stepped, then resumed to the end: the same bytes as one
// uninterrupted batch run.
TEST(Window, RunPausedAndSteppedPartWayWritesWhatTheBatchRunWrites) {
  const ScratchDir dir;
  dir.CopyScenario(FixturesDir() / "golden/basic");
  TForm1 form(dir.path());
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
  EXPECT_EQ(ReadFile(dir / "data.txt"), ReadFile(FixturesDir() / "golden/basic/data.txt"));
  ExpectTheBitmapsOfABatchRun(dir);
}

// A robot that stays 0.001 from a wall for 20 steps: the range the log
// shows to six figures holds each step's draw of the noise.
void WriteNoiseShowingRun(const std::filesystem::path& folder) {
  testing::WriteFile(folder / "auv.txt", "0 0 0 0\n0\n-10 0.001 10 0.001\n");
  testing::WriteFile(folder / "controller.txt", "1\nu 0 0 2\n");
}

// The log of that scenario run on its own, its noise generator started as
// the program starts it and then advanced by `drawsBefore` draws: what one
// generator for the whole program gives after that many steps.
std::string LogAfterDraws(long long drawsBefore) {
  const ScratchDir alone;
  WriteNoiseShowingRun(alone.path());
  ScenarioLoad load = LoadScenario(alone.path());
  EXPECT_TRUE(load.scenario.has_value()) << load.error->message;
  if (!load.scenario) return {};
  NoiseGenerator noise;
  for (long long i = 0; i < drawsBefore; ++i) noise.Draw();
  SimulationRun run(load.scenario->world, load.scenario->commands, noise, alone.path());
  Simulate(run);
  return ReadFile(alone / "data.txt");
}

// One generator lives with the window: a plain next Start goes on with the
// sequence (and the command list) where the last run left it. Reload and
// Open are fresh starts: the views cleared and the noise from the seed, so
// that the next run is the one --batch makes, to the byte.
TEST(Window, NoiseGoesOnToAPlainNextStartAndReloadAndOpenStartItAfresh) {
  const ScratchDir dir;
  WriteNoiseShowingRun(dir.path());
  const std::filesystem::path other = dir / "other";
  std::filesystem::create_directory(other);
  WriteNoiseShowingRun(other);
  TForm1 form(dir.path());
  ASSERT_TRUE(ShowActive(form));
  form.Button1Click();
  form.PauseOrResume();
  constexpr long long kFirstSteps = 7;
  for (long long i = 0; i < kFirstSteps; ++i) form.StepPaused();
  form.StopRun();
  ASSERT_EQ(form.State(), WindowState::kStopped);
  ASSERT_EQ(form.Position()->steps, kFirstSteps);

  ClickAt(Surface(form), kBackground);
  form.Button1Click();
  WaitForTheRun(form);
  const std::string goneOn = ReadFile(dir / "data.txt");
  ASSERT_GT(StepLines(goneOn), 0);
  EXPECT_TRUE(LogAfterDraws(kFirstSteps).starts_with(goneOn)) << goneOn;
  EXPECT_NE(form.ReadoutText().indexOf("a further Start"), -1) << form.ReadoutText().toStdString();

  ASSERT_TRUE(form.Reload());
  for (const auto& image : form.views().images) EXPECT_FALSE(image.HasGraphic()) << "Reload clears the views";
  EXPECT_TRUE(form.Button1->isVisible());
  EXPECT_EQ(QApplication::focusWidget(), form.Button1) << "Start has the focus after Reload";
  EXPECT_NE(form.ReadoutText().indexOf("Reload: a fresh start"), -1) << form.ReadoutText().toStdString();
  form.Button1Click();
  WaitForTheRun(form);
  EXPECT_EQ(ReadFile(dir / "data.txt"), LogAfterDraws(0));
  ExpectTheBitmapsOfABatchRun(dir);

  ASSERT_TRUE(form.OpenFolder(QString::fromStdString(other.string())));
  form.Button1Click();
  WaitForTheRun(form);
  EXPECT_EQ(ReadFile(other / "data.txt"), LogAfterDraws(0));
}

// The folder of the loaded scenario has gone: Reload says so and keeps what
// is loaded, and the next Start says that auv.txt is missing.
TEST(Window, ReloadOfAFolderThatHasGoneShowsTheErrorAndKeepsTheScenario) {
  const ScratchDir dir;
  const std::filesystem::path scenario = dir / "scenario";
  std::filesystem::create_directory(scenario);
  for (const char* name : {"auv.txt", "controller.txt"}) {
    std::filesystem::copy_file(FixturesDir() / "fixtures/one_of_each" / name, scenario / name);
  }
  TForm1 form(scenario);
  form.show();
  form.Button1Click();
  WaitForTheRun(form);
  const controller commands = form.commands();
  const auv robot = form.robot();
  ASSERT_EQ(commands.current, commands.count());
  std::filesystem::remove_all(scenario);

  const std::string cannotEnter = "cannot enter folder " + scenario.string() + ": No such file or directory";
  {
    const ErrorBoxes boxes;
    bool reloaded = true;
    EXPECT_EQ(OwnErrorLines([&] { reloaded = form.Reload(); }), "norvo-simu: " + cannotEnter + "\n");
    EXPECT_FALSE(reloaded);
    ASSERT_EQ(boxes.texts().size(), 1u);
    EXPECT_EQ(boxes.texts()[0], cannotEnter);
  }
  EXPECT_EQ(form.State(), WindowState::kDone);
  EXPECT_EQ(form.folder(), scenario);
  EXPECT_EQ(form.commands().count(), commands.count());
  EXPECT_EQ(form.commands().current, commands.current) << "the loaded list is kept as it was";
  EXPECT_EQ(form.robot().x, robot.x);
  EXPECT_EQ(form.robot().circleCount(), robot.circleCount());
  EXPECT_NE(form.ReadoutText().indexOf(QString::fromStdString("folder " + scenario.string())), -1);

  ClickAt(Surface(form), kBackground);
  const ErrorBoxes boxes;
  form.Button1Click();
  ASSERT_EQ(boxes.texts().size(), 1u);
  EXPECT_EQ(boxes.texts()[0], "cannot open auv.txt: No such file or directory");
  EXPECT_EQ(form.State(), WindowState::kFailed);
  EXPECT_FALSE(form.Button1->isVisible());
  EXPECT_FALSE(std::filesystem::exists(scenario)) << "a failed Start writes nothing";
}

TEST(Window, OpenLoadsAnotherFolderWithFreshViewsAndAFailedOneKeepsTheFirst) {
  const ScratchDir dir;
  dir.CopyScenario(FixturesDir() / "fixtures/one_of_each");
  const std::filesystem::path other = dir.path() / "other";
  std::filesystem::create_directory(other);
  {
    std::ofstream(other / "auv.txt") << "3 4 0 0\n0\n";
    std::ofstream(other / "controller.txt") << "1\nu 0 0 0.1\n";
  }
  const std::filesystem::path before = std::filesystem::current_path();
  TForm1 form(dir.path());
  form.show();
  form.Button1Click();
  WaitForTheRun(form);
  ASSERT_TRUE(form.views().images[0].HasGraphic());

  // "dir/" is the folder "dir", as at start-up.
  ASSERT_TRUE(form.OpenFolder(QString::fromStdString(other.string() + "/")));
  EXPECT_EQ(form.folder(), other);
  EXPECT_EQ(std::filesystem::current_path(), before);
  EXPECT_EQ(form.robot().x, 3);
  EXPECT_EQ(form.commands().count(), 1);
  for (const auto& image : form.views().images) EXPECT_FALSE(image.HasGraphic());
  EXPECT_NE(form.ReadoutText().indexOf(QString::fromStdString(other.string())), -1);

  const ErrorBoxes boxes;
  EXPECT_FALSE(form.OpenFolder(QString::fromStdString((dir.path() / "missing").string())));
  EXPECT_EQ(boxes.texts().size(), 1u);
  EXPECT_EQ(form.folder(), other);
  EXPECT_EQ(form.robot().x, 3);
  // The next Start runs in the folder that is loaded.
  form.Button1Click();
  WaitForTheRun(form);
  EXPECT_TRUE(std::filesystem::exists(other / "data.txt"));
}

// Each key is one command's: a key on two would be ambiguous, and Qt then
// runs neither. The buttons' tooltips name the keys their commands carry.
TEST(Window, EachKeyIsOneCommandsAndTheTooltipsNameThem) {
  const ScratchDir dir;
  dir.CopyScenario(FixturesDir() / "fixtures/one_of_each");
  TForm1 form(dir.path());
  std::map<QString, QString> owners;
  for (const QAction* action : form.actions()) {
    for (const QKeySequence& key : action->shortcuts()) {
      const auto [at, added] = owners.emplace(key.toString(), action->text());
      EXPECT_TRUE(added) << key.toString().toStdString() << " is " << at->second.toStdString() << "'s and "
                         << action->text().toStdString() << "'s";
    }
  }
  for (const char* key : {"Space", ".", "Esc", "[", "]", "Ctrl+R", "F5", "Ctrl+O", "F", "M", "Left", "Right", "Up",
                          "Down", "Home", "End", "PgUp", "PgDown"}) {
    EXPECT_TRUE(owners.contains(key)) << key;
  }
  EXPECT_TRUE(form.panel->pause->toolTip().endsWith("(Space)")) << form.panel->pause->toolTip().toStdString();
  EXPECT_TRUE(form.panel->step->toolTip().endsWith("(. or Right)")) << form.panel->step->toolTip().toStdString();
  EXPECT_TRUE(form.panel->reload->toolTip().endsWith("(Ctrl+R, F5)")) << form.panel->reload->toolTip().toStdString();
  EXPECT_TRUE(form.panel->pace->toolTip().endsWith("([ slower, ] faster)")) << form.panel->pace->toolTip().toStdString();
}

TEST(Window, KeysDriveTheRunWhereverTheFocusIsButInMemo1) {
  const ScratchDir dir;
  WriteEndlessRun(dir);
  TForm1 form(dir.path());
  ASSERT_TRUE(ShowActive(form));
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
  EXPECT_EQ(StepLines(ReadFile(dir / "data.txt")), paused + 2);
}

TEST(Window, BracketKeysChangeThePaceWhichIsRememberedAndCommandLinePaceIsNot) {
  const ScopedSettings settings;
  const ScratchDir dir;
  dir.CopyScenario(FixturesDir() / "fixtures/one_of_each");
  {
    TForm1 form(dir.path());
    EXPECT_TRUE(form.CurrentPace().AsFastAsPossible()) << "as fast as possible the first time";
    ASSERT_TRUE(ShowActive(form));
    form.SetPace(Pace(10), false);
    QTest::keyClick(form.Button1, Qt::Key_BracketLeft);
    EXPECT_EQ(form.CurrentPace(), Pace(5));
    QTest::keyClick(form.Button1, Qt::Key_BracketRight);
    QTest::keyClick(form.Button1, Qt::Key_BracketRight);
    EXPECT_EQ(form.CurrentPace(), Pace(20));
  }
  {
    TForm1 form(dir.path());
    EXPECT_EQ(form.CurrentPace(), Pace(20)) << "the pace chosen last time";
    form.SetPace(Pace(7), false);
  }
  TForm1 form(dir.path());
  EXPECT_EQ(form.CurrentPace(), Pace(20)) << "a pace not chosen in the window is not remembered";
}

// What the lenient readers did is in the readout, never in a box.
TEST(Window, LenientReadingIsShownInTheReadoutWithoutABox) {
  const ScratchDir dir;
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
  TForm1 form(dir.path());
  form.show();
  QTest::qWait(50);
  EXPECT_EQ(boxes, 0);
  EXPECT_NE(form.ReadoutText().indexOf("auv.txt: 1 line read leniently"), -1) << form.ReadoutText().toStdString();
  EXPECT_TRUE(form.panel->readout->toolTip().startsWith("auv.txt:3: ")) << form.panel->readout->toolTip().toStdString();
}

// Focus moves to the control of the new state before the old one hides
// or is disabled, so that it never walks on to Memo1 or scrolls the layout;
// the robot's marker shows on every view while the run goes, paused and
// once it is over, until M hides it; it is never in a picture.
TEST(Window, FocusFollowsTheRunWithoutScrollingAndTheMarkerShowsUntilMHidesIt) {
  const ScratchDir dir;
  WriteEndlessRun(dir);
  TForm1 form(dir.path());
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
  EXPECT_FALSE(form.IsRunning()) << "Space presses no button";
  QTest::keyClick(form.Button1, Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([&] { return form.IsRunning(); }, 2000)) << "Return presses Start";
  EXPECT_EQ(QApplication::focusWidget(), form.panel->pause);
  ASSERT_TRUE(QTest::qWaitFor([&] { return form.Position()->steps > 3; }, 5000));
  EXPECT_TRUE(form.Image2->marker().has_value());
  EXPECT_TRUE(form.Image4->marker().has_value());
  form.PauseOrResume();
  for (ImageWidget* image : {form.Image1, form.Image2, form.Image3, form.Image4}) {
    EXPECT_TRUE(image->marker().has_value()) << "paused, the robot stays marked";
  }
  form.panel->step->setFocus();
  form.PauseOrResume();
  EXPECT_EQ(QApplication::focusWidget(), form.panel->pause) << "Step is disabled while running";
  form.StopRun();
  EXPECT_EQ(QApplication::focusWidget(), form.timeline->slider);
  ASSERT_TRUE(form.Image4->marker().has_value()) << "over, the robot stays marked";
  const QPointF expected(form.views().frames[3].CurrentMapping().X(form.robot().x) + 0.5,
                         form.views().frames[3].CurrentMapping().Y(form.robot().y) + 0.5);
  EXPECT_NEAR(form.Image4->PictureToWidget().map(form.Image4->marker()->position + QPointF(0.5, 0.5)).x(), expected.x(), 1e-3);
  EXPECT_NEAR(form.Image4->PictureToWidget().map(form.Image4->marker()->position + QPointF(0.5, 0.5)).y(), expected.y(), 1e-3);
  form.views().BringUpToDate();
  const QImage before = form.views().images[3].Picture();
  QTest::keyClick(form.panel->reload, Qt::Key_M);
  EXPECT_FALSE(form.Image4->marker().has_value()) << "M hides it";
  EXPECT_EQ(form.views().images[3].Picture(), before) << "the marker is never in the picture";
  QTest::keyClick(form.panel->reload, Qt::Key_M);
  EXPECT_TRUE(form.Image4->marker().has_value()) << "M shows it again";
  EXPECT_EQ(scrolled(), QPoint(0, 0));
}

TEST(Window, TheLayoutScrollsInAWindowSmallerThanIt) {
  const ScratchDir dir;
  dir.CopyScenario(FixturesDir() / "fixtures/one_of_each");
  TForm1 form(dir.path());
  form.show();
  form.resize(1124, 582);
  auto* area = form.findChild<QScrollArea*>();
  ASSERT_NE(area, nullptr);
  // On X the window manager applies the size, after the first map's.
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        return form.size() == QSize(1124, 582) && area->horizontalScrollBar()->isVisible() &&
               area->verticalScrollBar()->isVisible();
      },
      5000))
      << form.width() << " x " << form.height();
  area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
  area->horizontalScrollBar()->setValue(area->horizontalScrollBar()->maximum());
  const QRect shown = area->viewport()->rect();
  for (ImageWidget* image : {form.Image3, form.Image4}) {
    const QRect onScreen(image->mapTo(area->viewport(), QPoint(0, 0)), image->size());
    EXPECT_TRUE(shown.intersects(onScreen));
  }
  EXPECT_EQ(form.Image4->geometry(), QRect(24, 376, 353, 353)) << "positions within the layout stay";
}

// On a screen of 800 x 600 (or 1600 x 900 at a scale of 2) Fit's layout is
// wider than the window: it scrolls, as the fixed layout does, and never
// pushes the window past the screen, where its frame's buttons would be out
// of reach, nor keeps it wider once Fit is off.
TEST(Window, FitScrollsInAWindowSmallerThanItsLayoutAndNeverGrowsTheWindow) {
  const ScopedSettings settings;
  const ScratchDir dir;
  dir.CopyScenario(FixturesDir() / "fixtures/one_of_each");
  TForm1 form(dir.path());
  form.show();
  // A window manager places and sizes a new window in its own time: the
  // size asked for is asked once the window is on screen.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  const auto sized = [&form] { return QTest::qWaitFor([&] { return form.size() == QSize(800, 600); }, 5000); };
  form.resize(800, 600);
  ASSERT_TRUE(sized()) << form.width() << " x " << form.height();
  form.SetFit(true, false);
  EXPECT_TRUE(sized()) << "Fit does not widen the window: " << form.width() << " x " << form.height();
  EXPECT_LE(form.minimumSize().width(), 800);
  // The readout's right edge can be scrolled into view.
  QScrollArea* fitScroll = nullptr;
  for (auto* area : form.findChildren<QScrollArea*>()) {
    if (area->isVisible()) fitScroll = area;
  }
  ASSERT_NE(fitScroll, nullptr) << "Fit's layout is in a scroll area";
  ASSERT_TRUE(fitScroll->isAncestorOf(form.panel));
  fitScroll->horizontalScrollBar()->setValue(fitScroll->horizontalScrollBar()->maximum());
  const QRect panelShown(form.panel->mapTo(fitScroll->viewport(), QPoint(0, 0)), form.panel->size());
  EXPECT_TRUE(fitScroll->viewport()->rect().contains(QPoint(panelShown.right(), panelShown.top())))
      << "the panel's right edge, scrolled to";
  EXPECT_GE(form.timeline->slider->width(), 160) << "the timeline keeps room to drag";
  form.SetFit(false, false);
  EXPECT_TRUE(sized()) << "the fixed layout keeps the window's size: " << form.width() << " x " << form.height();
}


// Fit gives the four views one size, each under its caption, and shows
// the panel, the plots, the text box and a timeline across the window,
// without scrolling, down to 880 x 480.
TEST(Window, FitShowsEveryPartWithViewsOfOneSizeDownToTheSmallestWindow) {
  const ScopedSettings settings;
  const ScratchDir dir;
  dir.CopyScenario(FixturesDir() / "fixtures/one_of_each");
  TForm1 form(dir.path());
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  form.SetFit(true, false);
  for (const QSize size : {QSize(880, 480), QSize(1124, 582), QSize(1600, 900)}) {
    SCOPED_TRACE(std::to_string(size.width()) + " x " + std::to_string(size.height()));
    form.resize(size);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.size() == size; }, 5000));
    QApplication::processEvents();
    const QRect window = form.rect();
    const auto onWindow = [&form](const QWidget* widget) {
      return QRect(widget->mapTo(&form, QPoint(0, 0)), widget->size());
    };
    const std::array<ImageWidget*, 4> images{form.Image1, form.Image2, form.Image3, form.Image4};
    for (std::size_t i = 0; i < images.size(); ++i) {
      const QRect view = onWindow(images[i]);
      EXPECT_EQ(images[i]->size(), form.Image1->size()) << "view " << i + 1;
      EXPECT_EQ(view.width(), view.height()) << "view " << i + 1;
      EXPECT_GE(view.width(), 120) << "view " << i + 1;
      EXPECT_TRUE(window.contains(view)) << "view " << i + 1;
      // Its caption right above it.
      const QString number = QString::number(i + 1) + "  ";
      bool captioned = false;
      for (const QLabel* label : images[i]->parentWidget()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
        const QRect at = onWindow(label);
        captioned = captioned || (label->isVisible() && label->text().startsWith(number) && at.bottom() < view.top() &&
                                  view.top() - at.bottom() <= 4 && at.left() == view.left());
      }
      EXPECT_TRUE(captioned) << "view " << i + 1;
    }
    const std::pair<const QWidget*, const char*> parts[] = {
        {form.Memo1, "text box"}, {form.panel, "panel"}, {form.plot, "plots"}, {form.timeline, "timeline"}};
    for (const auto& [part, name] : parts) {
      EXPECT_TRUE(part->isVisible()) << name;
      const QRect at = onWindow(part);
      EXPECT_TRUE(window.contains(at)) << name << " at " << at.x() << ", " << at.y() << " " << at.width() << " x "
                                       << at.height();
    }
    // Across the window, right of Start.
    const QRect timeline = onWindow(form.timeline);
    EXPECT_LE(window.right() - timeline.right(), 12);
    EXPECT_LE(timeline.left() - onWindow(form.Button1).right(), 40);
    EXPECT_GE(form.timeline->slider->width(), window.width() / 3);
    EXPECT_GE(form.plot->height(), 100);
    // The readout keeps four lines, the findings three or as many as
    // there are (eight when there is room).
    EXPECT_GE(form.panel->readout->height(), 4 * form.panel->readout->fontMetrics().lineSpacing());
    const QPlainTextEdit& findings = *form.panel->findings;
    ASSERT_TRUE(findings.isVisible());
    EXPECT_GE(findings.viewport()->height(),
              std::min(3, findings.document()->blockCount()) * findings.fontMetrics().lineSpacing());
  }
  // A zoomed view stays in its square, however far it is dragged: the
  // picture covers the square, which the clipping keeps it to.
  ImageWidget& view = *form.Image2;
  const QPointF middle = view.Square().center();
  QWheelEvent wheel(middle, view.mapToGlobal(middle), QPoint(), QPoint(0, 600), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(&view, &wheel);
  ASSERT_GT(view.Zoom(), 2.0);
  const QRectF picture(0, 0, Views::kSize, Views::kSize);
  for (const QPoint drag : {QPoint(5000, 0), QPoint(0, -5000), QPoint(-9000, 9000)}) {
    QTest::mousePress(&view, Qt::LeftButton, {}, middle.toPoint());
    QMouseEvent move(QEvent::MouseMove, middle + QPointF(drag), view.mapToGlobal(middle + QPointF(drag)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &move);
    QTest::mouseRelease(&view, Qt::LeftButton, {}, middle.toPoint() + drag);
    const QRectF shown = view.PictureToWidget().mapRect(picture);
    EXPECT_TRUE(shown.adjusted(-0.5, -0.5, 0.5, 0.5).contains(view.Square())) << drag.x() << ", " << drag.y();
  }
}

// The timeline's groove moves a twentieth of the run, and its field goes
// to the step typed in, clamped to the run; anything else is refused.
TEST(Window, TheTimelinesGrooveAndFieldReachAnyStep) {
  const ScopedSettings settings;
  const ScratchDir dir;
  dir.CopyScenario(FixturesDir() / "golden/basic");
  TForm1 form(dir.path());
  ASSERT_TRUE(ShowActive(form));
  form.Button1->click();
  WaitForTheRun(form);
  ASSERT_EQ(form.RunSteps(), 1430);
  EXPECT_EQ(form.timeline->slider->pageStep(), 1430 / 20);
  EXPECT_FALSE(Timeline::StepOf("").has_value());
  for (const char* refused : {"-3", "1e3", "12a", "4.5", "99999999999999999999999"}) {
    EXPECT_FALSE(Timeline::StepOf(refused).has_value()) << refused;
  }
  const struct {
    const char* typed;
    long long step;
  } cases[] = {{"57", 57}, {" 1000 ", 1000}, {"0", 0}, {"5000", 1430}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    if (c.step == 1430) form.ShowStep(3);
    form.timeline->goTo->setText(c.typed);
    QTest::keyClick(form.timeline->goTo, Qt::Key_Return);
    EXPECT_EQ(form.TimelineStep(), c.step);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form.TimelineDrawing(); }, 5000));
    EXPECT_EQ(form.ShownStep(), c.step);
  }
}

// Where no display can be opened the window mode says so in one line,
// names --batch, and ends with status 2 before Qt is asked (which would
// abort with 134).
TEST(Window, WithoutADisplayTheWindowModeSaysSoAndEndsWithStatusTwo) {
  const ScratchDir dir;
  dir.CopyScenario(FixturesDir() / "fixtures/one_of_each");
  struct Case {
    const char* name;
    const char* display;  // nullptr: unset
    std::string line;
  };
  const Case cases[] = {
      {"DISPLAY unset", nullptr,
       "norvo-simu: no display (DISPLAY is not set); use --batch for a run without a window\n"},
      {"no X server on it", ":64999",
       "norvo-simu: no display (no X server answers on DISPLAY :64999); use --batch for a run without a window\n"},
  };
  std::vector<std::pair<const char*, std::optional<std::string>>> saved;
  for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    saved.emplace_back(name, value == nullptr ? std::nullopt : std::optional<std::string>(value));
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& [name, value] : saved) unsetenv(name);
    if (c.display != nullptr) setenv("DISPLAY", c.display, 1);
    const testing::ProgramResult result = testing::RunSimulator({dir.path().string()});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, c.line);
    EXPECT_FALSE(std::filesystem::exists(dir / "data.txt"));
  }
  for (const auto& [name, value] : saved) {
    if (value) setenv(name, value->c_str(), 1);
    else unsetenv(name);
  }
}

// Every key of the run, pressed from every control that can take the
// focus, acts on the run, and no key ever moves the focus into Memo1.
TEST(Window, EveryKeyOfTheRunWorksFromEveryControlAndNoneLeadsIntoMemo1) {
  const ScopedSettings settings;
  const ScratchDir dir;
  WriteEndlessRun(dir);
  TForm1 form(dir.path());
  ASSERT_TRUE(ShowActive(form));
  // In Ready: the arrows from Start stay off Memo1.
  for (const Qt::Key key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down}) {
    form.Button1->setFocus();
    QTest::keyClick(form.Button1, key);
    EXPECT_EQ(QApplication::focusWidget(), form.Button1) << key;
  }
  form.Button1Click();
  form.PauseOrResume();
  for (int i = 0; i < 30; ++i) form.StepPaused();
  ASSERT_EQ(form.State(), WindowState::kPaused);
  std::vector<QWidget*> focusable;
  for (QWidget* widget : form.findChildren<QWidget*>()) {
    // The text boxes keep their keys: Memo1 and the timeline's go-to field.
    if (widget != form.Memo1 && widget != form.timeline->goTo && (widget->focusPolicy() & Qt::TabFocus) &&
        widget->isVisibleTo(&form) &&
        widget->isEnabled()) {
      focusable.push_back(widget);
    }
  }
  ASSERT_GE(focusable.size(), 6u);
  for (QWidget* widget : focusable) {
    SCOPED_TRACE(widget->metaObject()->className() + std::string(" ") + widget->objectName().toStdString() +
                 std::string(" ") + (qobject_cast<QAbstractButton*>(widget)
                                         ? qobject_cast<QAbstractButton*>(widget)->text().toStdString()
                                         : std::string()));
    const auto press = [&](Qt::Key key) {
      widget->setFocus();
      ASSERT_EQ(QApplication::focusWidget(), widget);
      QTest::keyClick(widget, key);
      EXPECT_NE(QApplication::focusWidget(), form.Memo1) << "key " << key;
    };
    // The step a key asked for, once the event loop has drawn it.
    const auto shown = [&] {
      EXPECT_TRUE(QTest::qWaitFor([&] { return !form.TimelineDrawing(); }, 5000));
      return form.ShownStep();
    };
    const long long steps = form.RunSteps();
    press(Qt::Key_Left);
    EXPECT_EQ(shown(), steps - 1) << "Left goes back one step";
    press(Qt::Key_Home);
    EXPECT_EQ(shown(), 0);
    press(Qt::Key_PageDown);
    EXPECT_EQ(shown(), std::max<long long>(1, steps / 20));
    press(Qt::Key_End);
    EXPECT_EQ(shown(), steps);
    press(Qt::Key_PageUp);
    EXPECT_EQ(shown(), steps - std::max<long long>(1, steps / 20));
    press(Qt::Key_Right);
    EXPECT_EQ(shown(), steps - std::max<long long>(1, steps / 20) + 1) << "Right goes on one step";
    press(Qt::Key_End);
    press(Qt::Key_Right);
    EXPECT_EQ(form.RunSteps(), steps + 1) << "at the live end Right is Step";
    press(Qt::Key_Period);
    EXPECT_EQ(form.RunSteps(), steps + 2);
    press(Qt::Key_Up);
    press(Qt::Key_Down);
    const Pace pace = form.CurrentPace();
    press(Qt::Key_BracketLeft);
    EXPECT_EQ(form.CurrentPace(), pace.Slower());
    press(Qt::Key_BracketRight);
    EXPECT_EQ(form.CurrentPace(), pace);
    press(Qt::Key_M);
    EXPECT_FALSE(form.MarkerVisible());
    press(Qt::Key_M);
    EXPECT_TRUE(form.MarkerVisible());
    press(Qt::Key_Space);
    EXPECT_EQ(form.State(), WindowState::kRunning) << "Space resumes";
    // Step is disabled while the steps go on: from wherever the focus went.
    if (widget->isEnabled()) {
      press(Qt::Key_Space);
    } else {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    }
    EXPECT_EQ(form.State(), WindowState::kPaused) << "Space pauses";
    ASSERT_EQ(form.State(), WindowState::kPaused);
  }
  // The keys typed into Memo1 are Memo1's.
  const long long steps = form.RunSteps();
  form.Memo1->setFocus();
  QTest::keyClick(form.Memo1, Qt::Key_Left);
  QTest::keyClick(form.Memo1, Qt::Key_Period);
  EXPECT_EQ(form.RunSteps(), steps);
  EXPECT_EQ(form.ShownStep(), steps);
  focusable.front()->setFocus();
  QTest::keyClick(focusable.front(), Qt::Key_Escape);
  EXPECT_EQ(form.State(), WindowState::kStopped);
}

// Timeline keys pressed while a step is being drawn are merged, the last
// position wins, and the window goes on taking its keys: Escape during a
// drawing stops the paused run. The step drawn is the batch run's.
TEST(Window, TimelineKeysDuringADrawingAreMergedAndTheWindowGoesOnAnswering) {
  const ScratchDir dir;
  WriteEndlessRun(dir);
  TForm1 form(dir.path());
  ASSERT_TRUE(ShowActive(form));
  const auto press = [](Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); };
  form.Button1Click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return form.RunSteps() >= 5000; }, 60000));
  form.PauseOrResume();
  const long long steps = form.RunSteps();
  for (int i = 0; i < 10; ++i) press(Qt::Key_Left);
  EXPECT_EQ(form.TimelineStep(), steps - 10) << "each Left from where the last one went";
  EXPECT_TRUE(form.TimelineDrawing());
  EXPECT_EQ(form.ShownStep(), steps) << "the views stay as they were until the step is drawn";
  press(Qt::Key_PageUp);
  const long long wanted = steps - 10 - std::max<long long>(1, steps / 20);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !form.TimelineDrawing(); }, 5000));
  EXPECT_EQ(form.ShownStep(), wanted);
  const std::filesystem::path shown = dir / "shown";
  const std::filesystem::path batch = dir / "batch";
  std::filesystem::create_directories(shown);
  std::filesystem::create_directories(batch);
  ASSERT_EQ(form.SaveViewsAtShownStep(shown), std::nullopt);
  for (const char* name : {"auv.txt", "controller.txt"}) std::filesystem::copy_file(dir / name, batch / name);
  ASSERT_EQ(testing::RunSimulator({"--batch", "--max-steps", std::to_string(wanted), batch.string()}).status, 0);
  for (const char* name : kBitmaps) EXPECT_TRUE(ReadFile(shown / name) == ReadFile(batch / name)) << name;
  // Home, then Escape before the event loop has drawn it.
  press(Qt::Key_Home);
  EXPECT_TRUE(form.TimelineDrawing());
  press(Qt::Key_Escape);
  EXPECT_EQ(form.State(), WindowState::kStopped);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !form.TimelineDrawing(); }, 5000));
  EXPECT_EQ(form.ShownStep(), 0);
}

// The readout and the plots follow the timeline: step k's pose, inputs and
// range, and the plots' cursor on it; a click in the plot moves it.
TEST(Window, TheReadoutAndThePlotsShowTheStepOfTheTimeline) {
  const ScratchDir dir;
  dir.CopyScenario(FixturesDir() / "golden/basic");
  TForm1 form(dir.path());
  form.resize(1600, 900);
  form.show();
  form.Button1Click();
  WaitForTheRun(form);
  const std::vector<std::string> lines = [&] {
    std::vector<std::string> all;
    std::istringstream log(ReadFile(dir / "data.txt"));
    for (std::string line; std::getline(log, line);) {
      if (line.starts_with("  ")) all.push_back(line);
    }
    return all;
  }();
  ASSERT_EQ(static_cast<long long>(lines.size()), form.RunSteps());
  constexpr long long k = 57;
  form.ShowStep(k);
  std::istringstream fields(lines[k - 1]);
  std::string kText, x, y, theta, v, u1, u2, d;
  fields >> kText >> x >> y >> theta >> v >> u1 >> u2 >> d;
  const std::string text = form.ReadoutText().toStdString();
  EXPECT_NE(text.find("step 57   t = 5.7"), std::string::npos) << text;
  EXPECT_NE(text.find("x = " + x + "  y = " + y), std::string::npos) << text;
  EXPECT_NE(text.find("(log " + theta + ")  v = " + v), std::string::npos) << text;
  EXPECT_NE(text.find("u1 = " + u1 + "  u2 = " + u2 + "  d = " + d), std::string::npos) << text;
  EXPECT_NE(text.find("timeline at step 57 of"), std::string::npos) << text;
  EXPECT_EQ(form.plot->Cursor(), k);
  EXPECT_EQ(form.timeline->ShownStep(), k);
  const int x900 = form.plot->width() * 9 / 10;
  const long long picked = form.plot->StepAt(x900);
  QTest::mouseClick(form.plot, Qt::LeftButton, {}, QPoint(x900, form.plot->height() / 2));
  EXPECT_EQ(form.TimelineStep(), picked);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !form.TimelineDrawing(); }, 5000));
  EXPECT_EQ(form.ShownStep(), picked);
  EXPECT_GT(picked, form.RunSteps() / 2);
  EXPECT_EQ(form.plot->Cursor(), picked);

  // For a paper: a PNG wide enough to print, of the plots alone (no check
  // box, no cursor: the same bytes wherever the cursor is), or a vector PDF;
  // any other name is refused and leaves its file as it was.
  ASSERT_EQ(form.ExportPlot(dir / "plot.png"), std::nullopt);
  const QImage exported(QString::fromStdString((dir / "plot.png").string()), "PNG");
  EXPECT_GE(exported.width(), 1600);
  form.ShowStep(3);
  ASSERT_EQ(form.ExportPlot(dir / "again.PNG"), std::nullopt);
  EXPECT_TRUE(ReadFile(dir / "again.PNG") == ReadFile(dir / "plot.png")) << "the cursor is not exported";
  ASSERT_EQ(form.ExportPlot(dir / "plot.pdf"), std::nullopt);
  EXPECT_TRUE(ReadFile(dir / "plot.pdf").starts_with("%PDF-"));
  dir.Write("plot.svg", "older");
  const auto refused = form.ExportPlot(dir / "plot.svg");
  ASSERT_TRUE(refused.has_value());
  EXPECT_EQ(*refused, "cannot write plot.svg: the plot is written as .pdf or .png");
  EXPECT_EQ(ReadFile(dir / "plot.svg"), "older");
  EXPECT_NE(form.ExportPlot(dir / "no/such/folder/plot.png"), std::nullopt);

  // Export data writes what the data set's data.csv holds for the run.
  ASSERT_EQ(form.ExportData(dir / "run.csv"), std::nullopt);
  const std::filesystem::path out = dir / "dataset";
  ASSERT_EQ(testing::RunSimulator({"--batch", "--no-views", "--export", "csv", "--out", out.string(), dir.path().string()})
                .status,
            0);
  EXPECT_EQ(ReadFile(dir / "run.csv"), ReadFile(out / "data.csv"));
}

// The time axis zooms about the step under the wheel, down to ten steps,
// and a click then picks a step of the span shown; the columns and the
// values at a step are those of the span.
TEST(Window, ThePlotsTimeAxisZoomsAndShowsTheValuesOfTheSpan) {
  RunTrace trace;
  for (long long k = 1; k <= 1000; ++k) {
    StepSample step;
    step.k = k;
    step.d = static_cast<double>(k);
    // Past pi: plotted wrapped, as the readout shows it.
    step.after.theta = 0.01 * static_cast<double>(k);
    trace.Add(step);
  }
  RunPlot plot(nullptr);
  plot.resize(600, 300);
  plot.SetTrace(&trace, 0.1);
  EXPECT_EQ(plot.ShownSteps(), (std::pair<long long, long long>{1, 1000}));
  const QRect area = plot.PlotArea();
  EXPECT_EQ(plot.StepAt(area.left()), 1);
  EXPECT_EQ(plot.StepAt(area.right()), 1000);

  plot.ZoomTime(0.1, 500);
  const auto [first, last] = plot.ShownSteps();
  EXPECT_LE(first, 500);
  EXPECT_GE(last, 500);
  EXPECT_NEAR(static_cast<double>(last - first), 99.9, 1.0);
  EXPECT_EQ(plot.StepAt(area.left()), first);
  EXPECT_EQ(plot.StepAt(area.right()), last);
  const auto columns = RunPlot::DecimateAll(trace, 10, first, last)[RunPlot::kRange];
  EXPECT_EQ(columns.front().least, static_cast<double>(first));
  EXPECT_EQ(columns.back().most, static_cast<double>(last));
  for (int i = 0; i < 10; ++i) plot.ZoomTime(0.1, 500);
  EXPECT_EQ(plot.ShownSteps().second - plot.ShownSteps().first, 9) << "ten steps at the least";
  plot.ZoomTime(1000.0, 500);
  EXPECT_EQ(plot.ShownSteps(), (std::pair<long long, long long>{1, 1000})) << "zoomed out to the whole run";

  const struct {
    long long k;
    double theta;
  } headings[] = {{100, 1.0}, {400, 4.0 - 2 * std::numbers::pi}, {1000, 10.0 - 4 * std::numbers::pi}};
  for (const auto& h : headings) {
    const RunPlot::Column at = RunPlot::ValueAt(trace, RunPlot::kHeading, h.k);
    EXPECT_NEAR(at.least, h.theta, 1e-12) << h.k;
    EXPECT_EQ(at.least, at.most) << h.k;
  }
  EXPECT_TRUE(std::isnan(RunPlot::ValueAt(trace, RunPlot::kRange, 1001).least));
}

// A scale label of many digits is never clipped: the plots move right of
// the widest.
TEST(Window, ThePlotsScaleLabelsFitTheirMargin) {
  RunTrace trace;
  for (const double d : {-1.224e+04, 3.0, 2.5e+07, -1.234e+300}) {
    StepSample step;
    step.k = trace.Steps() + 1;
    step.d = d;
    trace.Add(step);
  }
  RunPlot plot(nullptr);
  plot.resize(400, 300);
  plot.SetTrace(&trace, 0.1);
  QFont small = plot.font();
  small.setPixelSize(10);
  const QFontMetrics metrics(small);
  for (const char* label : {"-1.224e+04", "2.5e+07", "-1.234e+300"}) {
    EXPECT_GT(plot.PlotArea().left(), metrics.horizontalAdvance(label)) << label;
  }
}

// Decimation keeps, per column, the least and the greatest value of the
// steps in it: nothing between two pixels is lost, nor when a long run's
// trace has merged its steps into buckets.
TEST(Window, ThePlotKeepsTheLeastAndGreatestValueOfEachColumn) {
  const double n = std::nan("");
  const auto traceOf = [](const std::vector<double>& ranges) {
    RunTrace trace;
    for (std::size_t i = 0; i < ranges.size(); ++i) {
      StepSample step;
      step.k = static_cast<long long>(i) + 1;
      step.d = ranges[i];
      step.after.v = 2 * ranges[i];
      trace.Add(step);
    }
    return trace;
  };
  const std::vector<double> six = {1.0, 5.0, -2.0, 3.0, 4.0, 0.5};
  struct Case {
    std::vector<double> ranges;
    int width;
    RunPlot::Quantity quantity;
    std::vector<std::pair<double, double>> columns;  // nan: empty
  };
  const Case cases[] = {
      // Step i of n in column i (width - 1) / (n - 1), rounded down: the
      // last step at the right edge, as the cursor is drawn.
      {six, 3, RunPlot::kRange, {{-2, 5}, {3, 4}, {0.5, 0.5}}},
      {six, 2, RunPlot::kSpeed, {{-4, 10}, {1, 1}}},
      {{1.0, 5.0}, 4, RunPlot::kRange, {{1, 1}, {n, n}, {n, n}, {5, 5}}},
      {{1.0}, 2, RunPlot::kRange, {{1, 1}, {n, n}}},
      {{}, 2, RunPlot::kRange, {{n, n}, {n, n}}},
      // A value that is not finite is left out of its column.
      {{1.0, std::numeric_limits<double>::infinity(), n, 2.0}, 2, RunPlot::kRange, {{1, 1}, {2, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.ranges.size()) + " steps on " + std::to_string(c.width));
    const auto columns = RunPlot::Decimate(traceOf(c.ranges), c.quantity, c.width);
    ASSERT_EQ(columns.size(), c.columns.size());
    for (std::size_t i = 0; i < columns.size(); ++i) {
      if (std::isnan(c.columns[i].first)) {
        EXPECT_TRUE(std::isnan(columns[i].least) && std::isnan(columns[i].most)) << i;
      } else {
        EXPECT_EQ(columns[i].least, c.columns[i].first) << i;
        EXPECT_EQ(columns[i].most, c.columns[i].second) << i;
      }
    }
  }
  // A run longer than the trace keeps: its buckets merge two by two, and a
  // column still has the least and the greatest of its steps.
  const long long steps = static_cast<long long>(RunTrace::kMaxBuckets) * 3 + 5;
  RunTrace trace;
  std::vector<std::pair<double, double>> expected(4, {1e300, -1e300});
  for (long long k = 1; k <= steps; ++k) {
    StepSample step;
    step.k = k;
    step.d = std::sin(static_cast<double>(k) * 0.001) + (k == 200000 ? 9.0 : 0.0) - (k == 300000 ? 7.0 : 0.0);
    trace.Add(step);
    auto& column = expected[static_cast<std::size_t>((k - 1) * 3 / (steps - 1))];
    column = {std::min(column.first, step.d), std::max(column.second, step.d)};
  }
  EXPECT_EQ(trace.Steps(), steps);
  EXPECT_EQ(trace.Grain(), 4);
  EXPECT_LE(trace.Buckets().size(), RunTrace::kMaxBuckets);
  const auto columns = RunPlot::Decimate(trace, RunPlot::kRange, 4);
  for (std::size_t i = 0; i < 4; ++i) {
    // A bucket lies in the column of its first step: the edges of a column
    // may take up to a bucket of its neighbour's steps.
    EXPECT_LE(columns[i].least, expected[i].first) << i;
    EXPECT_GE(columns[i].most, expected[i].second) << i;
  }
  EXPECT_EQ(columns[1].most, expected[1].second) << "the spike";
  EXPECT_EQ(columns[2].least, expected[2].first) << "the dip";
}

// The pixels of `widget` on screen darker than mid-grey: the walls.
int DarkPixels(QWidget* widget) {
  const QImage image = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
  int dark = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) dark += qGray(image.pixel(x, y)) < 100 ? 1 : 0;
  }
  return dark;
}

// Before a run and after Open every view shows the world, on screen only:
// the pictures stay empty and a run's bitmaps are those of --batch.
TEST(Window, TheViewsShowTheWorldBeforeAStartAndAfterOpen) {
  const ScratchDir dir;
  dir.CopyScenario(FixturesDir() / "fixtures/one_of_each");
  const std::filesystem::path other = dir / "other";
  std::filesystem::create_directory(other);
  testing::WriteFile(other / "auv.txt", "0 0 0 0\n0\n-5 -5 5 5\n");
  testing::WriteFile(other / "controller.txt", "1\nu 0 0 0.3\n");
  TForm1 form(dir.path());
  form.show();
  for (ImageWidget* image : {form.Image1, form.Image2, form.Image3, form.Image4}) {
    EXPECT_TRUE(image->ShowsPreview());
    EXPECT_GT(DarkPixels(image), 100) << "the walls show";
  }
  for (const auto& image : form.views().images) EXPECT_FALSE(image.HasGraphic()) << "on screen only";
  form.Button1Click();
  WaitForTheRun(form);
  EXPECT_FALSE(form.Image1->ShowsPreview());
  ExpectTheBitmapsOfABatchRun(dir);

  ASSERT_TRUE(form.OpenFolder(QString::fromStdString(other.string())));
  const int before = DarkPixels(form.Image4);
  EXPECT_TRUE(form.Image4->ShowsPreview());
  EXPECT_GT(before, 100) << "the diagonal wall shows";
}

// A Start reads auv.txt again: when its run draws nothing, the previews
// show the world it read, not the one before.
TEST(Window, APreviewShowsTheWorldTheLastStartRead) {
  const ScratchDir dir;
  dir.Write("auv.txt", "0 0 0 0\n0\n");
  dir.Write("controller.txt", "0\n");
  TForm1 form(dir.path());
  form.show();
  ASSERT_TRUE(form.Image4->ShowsPreview());
  EXPECT_LT(DarkPixels(form.Image4), 10) << "an empty world";
  dir.Write("auv.txt", "0 0 0 0\n0\n-5 -5 5 5\n");
  form.Button1Click();
  WaitForTheRun(form);
  ASSERT_TRUE(form.Image4->ShowsPreview());
  EXPECT_GT(DarkPixels(form.Image4), 100) << "the diagonal wall read by Start shows";
}

// The readout keeps the folder on one line, elided in its middle with the
// whole path in its tooltip; the findings are in a text that can be copied.
TEST(Window, TheReadoutElidesTheFolderAndTheFindingsCanBeCopied) {
  const ScratchDir dir;
  const std::filesystem::path deep = dir / std::string(120, 'a') / std::string(80, 'b');
  std::filesystem::create_directories(deep);
  testing::WriteFile(deep / "auv.txt", "0 0 0 0\n1\n1,5 2 3\n");
  testing::WriteFile(deep / "controller.txt", "1\nu 0.1 0,08 10\n");
  TForm1 form(deep);
  form.show();
  QTest::qWait(20);
  const QString folderLine = form.panel->folder->text();
  EXPECT_TRUE(folderLine.contains(QChar(0x2026))) << folderLine.toStdString();
  EXPECT_LE(form.panel->folder->fontMetrics().horizontalAdvance(folderLine), form.panel->width());
  EXPECT_EQ(form.panel->folder->toolTip().toStdString(), deep.string());
  EXPECT_FALSE(form.panel->readout->text().contains(QString::fromStdString(deep.string())));
  ASSERT_TRUE(form.panel->findings->isVisible());
  const QString findings = form.panel->findings->toPlainText();
  EXPECT_TRUE(findings.contains("auv.txt:3: cx is 1, read from the start of \"1,5\"")) << findings.toStdString();
  EXPECT_TRUE(findings.contains("controller.txt:2: u2 is 0, read from the start of \"0,08\"")) << findings.toStdString();
  // Both show at once, above the scroll bar the long lines bring, and the
  // box takes no more: the readout keeps every line of its own.
  const QPlainTextEdit& box = *form.panel->findings;
  EXPECT_TRUE(box.horizontalScrollBar()->isVisible());
  EXPECT_GE(box.viewport()->height(), 2 * box.fontMetrics().lineSpacing());
  const QLabel& readout = *form.panel->readout;
  EXPECT_GE(readout.height(), readout.heightForWidth(readout.width())) << readout.text().toStdString();
  form.panel->copy->click();
  EXPECT_EQ(QApplication::clipboard()->text(), findings);
}

// Many findings show eight lines at once in the fixed layout, the rest
// scrolled to.
TEST(Window, ManyFindingsShowEightLinesAtOnce) {
  const ScratchDir dir;
  std::string auv = "0 0 0 0\n10\n";
  for (int i = 0; i < 10; ++i) auv += "1,5 2 3\n";
  testing::WriteFile(dir / "auv.txt", auv);
  testing::WriteFile(dir / "controller.txt", "1\nu 0.1 0.1 10\n");
  TForm1 form(dir.path());
  form.show();
  QTest::qWait(20);
  const QPlainTextEdit& box = *form.panel->findings;
  ASSERT_TRUE(box.isVisible());
  ASSERT_GE(box.document()->blockCount(), 9) << box.toPlainText().toStdString();
  EXPECT_GE(box.viewport()->height(), 8 * box.fontMetrics().lineSpacing());
}

// Fit lays the views out 2 by 2, scaled to the window; zoom and pan are on
// screen only, and the status shows the world point under the cursor.
TEST(Window, FitScalesTheViewsToTheWindowAndShowsTheWorldUnderTheCursor) {
  const ScopedSettings settings;
  const ScratchDir dir;
  dir.CopyScenario(FixturesDir() / "fixtures/one_of_each");
  TForm1 form(dir.path());
  form.resize(1600, 900);
  // F is a window shortcut.
  ASSERT_TRUE(ShowActive(form));
  EXPECT_FALSE(form.Fit()) << "the fixed layout is the default";
  QTest::keyClick(form.Button1, Qt::Key_F);
  ASSERT_TRUE(form.Fit());
  // The grid lays the views out from the event loop.
  EXPECT_TRUE(QTest::qWaitFor([&] { return form.Image4->PictureToWidget().m11() > 1.0; }, 5000));
  for (ImageWidget* image : {form.Image1, form.Image2, form.Image3, form.Image4}) {
    EXPECT_GT(image->PictureToWidget().m11(), 1.0) << "bigger than 353 pixels on 1600 x 900";
    const QRect onWindow(image->mapTo(&form, QPoint(0, 0)), image->size());
    EXPECT_TRUE(form.rect().contains(onWindow)) << "no scrolling";
  }
  // The middle of view 1 is the world's origin.
  const QPointF middle = form.Image1->PictureToWidget().map(QPointF(176.5, 176.5));
  // The move as the widget receives it, whatever the platform does with a
  // synthetic cursor; within a pixel (0.06 world units) of the origin.
  QMouseEvent move(QEvent::MouseMove, QPointF(middle.toPoint()), form.Image1->mapToGlobal(QPointF(middle.toPoint())),
                   Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(form.Image1, &move);
  const std::regex origin("x = -?0\\.0[0-6]  y = -?0\\.0[0-6]");
  EXPECT_TRUE(QTest::qWaitFor([&] { return std::regex_match(form.status->text().toStdString(), origin); }, 3000))
      << form.status->text().toStdString();
  QWheelEvent wheel(middle, form.Image1->mapToGlobal(middle), QPoint(), QPoint(0, 240), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(form.Image1, &wheel);
  EXPECT_GT(form.Image1->Zoom(), 1.0);
  QTest::mouseDClick(form.Image1, Qt::LeftButton, {}, middle.toPoint());
  EXPECT_EQ(form.Image1->Zoom(), 1.0);
  // Start is in Fit's layout too, and a click beside it, on the layout's
  // background, shows it again after the run.
  ASSERT_TRUE(form.Button1->isVisible()) << "no Start in Fit";
  EXPECT_TRUE(form.rect().contains(QRect(form.Button1->mapTo(&form, QPoint(0, 0)), form.Button1->size())));
  QTest::mouseClick(form.Button1, Qt::LeftButton);
  WaitForTheRun(form);
  ExpectTheBitmapsOfABatchRun(dir);
  EXPECT_FALSE(form.Button1->isVisible());
  const QPoint beside = form.Button1->mapTo(&form, QPoint(form.Button1->width() + 12, form.Button1->height() / 2));
  QWidget* const background = form.childAt(beside);
  ASSERT_NE(background, nullptr);
  EXPECT_EQ(qobject_cast<QAbstractButton*>(background), nullptr);
  QTest::mouseClick(background, Qt::LeftButton, {}, background->mapFrom(&form, beside));
  EXPECT_TRUE(form.Button1->isVisible()) << "a click on Fit's background shows Start";
  form.SetFit(false, false);
  EXPECT_EQ(form.Button1->geometry(), QRect(416, 16, 57, 25));
  EXPECT_TRUE(form.Button1->isVisible());
  {
    TForm1 again(dir.path());
    EXPECT_TRUE(again.Fit()) << "Fit is remembered";
    again.SetFit(false, true);
    EXPECT_EQ(again.Image4->geometry(), QRect(24, 376, 353, 353)) << "the fixed layout's places";
  }
}

}  // namespace
}  // namespace norvo

int main(int argc, char** argv) {
  // Offscreen unless a platform is chosen: QT_QPA_PLATFORM=xcb runs them in
  // a real X server.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Settings in a folder of the tests' own, never the user's.
  const QTemporaryDir settings;
  qputenv("XDG_CONFIG_HOME", settings.path().toLocal8Bit());
  // The stop signals at their defaults, whatever started the tests left
  // them at (a shell's background job ignores SIGINT, nohup SIGHUP): the
  // window keeps a signal ignored at start ignored, and tests raise them.
  for (const int signal : {SIGHUP, SIGINT, SIGTERM}) std::signal(signal, SIG_DFL);
  QApplication application(argc, argv);
  norvo::SetUpApplication();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
