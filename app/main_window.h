#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include "display/views.h"
#include "sim/main_window_state.h"

class QMessageBox;
class QPlainTextEdit;
class QPushButton;

namespace norvo {

class ImageWidget;

// The application title: the taskbar's label for the program and the
// caption of its error boxes. The window's own caption is "Form1".
inline constexpr char kApplicationTitle[] = "Norvo SLAM : simu";

// What the window shows and runs on, built before any of its widgets: both
// input files are read first, so that a file that cannot be read throws
// before a widget exists, and the widgets, deleted by ~QWidget, go before
// the image controls that they show.
struct TForm1Contents {
  // Reads controller.txt, then auv.txt.
  MainWindowState state_;
  // Declared after the state: the views detach from it when destroyed.
  Views views_;
};

// The main window: four views, the Start button and a text box, laid out
// at fixed positions for a 96 dpi screen. It owns the simulation state and
// the views.
//
// States: Ready (Start shown) -> Start clicked -> Running (Start hidden) ->
// Done (Start hidden) -> background click -> Ready.
class TForm1 : private TForm1Contents, public QWidget {
 public:
  // Reads controller.txt, then auv.txt, from the current directory; throws
  // FileError when either cannot be read, before any widget is made.
  TForm1();
  ~TForm1() override;

  // Start: one run to its end, then the four views saved as Im1.bmp to
  // Im4.bmp. Errors are shown in boxes (and written to standard error) and
  // the window goes on; after a failed run nothing is saved and Start
  // stays hidden.
  void Button1Click();
  // A click on the window's own background: shows Start again.
  void FormClick();
  // What a stop signal asks: the window closes as a close request closes
  // it, a run first ending after its current step, and an open error box
  // with it (its text is on standard error already).
  void RequestStop();

  MainWindowState& state() { return state_; }
  Views& views() { return views_; }
  bool IsRunning() const { return running_; }
  // Whether the last run met an error: auv.txt, data.txt or a bitmap.
  bool LastRunFailed() const { return lastRunFailed_; }

  // The controls, by the names the layout gives them; owned by the window.
  QPushButton* const Button1;
  ImageWidget* const Image1;
  ImageWidget* const Image2;
  ImageWidget* const Image3;
  ImageWidget* const Image4;
  QPlainTextEdit* const Memo1;

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void ShowError(const QString& message);

  bool running_ = false;
  bool closeRequested_ = false;
  bool lastRunFailed_ = false;
  // The error box on screen, if one is.
  QPointer<QMessageBox> errorBox_;
};

}  // namespace norvo
