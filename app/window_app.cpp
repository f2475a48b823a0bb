#include "app/window_app.h"

#include <QApplication>
#include <QMessageBox>
#include <exception>

#include "app/batch_run.h"
#include "app/main_window.h"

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
    window.showMaximized();
    return QApplication::exec();
  } catch (const std::exception& error) {
    QMessageBox::critical(nullptr, kApplicationTitle, QString::fromStdString(error.what()));
    return kExitFileError;
  }
}

}  // namespace norvo
