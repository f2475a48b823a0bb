#pragma once

#include <QWidget>
#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/window/run_trace.h"
#include "sim/run_setup.h"
#include "sim/step_sample.h"

class QCheckBox;

namespace norvo {


// The quantities of a run against t, drawn with QPainter: the range d,
// the speed v, the heading θ (radians, as logged), and the inputs u1 and
// u2, each in a band of its own with its own scale and switched on or off
// by its check box. Each band is decimated to its pixel width: per column
// the least and the greatest value of the steps that fall in it, so that a
// paint costs one pass over the samples and no spike is lost. A vertical
// line marks the step shown; a click or drag in the plot asks for the
// step under it.
class RunPlot : public QWidget {
 public:
  using Quantity = RunTrace::Quantity;
  using enum RunTrace::Quantity;

  explicit RunPlot(QWidget* parent);

  // What is kept of the run's steps, which the caller keeps alive and only
  // adds to; `dt` gives t = k dt.
  void SetTrace(const RunTrace* trace, double dt);
  // The step the cursor marks (0: none yet); repaints.
  void SetCursor(long long step);
  long long Cursor() const { return cursor_; }
  void SetShown(Quantity quantity, bool shown);
  bool IsShown(Quantity quantity) const { return shown_[quantity]; }
  // Asked with the step under a click or a drag.
  void OnPick(std::function<void(long long)> pick) { pick_ = std::move(pick); }
  // The plots as they are on screen, as a PNG image in `file`; the error,
  // if any.
  std::optional<std::string> SavePng(const std::filesystem::path& file);

  // The step whose t lies under x, in this widget's pixels.
  long long StepAt(int x) const;

  // Per column of a band `width` pixels wide, the least and greatest value
  // of `quantity` over the trace's steps, each of its buckets in the column
  // of its first step; a column with no step holds nan, nan.
  struct Column {
    double least;
    double most;
  };
  static std::vector<Column> Decimate(const RunTrace& trace, Quantity quantity, int width);
  // The same for every quantity, in one pass over the trace.
  static std::array<std::vector<Column>, kQuantities> DecimateAll(const RunTrace& trace, int width);
  static double Value(const StepSample& step, Quantity quantity) { return RunTrace::Value(step, quantity); }
  static const char* Name(Quantity quantity);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  QRect PlotArea() const;
  // Repaints what follows the trace and the cursor: all but the check boxes.
  void UpdateBands();

  const RunTrace* trace_ = nullptr;
  double dt_ = kTimeStep;
  long long cursor_ = 0;
  std::array<bool, kQuantities> shown_{true, true, true, true, true};
  std::array<QCheckBox*, kQuantities> boxes_{};
  std::function<void(long long)> pick_;
};

}  // namespace norvo
