#include "app/window/window_app.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QMessageBox>
#include <QSocketNotifier>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include "app/common/exit_status.h"
#include "app/common/report_error.h"
#include "app/common/scenario_folder.h"
#include "app/common/stop_signals.h"
#include "app/window/main_window.h"
#include "sim/file_error.h"
#include "sim/scenario/scenario.h"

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

// The box of an error that ends the program, naming the folder it met;
// none where no box can be seen.
void ShowFatalError(const std::string& message, const std::string& folder) {
  if (!BoxesCanBeSeen()) return;
  const QString shown = folder.empty() ? QDir::currentPath() : QDir(QString::fromStdString(folder)).absolutePath();
  QMessageBox box(QMessageBox::Critical, kApplicationTitle, QString::fromStdString(message), QMessageBox::Ok);
  box.setInformativeText("Scenario folder: " + QDir::toNativeSeparators(shown));
  box.exec();
}

// Whether the local X server of `display` (":0", ":1.0", "unix:1")
// takes a connection; a display on another host, which this cannot tell,
// counts as usable.
bool LocalXServerAnswers(const std::string& display) {
  const std::size_t colon = display.rfind(':');
  if (colon == std::string::npos) return true;
  const std::string host = display.substr(0, colon);
  if (!host.empty() && host != "unix") return true;
  const std::string number = display.substr(colon + 1, display.find('.', colon) - colon - 1);
  if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) return true;
  const std::string path = "/tmp/.X11-unix/X" + number;
  // The abstract name first, as the X libraries try it, then the file.
  for (const bool abstract : {true, false}) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return true;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::size_t at = abstract ? 1 : 0;
    std::memcpy(address.sun_path + at, path.data(), std::min(path.size(), sizeof address.sun_path - at - 1));
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + at + path.size());
    const bool connected = connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0;
    close(fd);
    if (connected) return true;
  }
  return false;
}

// Why no window can be shown, before the platform is asked and aborts.
std::optional<std::string> NoDisplay() {
  const auto set = [](const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0';
  };
  if (set("QT_QPA_PLATFORM") || set("WAYLAND_DISPLAY")) return std::nullopt;
  if (!set("DISPLAY")) return "DISPLAY is not set";
  const std::string display = std::getenv("DISPLAY");
  if (!LocalXServerAnswers(display)) return "no X server answers on DISPLAY " + display;
  return std::nullopt;
}

}  // namespace

int RunWindow(int& argc, char** argv, const WindowOptions& options) {
  // The input files are checked before any display is opened, so that
  // their error is told (with its status) whether a display answers or not.
  const std::filesystem::path folder = ScenarioFolder(options.folder);
  if (const std::optional<Error> problem = InputFilesError(folder)) {
    ReportError(problem->message);
    if (DisplayAvailable()) {
      FallBackOffscreen();
      QApplication application(argc, argv);
      SetUpApplication();
      ShowFatalError(problem->message, options.folder);
    }
    return kExitFileError;
  }
  if (const std::optional<std::string> why = NoDisplay()) {
    ReportError("no display (" + *why + "); use --batch for a run without a window");
    return kExitUsage;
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
    window.SetOutputFolder(QString::fromStdString(options.out));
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
    return window.LastRunFailed() ? kExitFileError : StopStatus(StopSignals::Received());
  } catch (const std::exception& error) {
    ReportError(error.what());
    ShowFatalError(error.what(), options.folder);
    return kExitFileError;
  }
}

}  // namespace norvo
