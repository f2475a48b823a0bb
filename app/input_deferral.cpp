/*
 * Holds back the application's mouse, key, wheel, touch and shortcut events while an InputDeferral
 * lives, and posts them again in the order they came when it is destroyed. Other events, such as
 * paints and timers, pass through.
 */
#include "app/input_deferral.h"

#include <QCoreApplication>
#include <QEvent>

namespace norvo {
namespace {

bool IsUserInput(const QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
      return true;
    default:
      return false;
  }
}

}  // namespace

InputDeferral::InputDeferral() { QCoreApplication::instance()->installEventFilter(this); }

InputDeferral::~InputDeferral() {
  QCoreApplication::instance()->removeEventFilter(this);
  for (auto& [receiver, event] : held_) {
    // postEvent takes ownership of the event, hence release(); with a null receiver nothing is
    // posted.
    if (receiver) QCoreApplication::postEvent(receiver, event.release());
  }
}

bool InputDeferral::eventFilter(QObject* receiver, QEvent* event) {
  if (!IsUserInput(event)) return false;
  // The event belongs to its sender and may be gone after this call, so a clone is kept; returning
  // true then keeps the original from its receiver.
  held_.emplace_back(receiver, event->clone());
  return true;
}

}  // namespace norvo
