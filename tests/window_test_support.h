#pragma once

// What the window's tests share: a form shown and waited for, clicks where
// the window system would deliver them, the endless run.

#include <gtest/gtest.h>

#include <QApplication>
#include <QSettings>
#include <QTest>
#include <QWidget>

#include "app/window/main_window.h"
#include "tests/test_support.h"

namespace norvo::testing {

// Clears the remembered settings (the pace) before and after, so that
// tests that remember a pace leave nothing for the others.
class ScopedSettings {
 public:
  ScopedSettings() { QSettings().clear(); }
  ~ScopedSettings() { QSettings().clear(); }
  ScopedSettings(const ScopedSettings&) = delete;
  ScopedSettings& operator=(const ScopedSettings&) = delete;
};

// A click at `position` of `widget`, delivered to the deepest child there,
// as the window system would.
inline void ClickAt(QWidget* widget, QPoint position) {
  QWidget* target = widget->childAt(position);
  if (target == nullptr) target = widget;
  QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(widget, position));
}

// Turns the event loop until the form's run has ended, as a person waits.
inline void WaitForTheRun(TForm1& form) {
  ASSERT_TRUE(QTest::qWaitFor([&] { return !form.IsRunning(); }, 60000)) << "the run did not end";
}

// Shows the form and waits until the window manager has made it active:
// its keys and window shortcuts are taken from then, which on X may come
// after it is exposed. False when it did not become active.
[[nodiscard]] inline bool ShowActive(TForm1& form) {
  form.show();
  form.activateWindow();
  return QTest::qWaitForWindowActive(&form);
}

// The widget that holds the layout: its own area is the window's
// background. Positions on it are the layout's, however it is scrolled.
inline QWidget* Surface(TForm1& form) { return form.Button1->parentWidget(); }

// The endless run of a go-to whose reach is never met.
inline void WriteEndlessRun(const ScratchDir& dir) {
  dir.Write("auv.txt", "0 0 0 0\n1\n3 4 1\n-10 -10 10 -10\n");
  dir.Write("controller.txt", "1\ng 5 5 0\n");
}

}  // namespace norvo::testing
