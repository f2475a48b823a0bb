#pragma once

#include <QObject>
#include <QPointer>
#include <memory>
#include <utility>
#include <vector>

class QEvent;

namespace norvo {

// Holds back mouse and keyboard input while it lives and delivers it when
// it ends, so that the event loop can be turned during a run (repaints,
// close requests) without the user's clicks and keys acting in the middle
// of it. Qt's own ExcludeUserInputEvents is not enough: on X11 it holds
// back the window manager's close request too.
class InputDeferral : public QObject {
 public:
  InputDeferral();
  ~InputDeferral() override;

 protected:
  bool eventFilter(QObject* receiver, QEvent* event) override;

 private:
  std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> held_;
};

}  // namespace norvo
