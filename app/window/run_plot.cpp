/*
 * Draws a recorded run as stacked curves over time, on a widget or as a page for a PDF or PNG. On
 * each paint the trace's buckets are reduced to one least and greatest value per pixel column, and
 * these become vertical strokes joined to each other. Screen and export go through the same Paint,
 * told apart by a Style, so a change to the drawing shows in both. The mouse handlers turn pixels
 * into steps with the same area and span that the screen paint uses. Steps count from 1, and 0
 * stands for no step throughout.
 */
#include "app/window/run_plot.h"

#include <QBuffer>
#include <QByteArray>
#include <QCheckBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QImage>
#include <QMouseEvent>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <utility>

#include "app/window/run_trace.h"
#include "sim/number_format.h"
#include "sim/output_file.h"

namespace norvo {
namespace {

constexpr int kRightMargin = 6;
constexpr int kTopMargin = 22;  // the row of check boxes on screen
// Counted in steps, both ends included: ZoomTime works with last minus first, so it takes 9 as its
// least span.
constexpr long long kLeastZoomedSteps = 10;
// A paper's plot, in its own pixels: a PNG of it is 1.5 times as many.
constexpr QSize kPaperSize(1200, 720);
constexpr int kPngWidth = 1800;

// Indexed by Quantity, so the entries must keep that order; each colours both the check box's text
// and the curve.
const QColor kColours[RunPlot::kQuantities] = {QColor(40, 90, 200), QColor(20, 140, 60), QColor(200, 110, 0),
                                               QColor(150, 40, 150), QColor(180, 30, 30)};

// The left margin in AreaIn is measured for these four digits; more digits here need a wider
// sample text there.
QString Number(double value) { return QString::number(value, 'g', 4); }

// Ticks of the time axis at 1, 2 or 5 times a power of ten, about six
// over `from` to `to`.
std::vector<double> TimeTicks(double from, double to) {
  // The step is the first of 1, 2, 5 or 10 times the power that reaches a sixth of the span. From
  // 0 to 50, a sixth is 8.33 and the power 1, so the step goes 1, 2, 5, 10 and the ticks are 0,
  // 10, up to 50.
  std::vector<double> ticks;
  const double span = to - from;
  // Written as a negation so that nan is turned away too. A span of zero, as for a single step,
  // has no logarithm to work with and gets no ticks.
  if (!(span > 0) || !std::isfinite(span)) return ticks;
  const double rough = span / 6;
  const double power = std::pow(10.0, std::floor(std::log10(rough)));
  double step = power;
  for (const double times : {2.0, 5.0, 10.0}) {
    if (step >= rough) break;
    step = power * times;
  }
  // Adding the step again and again gathers rounding error; the small allowance keeps a tick that
  // falls right on the end.
  for (double t = std::ceil(from / step) * step; t <= to + step * 1e-9; t += step) ticks.push_back(t);
  return ticks;
}

// The least and greatest value of a band's columns; nan when none.
std::pair<double, double> Extent(const std::vector<RunPlot::Column>& columns) {
  // Starting with least above most means that columns without a value leave them so, which the
  // test after the loop turns into nan.
  double least = std::numeric_limits<double>::infinity();
  double most = -least;
  for (const RunPlot::Column& column : columns) {
    if (std::isnan(column.least)) continue;
    least = std::min(least, column.least);
    most = std::max(most, column.most);
  }
  if (!(least <= most)) return {std::nan(""), std::nan("")};
  // A flat curve gets a scale one unit high, so that Paint does not divide by zero: a constant 3
  // is drawn midway between 2.5 and 3.5.
  if (most - least < 1e-12) return {least - 0.5, most + 0.5};
  return {least, most};
}

}  // namespace

RunPlot::RunPlot(QWidget* parent) : QWidget(parent) {
  setMinimumSize(200, 120);
  // Without tracking, moves arrive only while a button is held, and the values under a hovering
  // mouse would not follow it.
  setMouseTracking(true);
  // It fills itself: a repaint of the plot is not one of what lies below it.
  setAttribute(Qt::WA_OpaquePaintEvent);
  auto* row = new QHBoxLayout;
  row->setContentsMargins(40, 0, 0, 0);
  row->setSpacing(8);
  for (int q = 0; q < kQuantities; ++q) {
    auto* box = new QCheckBox(Name(static_cast<Quantity>(q)), this);
    // Set before the signal is connected, and in agreement with shown_, which starts all true.
    box->setChecked(true);
    QPalette palette = box->palette();
    palette.setColor(QPalette::WindowText, kColours[q]);
    box->setPalette(palette);
    connect(box, &QCheckBox::toggled, this, [this, q](bool on) {
      shown_[static_cast<std::size_t>(q)] = on;
      update();
    });
    boxes_[static_cast<std::size_t>(q)] = box;
    row->addWidget(box);
  }
  row->addStretch(1);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addLayout(row);
  // The layout holds only the check boxes; the stretch keeps them at the top, and the bands are
  // painted straight on the widget below them.
  column->addStretch(1);
}

const char* RunPlot::Name(Quantity quantity) {
  switch (quantity) {
    case kRange:
      return "d";
    case kSpeed:
      return "v";
    case kHeading:
      return "\u03b8";
    case kInput1:
      return "u1";
    case kInput2:
      return "u2";
    // Listed instead of a default, so that a compiler can warn about an enumerator the switch
    // leaves out.
    case kQuantities:
      break;
  }
  return "";
}

// Paint writes this on an exported plot, where there is room for the unit, and the short Name on
// screen.
const char* RunPlot::Caption(Quantity quantity) {
  switch (quantity) {
    case kRange:
      return "d  range (length)";
    case kSpeed:
      return "v  speed (length/time)";
    case kHeading:
      return "\u03b8  heading (rad, wrapped to (\u2212\u03c0, \u03c0])";
    case kInput1:
      return "u1  input 1 (rate, 1/time)";
    case kInput2:
      return "u2  input 2 (rate, 1/time)";
    case kQuantities:
      break;
  }
  return "";
}

std::vector<RunPlot::Column> RunPlot::Decimate(const RunTrace& trace, Quantity quantity, int width) {
  // All the bands are built and one is moved out, so asking for several quantities one by one
  // repeats the whole pass; DecimateAll does them together.
  return std::move(DecimateAll(trace, width)[quantity]);
}

std::array<std::vector<RunPlot::Column>, RunPlot::kQuantities> RunPlot::DecimateAll(const RunTrace& trace, int width) {
  return DecimateAll(trace, width, 1, trace.Steps());
}

std::array<std::vector<RunPlot::Column>, RunPlot::kQuantities> RunPlot::DecimateAll(const RunTrace& trace, int width,
                                                                                    long long first, long long last) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::array<std::vector<Column>, kQuantities> all;
  // Filled before any early return, so that a caller gets `width` columns for every quantity even
  // from an empty trace.
  for (std::vector<Column>& columns : all) columns.assign(static_cast<std::size_t>(std::max(width, 0)), Column{nan, nan});
  first = std::max<long long>(first, 1);
  last = std::min(last, trace.Steps());
  if (width <= 0 || last < first) return all;
  // Scaling by width - 1 puts `last` in the last column and not one past it. With width 101 and
  // steps 1 to 201, step 101 goes to 100 * 100 / 200 = 50 and step 201 to column 100.
  const long long right = width - 1;
  const std::vector<RunTrace::Bucket>& buckets = trace.Buckets();
  // The bucket holding step `first`, then each up to step `last`.
  auto bucket = std::upper_bound(buckets.begin(), buckets.end(), first,
                                 [](long long k, const RunTrace::Bucket& b) { return k < b.first; });
  if (bucket != buckets.begin()) --bucket;
  for (; bucket != buckets.end() && bucket->first <= last; ++bucket) {
    // Step k of the span on the band: the last step at the right edge.
    const long long from = std::max(bucket->first, first);
    const auto c = static_cast<std::size_t>(last == first ? 0 : (from - first) * right / (last - first));
    for (int q = 0; q < kQuantities; ++q) {
      const double least = bucket->least[q];
      if (std::isnan(least)) continue;
      Column& column = all[static_cast<std::size_t>(q)][c];
      // A comparison with nan is false, so the column's first value needs the test of its own to
      // get in.
      if (std::isnan(column.least) || least < column.least) column.least = least;
      if (std::isnan(column.most) || bucket->most[q] > column.most) column.most = bucket->most[q];
    }
  }
  return all;
}

