#pragma once

#include <QWidget>

#include "app/common/pace.h"

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace norvo {

// The run controls and the readout, laid out in one panel that the window
// places in the free part of its layout: Pause/Resume, Step, Stop, the
// pace; Reload, Open, Noise, Output folder and Fit; the saves and exports of the step shown;
// the readout's lines, the folder on one line, and what the lenient
// readers found in a text that can be selected and copied. The panel only
// shows; the window connects the controls and fills the texts.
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
  // The folder on one line, elided in its middle to the panel's width,
  // and in full in its tooltip.
  void ShowFolder(const QString& folder);
  // The findings, one a line, also in the readout's tooltip; the box
  // shows only when there are some.
  void ShowFindings(const QStringList& lines);

  QPushButton* const pause;
  QPushButton* const step;
  QPushButton* const stop;
  QComboBox* const pace;
  QPushButton* const reload;
  QPushButton* const open;
  // The seed and width of the range noise, for the next Start.
  QPushButton* const noise;
  // Where the runs write, for the next Start.
  QPushButton* const output;
  QPushButton* const fit;
  QPushButton* const saveStep;
  QPushButton* const exportPlot;
  QPushButton* const exportData;
  QLabel* const readout;
  QLabel* const folder;
  QPlainTextEdit* const findings;
  QPushButton* const copy;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  // The findings' height for the panel's: see FitFindings.
  void FitFindings();

  QString folderText_;
  QWidget* readoutBox_ = nullptr;
};

}  // namespace norvo
