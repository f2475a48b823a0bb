#include "app/window/file_dialogs.h"

#include <QFileDialog>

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

QString ChooseViewsFolder(QWidget* parent, const std::filesystem::path& folder) {
  return QFileDialog::getExistingDirectory(parent, "Save the views of this step in", Text(folder));
}

QString ChoosePlotFile(QWidget* parent, const std::filesystem::path& folder) {
  return QFileDialog::getSaveFileName(parent, "Export the plots", Text(folder / "plot.png"), "PNG image (*.png)");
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
