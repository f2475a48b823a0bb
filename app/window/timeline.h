#pragma once

#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QSlider;

namespace norvo {

// The timeline under the views: a slider over the steps of the last run,
// 0 (before its first step) to the last step made, with the step and its
// t beside it, and a field to go to a step typed in. The window's keys
// move it, with the focus anywhere. Dragging it asks for the step under the
// handle; a click in its groove moves a twentieth of the run.
class Timeline : public QWidget {
 public:
  explicit Timeline(QWidget* parent);

  // The run has `steps` steps and step `shown` is shown; t = k dt.
  void Show(long long steps, long long shown, double dt);
  long long Steps() const { return steps_; }
  long long ShownStep() const { return shown_; }
  // Asked with the step that a drag or a click on the slider reaches.
  void OnMoved(std::function<void(long long)> moved) { moved_ = std::move(moved); }

  // While the timeline may not move, the field refuses.
  void SetMovable(bool movable);
  // The step a text of the field names: digits, blanks around; none for
  // anything else.
  static std::optional<long long> StepOf(const QString& text);

  QSlider* const slider;
  QLabel* const label;
  QLineEdit* const goTo;

 private:
  long long steps_ = 0;
  long long shown_ = 0;
  bool showing_ = false;
  std::function<void(long long)> moved_;
};

}  // namespace norvo
