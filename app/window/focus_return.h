#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

namespace norvo {

// Gives the focus back, when it ends, to the control of `window` that had
// it when it began: a dialog, a box or a change of layout may leave it on
// another control (the text box), or on none. When that control can no
// longer take it (gone, hidden or disabled meanwhile), `fallback` says
// which control takes it instead.
class FocusReturn {
 public:
  FocusReturn(QWidget* window, std::function<QWidget*()> fallback);
  ~FocusReturn();
  FocusReturn(const FocusReturn&) = delete;
  FocusReturn& operator=(const FocusReturn&) = delete;

 private:
  QPointer<QWidget> window_;
  QPointer<QWidget> had_;
  std::function<QWidget*()> fallback_;
};

}  // namespace norvo
