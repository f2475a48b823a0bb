#include "app/window/window_app.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QSocketNotifier>
#include <csignal>
#include <cstdlib>
#include <exception>
#include <optional>

#include "app/batch/exit_status.h"
#include "app/window/main_window.h"
#include "app/batch/report_error.h"
#include "app/batch/stop_signals.h"

namespace norvo {

namespace {

// The box of an error that ends the program, naming the folder it met.
void ShowFatalError(const std::string& message, const std::string& folder) {
  const QString shown = folder.empty() ? QDir::currentPath() : QDir(QString::fromStdString(folder)).absolutePath();
  QMessageBox box(QMessageBox::Critical, kApplicationTitle, QString::fromStdString(message), QMessageBox::Ok);
  box.setInformativeText("Scenario folder: " + QDir::toNativeSeparators(shown));
  box.exec();
}

}  // namespace

int RunWindow(int& argc, char** argv, const WindowOptions& options) {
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
    application.emplace(argc, argv);
    SetUpApplication();
  }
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
