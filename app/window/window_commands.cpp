/*
 * Builds the window's QActions and hands them to the widgets that offer them. Each action is
 * created with its keys and attached to the window, so a key, a panel button and a menu entry all
 * end in the same action being triggered. The keys are stored in the actions alone, and tooltip
 * text reads them back from there. The actions must therefore exist before the panel's buttons are
 * driven or the menu is shown.
 */
#include "app/window/window_commands.h"

#include <QAction>
#include <QComboBox>
#include <QKeySequence>
#include <QMenu>
#include <QPushButton>
#include <QStringList>
#include <QWidget>
#include <initializer_list>
#include <utility>

#include "app/window/run_panel.h"

namespace norvo {
namespace {

// An action of `window`'s, which takes its keys; `tip` is its tooltip
// without the keys, which follow it in brackets.
QAction* Command(QWidget* window, const QString& text, std::initializer_list<QKeySequence> keys,
                 const QString& tip = {}, bool checkable = false) {
  auto* action = new QAction(text, window);
  action->setShortcuts(QList<QKeySequence>(keys));
  action->setCheckable(checkable);
  // Reads back the shortcuts set above, so this has to come after setShortcuts or the tooltip
  // would name no keys.
  const QString named = WindowCommands::Keys(action);
  // With a tip and a key the result is, for example, "Pause or resume the run (Space)". Without
  // keys the tip stands alone, and with an empty tip Qt shows the action's text instead.
  action->setToolTip(named.isEmpty() || tip.isEmpty() ? tip : tip + " (" + named + ")");
  // Being the window's child only settles ownership; the shortcuts take effect through this
  // association with a widget.
  window->addAction(action);
  return action;
}

}  // namespace

// The members are initialised in the order the header declares them, so `forward` does not exist
// yet when `step` is made. That is why a tooltip naming the keys of both is set in the body.
WindowCommands::WindowCommands(QWidget* window)
    : pause(Command(window, "Pause", {Qt::Key_Space}, "Pause or resume the run")),
      step(Command(window, "Step", {Qt::Key_Period})),
      stop(Command(window, "Stop", {Qt::Key_Escape}, "End the run after its step, log complete and views saved")),
      slower(Command(window, "Slower", {Qt::Key_BracketLeft})),
      faster(Command(window, "Faster", {Qt::Key_BracketRight})),
      reload(Command(window, "Reload", {QKeySequence(Qt::CTRL | Qt::Key_R), Qt::Key_F5},
                     "A fresh start: read auv.txt and controller.txt again, clear the views and start the noise "
                     "from its seed")),
      open(Command(window, "Open\u2026", {QKeySequence(Qt::CTRL | Qt::Key_O)}, "Open another scenario folder")),
      noise(Command(window, "Noise\u2026", {},
                    "The range noise's seed and width, as --seed and --range-noise set them")),
      output(Command(window, "Output folder\u2026", {},
                     "Where the runs write data.txt and the bitmaps, and the saves go, as --out sets it; "
                     "the scenario folder writes there again")),
      fit(Command(window, "Fit the views to the window", {Qt::Key_F}, "Fit the four views to the window", true)),
      marker(Command(window, "Show the robot's marker", {Qt::Key_M}, {}, true)),
      saveStep(Command(window, "Save views at this step\u2026", {},
                       "Save the four views of the step shown as Im1.bmp to Im4.bmp in a folder")),
      exportPlot(Command(window, "Export plot\u2026", {}, "Save the plots as a PNG image")),
      exportData(Command(window, "Export data\u2026", {}, "Save every step of the run as CSV")),
      back(Command(window, "Back one step", {Qt::Key_Left})),
      forward(Command(window, "On one step", {Qt::Key_Right})),
      first(Command(window, "To the start", {Qt::Key_Home})),
      last(Command(window, "To the last step", {Qt::Key_End})),
      pageBack(Command(window, "Back a twentieth", {Qt::Key_PageUp})),
      pageForward(Command(window, "On a twentieth", {Qt::Key_PageDown})),
      menu(Command(window, "Menu", {Qt::Key_Menu, QKeySequence(Qt::SHIFT | Qt::Key_F10)})),
      still(Command(window, "Nothing", {Qt::Key_Up, Qt::Key_Down})) {
  // Step's keys are its own and the timeline's Right, which is Step at the
  // live end of a paused run.
  step->setToolTip("One step while paused (" + Keys(step) + " or " + Keys(forward) + ")");
}

// Blocks until the menu closes. The menu only borrows the actions, which outlive it as the
// window's children, and a chosen entry triggers its own action, so the result of exec is not
// needed.
void WindowCommands::ShowMenu(QWidget* parent, QPoint at) const {
  QMenu menu(parent);
  menu.addActions({fit, marker});
  menu.addSeparator();
  menu.addActions({saveStep, exportPlot, exportData});
  menu.exec(at);
}

// To be called once per panel: a second call would connect each button again, and one click would
// then trigger its action twice. The tooltips are copied, so a later change to an action's keys
// does not reach the buttons.
void WindowCommands::DriveButtons(RunPanel& panel) const {
  const std::pair<QPushButton*, QAction*> driven[] = {
      {panel.pause, pause},   {panel.step, step},         {panel.stop, stop},
      {panel.reload, reload}, {panel.open, open},         {panel.noise, noise}, {panel.output, output},
      {panel.fit, fit},       {panel.saveStep, saveStep}, {panel.exportPlot, exportPlot},
      {panel.exportData, exportData},
  };
  for (const auto& [button, action] : driven) {
    button->setToolTip(action->toolTip());
    // trigger() takes no argument, so the button's checked state is dropped; a checkable action
    // such as `fit` flips its own state.
    QObject::connect(button, &QPushButton::clicked, action, &QAction::trigger);
  }
  panel.pace->setToolTip("Steps per second (" + Keys(slower) + " slower, " + Keys(faster) + " faster)");
}

// Gives an empty string for an action without shortcuts, which Command relies on to leave out the
// brackets.
QString WindowCommands::Keys(const QAction* action) {
  QStringList names;
  for (const QKeySequence& key : action->shortcuts()) names << key.toString(QKeySequence::NativeText);
  return names.join(", ");
}


}  // namespace norvo
