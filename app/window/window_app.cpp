#include "app/window/window_app.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QMessageBox>
#include <QSocketNotifier>
#include <csignal>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <optional>

#include "app/batch/exit_status.h"
#include "app/window/main_window.h"
#include "app/batch/report_error.h"
#include "app/batch/stop_signals.h"
#include "sim/file_error.h"
#include "sim/input_file.h"

namespace norvo {

namespace {

// Whether a box on the platform in use can be seen by anyone: not on the
// offscreen and minimal platforms, where a modal box would wait for ever.
bool BoxesCanBeSeen() {
  const QString platform = QGuiApplication::platformName();
  return platform != "offscreen" && platform != "minimal";
}

// For an application made only to show a start-up error: the platform Qt
// would choose, then the offscreen one, so that a display that cannot be
// opened makes Qt fall back (and no box is shown) instead of aborting.
void FallBackOffscreen() {
  QByteArray platforms = qgetenv("QT_QPA_PLATFORM");
  if (platforms.isEmpty()) platforms = qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ? "xcb" : "wayland;xcb";
  if (!platforms.contains("offscreen")) qputenv("QT_QPA_PLATFORM", platforms + ";offscreen");
}

// Why the input files cannot be read, checked as a run opens them
// (controller.txt first) without reading them: none when both open.
std::optional<std::string> InputFilesProblem(const std::string& folder) {
  const std::filesystem::path dir = folder.empty() ? std::filesystem::path(".") : std::filesystem::path(folder);
  try {
    for (const char* name : {"controller.txt", "auv.txt"}) const InputFile file(dir / name);
  } catch (const FileError& error) {
    return error.what();
  }
  return std::nullopt;
}

// The box of an error that ends the program, naming the folder it met;
// none where no box can be seen.
void ShowFatalError(const std::string& message, const std::string& folder) {
  if (!BoxesCanBeSeen()) return;
  const QString shown = folder.empty() ? QDir::currentPath() : QDir(QString::fromStdString(folder)).absolutePath();
  QMessageBox box(QMessageBox::Critical, kApplicationTitle, QString::fromStdString(message), QMessageBox::Ok);
  box.setInformativeText("Scenario folder: " + QDir::toNativeSeparators(shown));
  box.exec();
}

}  // namespace

int RunWindow(int& argc, char** argv, const WindowOptions& options) {
  // The input files are checked before any display is opened, so that
  // their error is told (with its status) whether a display answers or not.
  if (const std::optional<std::string> problem = InputFilesProblem(options.folder)) {
    ReportError(*problem);
    if (DisplayAvailable()) {
      FallBackOffscreen();
      QApplication application(argc, argv);
      SetUpApplication();
      ShowFatalError(*problem, options.folder);
    }
    return kExitFileError;
  }
  QApplication application(argc, argv);
  SetUpApplication();
  return RunMainWindow(options);
}

void SetUpApplication() {
  QApplication::setOrganizationName("norvo");
  QApplication::setApplicationName("norvo-simu");
  QApplication::setApplicationDisplayName(kApplicationTitle);
}

bool DisplayAvailable() {
  for (const char* variable : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
}

void ShowStartUpError(int& argc, char** argv, const std::string& message) {
  if (!DisplayAvailable()) return;
  std::optional<QApplication> application;
  if (QApplication::instance() == nullptr) {
    FallBackOffscreen();
    application.emplace(argc, argv);
    SetUpApplication();
  }
  if (!BoxesCanBeSeen()) return;
  QMessageBox::critical(nullptr, kApplicationTitle, QString::fromStdString(message));
}

int RunMainWindow(const WindowOptions& options) {
  try {
    TForm1 window(options.folder);
    if (options.pace) window.SetPace(*options.pace, false);
    window.SetRangeNoise(options.seed, options.rangeNoise);
    // SIGINT, SIGTERM or SIGHUP closes the window as a close request does: during
    // a run, after its current step, with the log closed.
    const StopSignals stopSignals;
    std::optional<QSocketNotifier> signalNotifier;
    if (stopSignals.NotifyFd() >= 0) {
      signalNotifier.emplace(stopSignals.NotifyFd(), QSocketNotifier::Read);
      QObject::connect(&*signalNotifier, &QSocketNotifier::activated, &window, [&stopSignals, &window] {
        stopSignals.Drain();
        window.RequestStop(StopSignalName(StopSignals::Received()));
      });
    }
    window.showMaximized();
    const int status = QApplication::exec();
    if (StopSignals::Received() == 0) return status;
    // As in batch mode: a run that failed says so even when a signal then
    // ended the program.
    return window.LastRunFailed() ? kExitFileError : ExitForSignal(StopSignals::Received());
  } catch (const std::exception& error) {
    ReportError(error.what());
    ShowFatalError(error.what(), options.folder);
    return kExitFileError;
  }
}

}  // namespace norvo
