#pragma once

#include <QPointer>
#include <QString>
#include <filesystem>

class QDialog;
class QWidget;

namespace norvo {

// The window's file dialogs, each opened on the scenario folder or a
// folder in it; each returns what was chosen, empty when nothing was.

// The folder to save the views of step `step` in, `proposed` (made for
// the dialog, and taken away again when it is not chosen and still
// empty) at first; `modal` holds the dialog while it is on screen.
QString ChooseViewsFolder(QWidget* parent, const std::filesystem::path& proposed, long long step,
                          QPointer<QDialog>& modal);
// The PNG file of the plots, plot.png at first.
QString ChoosePlotFile(QWidget* parent, const std::filesystem::path& folder);
// The CSV file of the run's steps, run.csv at first.
QString ChooseDataFile(QWidget* parent, const std::filesystem::path& folder);
// The folder the runs write into, for Output folder; opened on the one in
// use, `modal` as below.
QString ChooseOutputFolder(QWidget* parent, const std::filesystem::path& folder, QPointer<QDialog>& modal);
// Another scenario folder, for Open; `modal` holds the dialog while it is on
// screen, so that a stop request can close it.
QString ChooseScenarioFolder(QWidget* parent, const std::filesystem::path& folder, QPointer<QDialog>& modal);

}  // namespace norvo
