#pragma once

#include <QWidget>
#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/window/run_trace.h"
#include "sim/run_setup.h"
#include "sim/step_sample.h"

class QCheckBox;

namespace norvo {


// The quantities of a run against t, drawn with QPainter: the range d,
// the speed v, the heading θ (radians, wrapped to (-π, π]), and the inputs
// u1 and u2, each in a band of its own with its name, unit and scale, and
// switched on or off by its check box. Each band is decimated to its pixel
// width: per column the least and the greatest value of the steps that
// fall in it, so that a paint costs one pass over the samples and no spike
// is lost. A vertical line marks the step shown, and each band shows its
// value there (at the step under the mouse while it hovers); a click or
// drag in the plot asks for the step under it. The wheel zooms the time
// axis about the mouse, a double click shows the whole run again.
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
  void SetPlotted(Quantity quantity, bool shown);
  bool IsPlotted(Quantity quantity) const { return shown_[quantity]; }
  // Asked with the step under a click or a drag.
  void OnPick(std::function<void(long long)> pick) { pick_ = std::move(pick); }
  // The bands shown, over the steps on the time axis, for a paper: `file`
  // ending in .pdf is a vector PDF, in .png an image 1800 pixels wide;
  // with `title` above, the axes named, and neither the check boxes nor
  // the cursor. The error, if any; the file is whole or left as it was.
  std::optional<std::string> Export(const std::filesystem::path& file, const QString& title) const;

  // The step whose t lies under x, in this widget's pixels.
  long long StepAt(int x) const;
  // The steps on the time axis, first and last inclusive: the whole run
  // but when zoomed; 0, 0 without a run.
  std::pair<long long, long long> ShownSteps() const;
  // Zooms the time axis by `factor` (below 1: in) about step `about`,
  // down to ten steps; a span as long as the run shows all of it.
  void ZoomTime(double factor, long long about);
  void ShowWholeRun();
  // Where the bands are drawn, in this widget's pixels: right of the
  // widest scale label.
  QRect PlotArea() const;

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
  // The same over steps `first` to `last` inclusive, `first` at the left
  // edge and `last` at the right.
  static std::array<std::vector<Column>, kQuantities> DecimateAll(const RunTrace& trace, int width, long long first,
                                                                  long long last);
  // The least and greatest value of `quantity` kept for step k (equal
  // while the trace holds every step); nan, nan for no such step.
  static Column ValueAt(const RunTrace& trace, Quantity quantity, long long k);
  // The band's name and unit: "d  range (length)".
  static const char* Caption(Quantity quantity);
  static double Value(const StepSample& step, Quantity quantity) { return RunTrace::Value(step, quantity); }
  static const char* Name(Quantity quantity);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  // How a paint is made: on screen under the check boxes, with the cursor
  // and the values at it, or for a paper under `title`.
  struct Style {
    bool onScreen = true;
    QString title;
    int fontPixels = 10;
  };
  void Paint(QPainter& painter, const QRect& whole, const Style& style) const;
  QRect AreaIn(const QRect& whole, const Style& style) const;
  // Repaints what follows the trace and the cursor: all but the check boxes.
  void UpdateBands();

  const RunTrace* trace_ = nullptr;
  double dt_ = kTimeStep;
  long long cursor_ = 0;
  std::array<bool, kQuantities> shown_{true, true, true, true, true};
  std::array<QCheckBox*, kQuantities> boxes_{};
  std::function<void(long long)> pick_;
  // The zoomed span of steps, inclusive; none: the whole run.
  std::optional<std::pair<long long, long long>> zoom_;
  // The step under the mouse while it hovers; 0: none.
  long long hover_ = 0;
};

}  // namespace norvo
