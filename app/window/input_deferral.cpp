#include "app/window/input_deferral.h"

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

InputDeferral::InputDeferral(Filter held) : isHeld_(std::move(held)) {
  QCoreApplication::instance()->installEventFilter(this);
}

InputDeferral::~InputDeferral() {
  QCoreApplication::instance()->removeEventFilter(this);
  for (auto& [receiver, event] : held_) {
    if (receiver) QCoreApplication::postEvent(receiver, event.release());
  }
}

bool InputDeferral::eventFilter(QObject* receiver, QEvent* event) {
  if (!IsUserInput(event)) return false;
  if (isHeld_ && !isHeld_(receiver, event)) return false;
  // A held receiver claims its keys, so that no shortcut takes them in
  // the meantime: they reach it when the hold ends.
  if (event->type() == QEvent::ShortcutOverride) event->accept();
  held_.emplace_back(receiver, event->clone());
  return true;
}

}  // namespace norvo