// Answers from the bucket that holds step k: when the bucket covers several steps, the result is
// their common range and not the value at k alone.
RunPlot::Column RunPlot::ValueAt(const RunTrace& trace, Quantity quantity, long long k) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  if (k < 1 || k > trace.Steps()) return {nan, nan};
  const std::vector<RunTrace::Bucket>& buckets = trace.Buckets();
  auto bucket = std::upper_bound(buckets.begin(), buckets.end(), k,
                                 [](long long step, const RunTrace::Bucket& b) { return step < b.first; });
  if (bucket == buckets.begin()) return {nan, nan};
  --bucket;
  return {bucket->least[quantity], bucket->most[quantity]};
}

void RunPlot::SetTrace(const RunTrace* trace, double dt) {
  // The same trace given again, as while it grows, keeps the zoom; another trace starts with its
  // whole run shown.
  if (trace != trace_) zoom_.reset();
  trace_ = trace;
  dt_ = dt;
  UpdateBands();
}

void RunPlot::SetCursor(long long step) {
  // Taken as it comes, with no range check: Paint leaves out a cursor that lies outside the steps
  // shown.
  cursor_ = step;
  UpdateBands();
}

void RunPlot::UpdateBands() {
  // The row of check boxes above does not change with the run: it is not
  // painted again with the bands.
  update(QRect(0, kTopMargin, width(), std::max(0, height() - kTopMargin)));
}

