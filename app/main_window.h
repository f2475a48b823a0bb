#pragma once

#include <QWidget>

#include "display/views.h"
#include "sim/main_window_state.h"

class QPlainTextEdit;
class QPushButton;

namespace norvo {

class ImageWidget;

// The application title: the taskbar's label for the program and the
// caption of its error boxes. The window's own caption is "Form1".
inline constexpr char kApplicationTitle[] = "Norvo SLAM : simu";

// The main window: four views, the Start button and a text box, laid out
// at fixed positions for a 96 dpi screen. It owns the simulation state
// (Form1 points at it while the window lives) and the views.
//
// States: Ready (Start shown) -> Start clicked -> Running (Start hidden) ->
// Done (Start hidden) -> background click -> Ready.
class TForm1 : public QWidget {
 public:
  // Reads controller.txt, then auv.txt, from the current directory; throws
  // FileError when either cannot be read, before anything is shown.
  TForm1();
  ~TForm1() override;

  // Start: one run to its end, then the four views saved as Im1.bmp to
  // Im4.bmp. Errors are shown in a box and the window goes on; after a
  // failed run nothing is saved and Start stays hidden.
  void Button1Click();
  // A click on the window's own background: shows Start again.
  void FormClick();

  MainWindowState& state() { return state_; }
  Views& views() { return views_; }
  bool IsRunning() const { return running_; }

 private:
  // Declared first: the image controls that the widgets below show.
  Views views_;

 public:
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

  // Built after the controls: reads controller.txt, then auv.txt.
  MainWindowState state_;
  bool running_ = false;
  bool closeRequested_ = false;
};

}  // namespace norvo
