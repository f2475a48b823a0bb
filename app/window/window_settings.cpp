/*
 * Keeps each value under its own key in the application's QSettings store; every call opens the
 * store anew, so a WindowSettings object holds no state.
 */
#include "app/window/window_settings.h"

#include <QSettings>
#include <QString>

namespace norvo {
namespace {

constexpr char kPaceSetting[] = "window/pace";
constexpr char kFitSetting[] = "window/fit";

}  // namespace

Pace WindowSettings::RememberedPace() const {
  return Pace::Parse(QSettings().value(kPaceSetting).toString().toStdString()).value_or(Pace());
}

void WindowSettings::RememberPace(Pace pace) { QSettings().setValue(kPaceSetting, QString::fromStdString(pace.Text())); }

// A key never written gives a null QVariant, which reads as false.
bool WindowSettings::RememberedFit() const { return QSettings().value(kFitSetting).toBool(); }

void WindowSettings::RememberFit(bool fit) { QSettings().setValue(kFitSetting, fit); }

}  // namespace norvo
