/*
 * Puts a callback between the OK button and the closing of a dialog with two text fields. The
 * button box's signals lead to accept() and reject(); the overridden accept() passes both texts to
 * the callback and closes only if it returns nothing. Otherwise the returned message goes into a
 * label that starts hidden.
 */
#include "app/window/noise_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <utility>

namespace norvo {

NoiseDialog::NoiseDialog(QWidget* parent, const QString& seed, const QString& width, Take take)
    : QDialog(parent),
      seed_(new QLineEdit(seed, this)),
      width_(new QLineEdit(width, this)),
      refusal_(new QLabel(this)),
      take_(std::move(take)) {
  setWindowTitle("Range noise");
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  auto* form = new QFormLayout(this);
  form->addRow(new QLabel("The next Start draws its noise from this seed: --seed, --range-noise.", this));
  form->addRow("Seed", seed_);
  form->addRow("Width", width_);
  refusal_->setWordWrap(true);
  refusal_->setStyleSheet("color: #b00000;");
  refusal_->hide();
  form->addRow(refusal_);
  form->addRow(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

QString NoiseDialog::Seed() const { return seed_->text(); }

QString NoiseDialog::Width() const { return width_->text(); }

// Asks isHidden, not isVisible: a child counts as visible only while its dialog is on screen too.
QString NoiseDialog::Refusal() const { return refusal_->isHidden() ? QString() : refusal_->text(); }

void NoiseDialog::accept() {
  // Without a callback, OK closes at once.
  if (const std::optional<QString> refused = take_ ? take_(Seed(), Width()) : std::nullopt) {
    refusal_->setText(*refused);
    refusal_->show();
    return;
  }
  QDialog::accept();
}

}  // namespace norvo
