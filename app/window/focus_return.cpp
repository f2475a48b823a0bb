#include "app/window/focus_return.h"

#include <utility>

namespace norvo {
namespace {

bool TakesFocus(const QWidget* widget) {
  return widget != nullptr && widget->isVisible() && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus);
}

}  // namespace

FocusReturn::FocusReturn(QWidget* window, std::function<QWidget*()> fallback)
    : window_(window), had_(window->focusWidget()), fallback_(std::move(fallback)) {}

FocusReturn::~FocusReturn() {
  if (!window_) return;
  QWidget* to = TakesFocus(had_) ? had_.data() : fallback_();
  // The window's focus widget is what it gives the focus to again once it
  // is active, after a dialog closes, as well as what has it now.
  if (to != nullptr) to->setFocus(Qt::OtherFocusReason);
}

}  // namespace norvo
