#include "app/window/file_dialogs.h"

#include <QFileDialog>
#include <system_error>

namespace norvo {
namespace {

QString Text(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

// A folder, chosen in a dialog that `modal` holds while it is on screen.
QString ChooseFolder(QWidget* parent, const QString& caption, const std::filesystem::path& folder,
                     QPointer<QDialog>& modal) {
  QFileDialog dialog(parent, caption, Text(folder));
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  modal = &dialog;
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().front();
}

}  // namespace

QString ChooseViewsFolder(QWidget* parent, const std::filesystem::path& proposed, long long step,
                          QPointer<QDialog>& modal) {
  // A folder dialog chooses among folders that exist: the proposed one is
  // made for it, and taken away again when it is left unused and empty.
  std::error_code error;
  const bool made = std::filesystem::create_directory(proposed, error);
  QFileDialog dialog(parent, QString("Save the views of step %1 in").arg(step), Text(proposed.parent_path()));
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  // Shown by name in the folder it is in, which Choose then takes.
  if (made || std::filesystem::is_directory(proposed, error)) dialog.selectFile(Text(proposed));
  modal = &dialog;
  QString chosen;
  if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) chosen = dialog.selectedFiles().front();
  if (made && (chosen.isEmpty() || !std::filesystem::equivalent(chosen.toStdString(), proposed, error))) {
    std::filesystem::remove(proposed, error);  // only if still empty
  }
  return chosen;
}

QString ChoosePlotFile(QWidget* parent, const std::filesystem::path& folder) {
  return QFileDialog::getSaveFileName(parent, "Export the plots", Text(folder / "plot.pdf"),
                                      "PDF, vector (*.pdf);;PNG image, 1800 pixels wide (*.png)");
}

QString ChooseDataFile(QWidget* parent, const std::filesystem::path& folder) {
  return QFileDialog::getSaveFileName(parent, "Export the run's data", Text(folder / "run.csv"), "CSV (*.csv)");
}

QString ChooseOutputFolder(QWidget* parent, const std::filesystem::path& folder, QPointer<QDialog>& modal) {
  return ChooseFolder(parent, "Write data.txt, the bitmaps and the saves into", folder, modal);
}

QString ChooseScenarioFolder(QWidget* parent, const std::filesystem::path& folder, QPointer<QDialog>& modal) {
  return ChooseFolder(parent, "Open a scenario folder", folder, modal);
}

}  // namespace norvo
