#pragma once

#include <QWidget>

#include "app/batch/pace.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace norvo {

// The run controls and the readout, laid out in one panel that the window
// places in the free part of its layout: Pause/Resume, Step, Stop, the
// pace, Reload and Open, and the readout's lines below them. The panel
// only shows; the window connects the controls and fills the readout.
class RunPanel : public QWidget {
 public:
  explicit RunPanel(QWidget* parent);

  // Selects `pace` in the pace list, adding it in its place when it is not
  // one of the presets (a pace given with --speed).
  void ShowPace(Pace pace);
  // The pace the list shows.
  Pace SelectedPace() const;
  // Pause reads Resume while paused.
  void ShowPaused(bool paused);

  QPushButton* const pause;
  QPushButton* const step;
  QPushButton* const stop;
  QComboBox* const pace;
  QPushButton* const reload;
  QPushButton* const open;
  QLabel* const readout;
};

}  // namespace norvo