// Goes through the check box, whose toggled handler sets shown_ and repaints, so the box and the
// band cannot disagree.
void RunPlot::SetPlotted(Quantity quantity, bool shown) { boxes_[quantity]->setChecked(shown); }

std::pair<long long, long long> RunPlot::ShownSteps() const {
  const long long steps = trace_ == nullptr ? 0 : trace_->Steps();
  if (steps == 0) return {0, 0};
  // Without a zoom the span grows with the run, while a zoomed one stays where it is as steps are
  // added.
  if (!zoom_) return {1, steps};
  // Held to the steps there are: a zoom of 50 to 80 on a trace of 30 steps gives 30, 30, never a
  // first beyond the last.
  const long long last = std::min(zoom_->second, steps);
  return {std::min(zoom_->first, last), last};
}

void RunPlot::ZoomTime(double factor, long long about) {
  const long long steps = trace_ == nullptr ? 0 : trace_->Steps();
  // The negated test turns away a nan factor along with zero and negative ones.
  if (steps == 0 || !(factor > 0)) return;
  const auto [first, last] = ShownSteps();
  about = std::clamp(about, first, last);
  // The span is a difference of steps, one less than their number, hence the - 1 here and in the
  // test below. A run of ten steps or fewer is therefore shown whole at any factor.
  const double span = std::max(static_cast<double>(last - first) * factor, static_cast<double>(kLeastZoomedSteps - 1));
  if (span >= static_cast<double>(steps - 1)) {
    ShowWholeRun();
    return;
  }
  // `about` keeps its place along the axis.
  const double along = last == first ? 0.5 : static_cast<double>(about - first) / static_cast<double>(last - first);
  // With steps 1 to 1001 shown, a factor of 0.8 about step 251 gives a span of 800; 251 lies a
  // quarter along, so the new first step is 251 - 200 = 51 and the last 851.
  long long from = about - std::llround(along * span);
  // Near an end of the run the window is shifted and not shortened, so there `about` may move
  // along the axis. The span is below steps - 1 here, which keeps the upper bound at 1 or more, as
  // clamp needs.
  from = std::clamp<long long>(from, 1, steps - std::llround(span));
  zoom_ = std::pair{from, from + std::llround(span)};
  update();
}

