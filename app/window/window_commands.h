#pragma once

#include <QPoint>
#include <QString>

class QAction;
class QWidget;

namespace norvo {

class RunPanel;

// The window's commands, one QAction each, carrying its keys: the buttons
// trigger them, the menu lists them, and the tooltips name their keys from
// them, so that each key is written here only. The keys act anywhere in
// the window; the window decides where they are held back (in Memo1).
class WindowCommands {
 public:
  // The actions, on `window`, which takes their keys.
  explicit WindowCommands(QWidget* window);

  // The run's: Space, '.' and Escape. Space is Pause and Resume and
  // nothing else: it is always the window's, so that it never presses a
  // focused button (Return and a click do); it does nothing when no run
  // goes. '.' and Escape act only while a run goes on.
  QAction* const pause;
  QAction* const step;
  QAction* const stop;
  QAction* const slower;
  QAction* const faster;
  // The folder's: a fresh start, another folder, the noise, where the runs
  // write.
  QAction* const reload;
  QAction* const open;
  QAction* const noise;
  QAction* const output;
  // The views': checkable.
  QAction* const fit;
  QAction* const marker;
  // The step shown, saved or exported; no keys.
  QAction* const saveStep;
  QAction* const exportPlot;
  QAction* const exportData;
  // The timeline's keys: back and on one step, to either end, by a
  // twentieth of the run.
  QAction* const back;
  QAction* const forward;
  QAction* const first;
  QAction* const last;
  QAction* const pageBack;
  QAction* const pageForward;
  // The context menu, from the keyboard: the Menu key and Shift+F10.
  QAction* const menu;
  // Up and Down do nothing, but a button would otherwise move the focus
  // with them, on to Memo1 among others.
  QAction* const still;

  // The menu of a right click at `at` (global): Fit, the marker, the saves
  // and exports.
  void ShowMenu(QWidget* parent, QPoint at) const;
  // The keys of `action` as the tooltips and the menu name them: "Ctrl+R, F5".
  static QString Keys(const QAction* action);
  // The panel's buttons trigger their commands and show their tooltips;
  // the pace list names the keys of slower and faster.
  void DriveButtons(RunPanel& panel) const;
};

}  // namespace norvo
