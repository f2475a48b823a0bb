#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QEvent;

namespace norvo {

// Holds back mouse and keyboard input for some receivers while it lives and
// delivers it when it ends, so that the event loop can be turned during a
// run (repaints, close requests, the run controls) without clicks and keys
// on those receivers acting in the middle of it. Qt's own
// ExcludeUserInputEvents is not enough: it holds back everything, and on
// X11 the window manager's close request too.
class InputDeferral : public QObject {
 public:
  // `held` says which input waits; by default, all of it.
  using Filter = std::function<bool(const QObject* receiver, const QEvent* event)>;
  explicit InputDeferral(Filter held = nullptr);
  ~InputDeferral() override;

 protected:
  bool eventFilter(QObject* receiver, QEvent* event) override;

 private:
  Filter isHeld_;
  std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> held_;
};

}  // namespace norvo