void RunPlot::ShowWholeRun() {
  zoom_.reset();
  update();
}

// Measures with the same font and size that Paint draws with; the two must change together or the
// labels no longer fit their margins.
QRect RunPlot::AreaIn(const QRect& whole, const Style& style) const {
  QFont small = font();
  small.setPixelSize(style.fontPixels);
  const QFontMetrics metrics(small);
  // Room for the widest scale label there can be, four digits as 'g'
  // writes them ("-1.234e+308"), so that none is clipped whatever the
  // values, at no cost per paint.
  const int left = metrics.horizontalAdvance("-8.888e+888") + 8;
  // A paper has no check boxes; it gets room for a title wrapped onto two lines instead.
  const int top = style.onScreen ? kTopMargin : 2 * metrics.height() + 8;
  // The tick labels, then the axis name.
  const int bottom = 2 * metrics.height() + 6;
  // Never less than one pixel each way, however small the widget, so that the widths and heights
  // derived from it stay usable.
  return QRect(whole.left() + left, whole.top() + top, std::max(1, whole.width() - left - kRightMargin),
               std::max(1, whole.height() - top - bottom));
}

// The default Style is the one paintEvent uses, so the mouse is measured against the area really
// drawn.
QRect RunPlot::PlotArea() const { return AreaIn(rect(), Style{}); }

// The inverse of Paint's step-to-x mapping. An x outside the area gives the nearest end of the
// span, so a drag past the edge stays on the first or last step; 0 comes back only without a run.
long long RunPlot::StepAt(int x) const {
  if (trace_ == nullptr || trace_->Steps() == 0) return 0;
  const QRect area = PlotArea();
  const auto [first, last] = ShownSteps();
  if (area.width() <= 1 || last == first) return first;
  const double along = std::clamp(static_cast<double>(x - area.left()) / (area.width() - 1), 0.0, 1.0);
  return first + std::llround(along * static_cast<double>(last - first));
}

void RunPlot::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // After UpdateBands the painter is clipped to the region below the check boxes, so passing the
  // whole rect does not paint their row again.
  Paint(painter, rect(), Style{});
}

