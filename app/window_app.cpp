#include "app/window_app.h"

#include <QApplication>
#include <QMessageBox>
#include <QSocketNotifier>
#include <exception>
#include <optional>

#include "app/exit_status.h"
#include "app/main_window.h"
#include "app/report_error.h"
#include "app/stop_signals.h"

namespace norvo {

int RunWindow(int& argc, char** argv) {
  QApplication application(argc, argv);
  SetUpApplication();
  return RunMainWindow();
}

void SetUpApplication() {
  QApplication::setApplicationName("norvo-simu");
  QApplication::setApplicationDisplayName(kApplicationTitle);
}

int RunMainWindow() {
  try {
    TForm1 window;
    // SIGINT or SIGTERM closes the window as a close request does: during
    // a run, after its current step, with the log closed.
    const StopSignals stopSignals;
    std::optional<QSocketNotifier> signalNotifier;
    if (stopSignals.NotifyFd() >= 0) {
      signalNotifier.emplace(stopSignals.NotifyFd(), QSocketNotifier::Read);
      QObject::connect(&*signalNotifier, &QSocketNotifier::activated, &window, [&stopSignals, &window] {
        stopSignals.Drain();
        window.RequestStop();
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
    QMessageBox::critical(nullptr, kApplicationTitle, QString::fromStdString(error.what()));
    return kExitFileError;
  }
}

}  // namespace norvo
