#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;

namespace norvo {

// The Noise dialog: the range noise's seed and width for the next Start,
// as texts that --seed and --range-noise would read; the window reads them.
class NoiseDialog : public QDialog {
 public:
  NoiseDialog(QWidget* parent, const QString& seed, const QString& width);

  QString Seed() const;
  QString Width() const;

 private:
  QLineEdit* const seed_;
  QLineEdit* const width_;
};

}  // namespace norvo