void RunPlot::Paint(QPainter& painter, const QRect& whole, const Style& style) const {
  // The widget is marked as opaque, so each pixel has to be covered here; nothing clears it
  // beforehand.
  painter.fillRect(whole, style.onScreen ? palette().base() : QBrush(Qt::white));
  const QColor ink = style.onScreen ? palette().text().color() : QColor(Qt::black);
  QFont small = font();
  small.setPixelSize(style.fontPixels);
  painter.setFont(small);
  const QFontMetrics metrics(small);
  const QRect area = AreaIn(whole, style);
  if (!style.title.isEmpty()) {
    painter.setPen(ink);
    QFont bold = small;
    bold.setBold(true);
    painter.setFont(bold);
    painter.drawText(QRect(whole.left(), whole.top() + 4, whole.width(), area.top() - whole.top() - 4),
                     Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextWordWrap, style.title);
    painter.setFont(small);
  }
  painter.setPen(style.onScreen ? palette().mid().color() : QColor(120, 120, 120));
  // An outline one pixel wide reaches one pixel beyond its rectangle's size, hence the smaller one
  // to stay inside the area.
  painter.drawRect(area.adjusted(0, 0, -1, -1));
  if (trace_ == nullptr || trace_->Steps() == 0) {
    painter.drawText(area, Qt::AlignCenter, "the plots of the run show here");
    return;
  }
  // Not a structured binding: clang takes none into a lambda.
  const std::pair<long long, long long> span = ShownSteps();
  const long long first = span.first;
  const long long last = span.second;
  // The half pixel puts a line in the middle of its column, in step with the x of the curves
  // below.
  const auto xOf = [&](long long k) {
    const double along = last == first ? 0.0 : static_cast<double>(k - first) / static_cast<double>(last - first);
    return area.left() + std::clamp(along, 0.0, 1.0) * (area.width() - 1) + 0.5;
  };
  std::vector<Quantity> bands;
  for (int q = 0; q < kQuantities; ++q) {
    if (shown_[static_cast<std::size_t>(q)]) bands.push_back(static_cast<Quantity>(q));
  }
  // The bands share the height equally; pixels left over by the division stay empty at the bottom.
  const int bandHeight = bands.empty() ? 0 : area.height() / static_cast<int>(bands.size());
  // Every band is the plot area's width.
  const std::array<std::vector<Column>, kQuantities> decimated = DecimateAll(*trace_, area.width(), first, last);
  // The values at the step under the mouse, else at the cursor.
  const long long valuesAt = style.onScreen ? (hover_ > 0 ? hover_ : cursor_) : 0;
  const int lineHeight = metrics.height();
  for (std::size_t b = 0; b < bands.size(); ++b) {
    const Quantity q = bands[b];
    const QRect band(area.left(), area.top() + static_cast<int>(b) * bandHeight, area.width(), bandHeight);
    const std::vector<Column>& columns = decimated[static_cast<std::size_t>(q)];
    painter.setPen(style.onScreen ? palette().midlight().color() : QColor(200, 200, 200));
    if (b > 0) painter.drawLine(band.left(), band.top(), band.right(), band.top());
    painter.setPen(kColours[q]);
    // The heading keeps a fixed scale from -π to π; the others fit the values now shown, so their
    // scale changes with the zoom.
    const std::pair<double, double> extent =
        q == kHeading ? std::pair{-std::numbers::pi, std::numbers::pi} : Extent(columns);
    const double least = extent.first;
    const double most = extent.second;
    if (std::isnan(least)) continue;
    const auto y = [&](double value) {
      // The greatest value is at the top, with a small margin at either end. The divisor is never
      // zero, since Extent widens a flat range and the heading's is 2π.
      return band.bottom() - 2 - (value - least) / (most - least) * (band.height() - 4);
    };
    const int labelWidth = area.left() - whole.left() - 4;
    painter.drawText(QRect(whole.left(), band.top(), labelWidth, lineHeight), Qt::AlignRight | Qt::AlignTop,
                     Number(most));
    // A band too short for both labels has its greatest value's only.
    if (band.height() >= 2 * lineHeight) {
      painter.drawText(QRect(whole.left(), band.bottom() - lineHeight, labelWidth, lineHeight),
                       Qt::AlignRight | Qt::AlignBottom, Number(least));
    }
    // One vertical stroke per column from its least to its greatest value,
    // joined to the next column; not across θ's wrap, which is no turn.
    // The last column drawn: where the next one joins it and its middle
    // value; none after a gap or a stroke across the wrap. (Two plain values
    // rather than an optional pair, whose flow GCC misreads under
    // ThreadSanitizer as reading it uninitialised.)
    bool joinable = false;
    QPointF joinAt;
    double joinMiddle = 0;
    for (std::size_t c = 0; c < columns.size(); ++c) {
      // An empty column leaves the join point as it is, so steps sparser than the pixels are still
      // joined by straight lines.
      if (std::isnan(columns[c].least)) continue;
      const double x = band.left() + static_cast<double>(c) + 0.5;
      const QPointF top(x, y(columns[c].most));
      const QPointF bottom(x, y(columns[c].least));
      const double middle = (columns[c].least + columns[c].most) / 2;
      // A spread of more than half a turn within one column is taken as the wrap, and gets a short
      // mark at each end in place of a stroke over the full height.
      if (q == kHeading && columns[c].most - columns[c].least > std::numbers::pi) {
        // Steps on both sides of the wrap: near -π and near π, not between,
        // and joined to neither neighbour.
        painter.drawLine(top, top + QPointF(0, 2));
        painter.drawLine(bottom, bottom - QPointF(0, 2));
        joinable = false;
        continue;
      }
      // From 3.0 to -3.0 the middles differ by 6.0, more than π, though the heading turned by only
      // about 0.28: no line is drawn between them.
      const bool wraps = q == kHeading && joinable && std::abs(middle - joinMiddle) > std::numbers::pi;
      if (joinable && !wraps) painter.drawLine(joinAt, QPointF(x, (top.y() + bottom.y()) / 2));
      painter.drawLine(top, bottom);
      joinable = true;
      joinAt = QPointF(x, (top.y() + bottom.y()) / 2);
      joinMiddle = middle;
    }
    // The band's name over its curve, on the background.
    const QString caption = style.onScreen ? QString(Name(q)) : QString::fromUtf8(Caption(q));
    const QRect captionBox(band.left() + 2, band.top() + 1, metrics.horizontalAdvance(caption) + 6, lineHeight);
    // Filled after the curve is drawn, so that the caption stays readable where the two overlap.
    painter.fillRect(captionBox, style.onScreen ? palette().base() : QBrush(Qt::white));
    painter.drawText(captionBox, Qt::AlignCenter, caption);
    if (valuesAt >= first && valuesAt <= last) {
      // Looked up in the trace and not in the columns, whose extremes may mix several buckets.
      const Column at = ValueAt(*trace_, q, valuesAt);
      if (!std::isnan(at.least)) {
        const QString value = QString(Name(q)) + " = " +
                              (at.least == at.most ? Number(at.least) : Number(at.least) + " \u2026 " + Number(at.most));
        const QRect box(band.right() - metrics.horizontalAdvance(value) - 10, band.top() + 1,
                        metrics.horizontalAdvance(value) + 6, lineHeight);
        painter.fillRect(box, palette().base());
        painter.drawText(box, Qt::AlignCenter, value);
      }
    }
  }
  // The time axis: ticks, their t, and its name with the steps it spans.
  painter.setPen(ink);
  const double t0 = static_cast<double>(first) * dt_;
  const double t1 = static_cast<double>(last) * dt_;
  int lastLabelRight = std::numeric_limits<int>::min();
  for (const double t : TimeTicks(t0, t1)) {
    const double along = t1 == t0 ? 0.0 : (t - t0) / (t1 - t0);
    const double x = area.left() + along * (area.width() - 1) + 0.5;
    painter.drawLine(QPointF(x, area.bottom()), QPointF(x, area.bottom() + 4));
    const QString label = QString::number(t, 'g', 6);
    const int w = metrics.horizontalAdvance(label);
    // Kept within the drawing, so a label near either end may sit off the centre of its tick.
    const int left = std::clamp(static_cast<int>(x) - w / 2, whole.left(), whole.right() - w);
    // A label that would come within 6 pixels of the previous one is left out; its tick is already
    // drawn.
    if (left <= lastLabelRight + 6) continue;
    painter.drawText(QRect(left, area.bottom() + 4, w, lineHeight), Qt::AlignCenter, label);
    lastLabelRight = left + w;
  }
  const QString axis = QString("t (time units), steps %1 to %2%3")
                           .arg(first)
                           .arg(last)
                           .arg(style.onScreen && zoom_ ? ": wheel to zoom, double click for the whole run" : "");
  painter.drawText(QRect(area.left(), area.bottom() + 4 + lineHeight, area.width(), lineHeight + 2), Qt::AlignHCenter,
                   axis);
  // Drawn last, over the curves and boxes. A cursor of 0 fails the test, since the first step
  // shown is at least 1.
  if (style.onScreen && cursor_ >= first && cursor_ <= last) {
    const double x = xOf(cursor_);
    painter.setPen(QPen(QColor(0, 0, 0), 1, Qt::DashLine));
    painter.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
  }
}

