#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;

namespace norvo {

// The Noise dialog: the range noise's seed and width for the next Start,
// as texts that --seed and --range-noise would read. OK hands them to
// `take`, which sets the noise or says why not; on a refusal the dialog
// stays open with what was typed and shows the reason, naming every field
// that is wrong.
class NoiseDialog : public QDialog {
 public:
  using Take = std::function<std::optional<QString>(const QString& seed, const QString& width)>;
  NoiseDialog(QWidget* parent, const QString& seed, const QString& width, Take take);

  QString Seed() const;
  QString Width() const;
  // Why the last OK was refused; empty when it was not.
  QString Refusal() const;

  void accept() override;

 private:
  QLineEdit* const seed_;
  QLineEdit* const width_;
  QLabel* const refusal_;
  Take take_;
};

}  // namespace norvo
