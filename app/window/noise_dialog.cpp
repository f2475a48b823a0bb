#include "app/window/noise_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

namespace norvo {

NoiseDialog::NoiseDialog(QWidget* parent, const QString& seed, const QString& width)
    : QDialog(parent), seed_(new QLineEdit(seed, this)), width_(new QLineEdit(width, this)) {
  setWindowTitle("Range noise");
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  auto* form = new QFormLayout(this);
  form->addRow(new QLabel("The next Start draws its noise from this seed: --seed, --range-noise.", this));
  form->addRow("Seed", seed_);
  form->addRow("Width", width_);
  form->addRow(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

QString NoiseDialog::Seed() const { return seed_->text(); }

QString NoiseDialog::Width() const { return width_->text(); }

}  // namespace norvo