void RunPlot::mousePressEvent(QMouseEvent* event) {
  // StepAt gives 0 without a run, and then nothing is asked. The press need not be inside the plot
  // area: beside it, the nearest end of the span is picked.
  if (event->button() == Qt::LeftButton && pick_ && StepAt(event->position().toPoint().x()) > 0) {
    pick_(StepAt(event->position().toPoint().x()));
  }
  event->accept();
}

void RunPlot::mouseMoveEvent(QMouseEvent* event) {
  const long long under = PlotArea().contains(event->position().toPoint()) ? StepAt(event->position().toPoint().x()) : 0;
  // Most moves stay within one step when pixels outnumber steps; repainting only on a change
  // spares those paints.
  if (under != hover_) {
    hover_ = under;
    UpdateBands();
  }
  // Unlike the hover, a drag goes on outside the plot area, held to the first or last step shown.
  if ((event->buttons() & Qt::LeftButton) && pick_ && StepAt(event->position().toPoint().x()) > 0) {
    pick_(StepAt(event->position().toPoint().x()));
  }
  event->accept();
}

void RunPlot::mouseDoubleClickEvent(QMouseEvent* event) {
  // The first press of the double click has already gone to mousePressEvent, so its step is picked
  // as well.
  if (event->button() == Qt::LeftButton) ShowWholeRun();
  event->accept();
}

void RunPlot::wheelEvent(QWheelEvent* event) {
  const int delta = event->angleDelta().y();
  // 0.8 and 1.25 are inverses, so one notch in and one out restore the span, up to rounding and
  // the limits of the zoom. A purely sideways scroll has a delta of 0 and is ignored.
  if (delta != 0) ZoomTime(delta > 0 ? 0.8 : 1.25, StepAt(event->position().toPoint().x()));
  event->accept();
}

void RunPlot::leaveEvent(QEvent* event) {
  // No move event comes once the mouse is outside, so the hovered step is dropped here and the
  // bands show the cursor's values again.
  if (hover_ != 0) {
    hover_ = 0;
    UpdateBands();
  }
  QWidget::leaveEvent(event);
}

std::optional<std::string> RunPlot::Export(const std::filesystem::path& file, const QString& title) const {
  const std::string name = file.filename().string();
  std::string extension = file.extension().string();
  // Lets .PDF and .Png through as well. The character is taken as unsigned because tolower is
  // undefined for negative values.
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (extension != ".pdf" && extension != ".png") {
    return "cannot write " + name + ": the plot is written as .pdf or .png";
  }
  const Style style{false, title, 14};
  QByteArray bytes;
  // The plot is made in memory first, so a failure to draw or encode it returns before the file is
  // touched.
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (extension == ".pdf") {
    QPdfWriter writer(&buffer);
    writer.setTitle(title);
    writer.setCreator("Norvo SLAM : simu");
    writer.setResolution(300);
    // 0.15 mm for each of the paper's pixels: 1200 by 720 becomes a page of 180 by 108 mm.
    writer.setPageSize(QPageSize(QSizeF(kPaperSize.width() * 0.15, kPaperSize.height() * 0.15), QPageSize::Millimeter));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter;
    if (!painter.begin(&writer)) return "cannot write " + name + ": no PDF made";
    // The page in the paper's own pixels.
    painter.setWindow(QRect(QPoint(0, 0), kPaperSize));
    // The height follows from the width in the paper's own ratio, so both axes scale alike and
    // text is not stretched.
    painter.setViewport(QRect(0, 0, writer.width(), writer.width() * kPaperSize.height() / kPaperSize.width()));
    Paint(painter, QRect(QPoint(0, 0), kPaperSize), style);
    // Ending the painter completes the PDF in the buffer; the bytes are not whole before that.
    painter.end();
  } else {
    const double scale = static_cast<double>(kPngWidth) / kPaperSize.width();
    // 1800 / 1200 = 1.5, so the image is 1080 pixels high, and the 14 pixel font comes out at 21.
    QImage image(QSize(kPngWidth, static_cast<int>(std::lround(kPaperSize.height() * scale))), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
      // In a block of its own, so that the painter is finished with the image before it is saved.
      QPainter painter(&image);
      painter.setRenderHint(QPainter::Antialiasing);
      painter.setRenderHint(QPainter::TextAntialiasing);
      painter.scale(scale, scale);
      Paint(painter, QRect(QPoint(0, 0), kPaperSize), style);
    }
    if (!image.save(&buffer, "PNG")) return "cannot write " + name + ": no PNG made";
  }
  if (const auto error = WriteWholeFile(file, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())))) {
    return error->message;
  }
  return std::nullopt;
}

}  // namespace norvo
