#include "app/window/run_plot.h"

#include <QBuffer>
#include <QByteArray>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

#include "app/window/run_trace.h"
#include "sim/number_format.h"
#include "sim/output_file.h"

namespace norvo {
namespace {

constexpr int kLeftMargin = 54;   // pixels for the band's scale
constexpr int kRightMargin = 6;
constexpr int kTopMargin = 22;    // the row of check boxes
constexpr int kBottomMargin = 14; // the t axis

const QColor kColours[RunPlot::kQuantities] = {QColor(40, 90, 200), QColor(20, 140, 60), QColor(200, 110, 0),
                                               QColor(150, 40, 150), QColor(180, 30, 30)};

}  // namespace

RunPlot::RunPlot(QWidget* parent) : QWidget(parent) {
  setMinimumSize(200, 120);
  // It fills itself: a repaint of the plot is not one of what lies below it.
  setAttribute(Qt::WA_OpaquePaintEvent);
  auto* row = new QHBoxLayout;
  row->setContentsMargins(kLeftMargin, 0, 0, 0);
  row->setSpacing(8);
  for (int q = 0; q < kQuantities; ++q) {
    auto* box = new QCheckBox(Name(static_cast<Quantity>(q)), this);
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
    case kQuantities:
      break;
  }
  return "";
}

std::vector<RunPlot::Column> RunPlot::Decimate(const RunTrace& trace, Quantity quantity, int width) {
  return std::move(DecimateAll(trace, width)[quantity]);
}

std::array<std::vector<RunPlot::Column>, RunPlot::kQuantities> RunPlot::DecimateAll(const RunTrace& trace, int width) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::array<std::vector<Column>, kQuantities> all;
  for (std::vector<Column>& columns : all) columns.assign(static_cast<std::size_t>(std::max(width, 0)), Column{nan, nan});
  const long long steps = trace.Steps();
  if (width <= 0 || steps == 0) return all;
  const long long last = width - 1;
  for (const RunTrace::Bucket& bucket : trace.Buckets()) {
    // Step k of `steps` on the band: the last step at the right edge.
    const auto c = static_cast<std::size_t>(steps == 1 ? 0 : (bucket.first - 1) * last / (steps - 1));
    for (int q = 0; q < kQuantities; ++q) {
      const double least = bucket.least[q];
      if (std::isnan(least)) continue;
      Column& column = all[static_cast<std::size_t>(q)][c];
      if (std::isnan(column.least) || least < column.least) column.least = least;
      if (std::isnan(column.most) || bucket.most[q] > column.most) column.most = bucket.most[q];
    }
  }
  return all;
}

void RunPlot::SetTrace(const RunTrace* trace, double dt) {
  trace_ = trace;
  dt_ = dt;
  UpdateBands();
}

void RunPlot::SetCursor(long long step) {
  cursor_ = step;
  UpdateBands();
}

void RunPlot::UpdateBands() {
  // The row of check boxes above does not change with the run: it is not
  // painted again with the bands.
  update(QRect(0, kTopMargin, width(), std::max(0, height() - kTopMargin)));
}

void RunPlot::SetShown(Quantity quantity, bool shown) { boxes_[quantity]->setChecked(shown); }

QRect RunPlot::PlotArea() const {
  return QRect(kLeftMargin, kTopMargin, std::max(1, width() - kLeftMargin - kRightMargin),
               std::max(1, height() - kTopMargin - kBottomMargin));
}

long long RunPlot::StepAt(int x) const {
  if (trace_ == nullptr || trace_->Steps() == 0) return 0;
  const QRect area = PlotArea();
  const long long steps = trace_->Steps();
  if (area.width() <= 1 || steps == 1) return 1;
  const double along = std::clamp(static_cast<double>(x - area.left()) / (area.width() - 1), 0.0, 1.0);
  return 1 + std::llround(along * static_cast<double>(steps - 1));
}

void RunPlot::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().base());
  const QRect area = PlotArea();
  painter.setPen(palette().mid().color());
  painter.drawRect(area.adjusted(0, 0, -1, -1));
  if (trace_ == nullptr || trace_->Steps() == 0) {
    painter.drawText(area, Qt::AlignCenter, "the plots of the run show here");
    return;
  }
  const long long steps = trace_->Steps();
  std::vector<Quantity> bands;
  for (int q = 0; q < kQuantities; ++q) {
    if (shown_[static_cast<std::size_t>(q)]) bands.push_back(static_cast<Quantity>(q));
  }
  QFont small = font();
  small.setPixelSize(10);
  painter.setFont(small);
  const int bandHeight = bands.empty() ? 0 : area.height() / static_cast<int>(bands.size());
  // Every band is the plot area's width.
  const std::array<std::vector<Column>, kQuantities> decimated = DecimateAll(*trace_, area.width());
  for (std::size_t b = 0; b < bands.size(); ++b) {
    const Quantity q = bands[b];
    const QRect band(area.left(), area.top() + static_cast<int>(b) * bandHeight, area.width(), bandHeight);
    const std::vector<Column>& columns = decimated[static_cast<std::size_t>(q)];
    double least = std::numeric_limits<double>::infinity();
    double most = -least;
    for (const Column& column : columns) {
      if (std::isnan(column.least)) continue;
      least = std::min(least, column.least);
      most = std::max(most, column.most);
    }
    if (!(least <= most)) continue;
    if (most - least < 1e-12) {
      least -= 0.5;
      most += 0.5;
    }
    const auto y = [&](double value) {
      return band.bottom() - 2 - (value - least) / (most - least) * (band.height() - 4);
    };
    painter.setPen(palette().midlight().color());
    if (b > 0) painter.drawLine(band.left(), band.top(), band.right(), band.top());
    painter.setPen(kColours[q]);
    painter.drawText(QRect(0, band.top(), kLeftMargin - 4, 12), Qt::AlignRight | Qt::AlignTop,
                     QString::number(most, 'g', 4));
    painter.drawText(QRect(0, band.bottom() - 12, kLeftMargin - 4, 12), Qt::AlignRight | Qt::AlignBottom,
                     QString::number(least, 'g', 4));
    // One vertical stroke per column from its least to its greatest value,
    // joined to the next column.
    std::optional<QPointF> last;
    for (std::size_t c = 0; c < columns.size(); ++c) {
      if (std::isnan(columns[c].least)) continue;
      const double x = band.left() + static_cast<double>(c) + 0.5;
      const QPointF top(x, y(columns[c].most));
      const QPointF bottom(x, y(columns[c].least));
      if (last) painter.drawLine(*last, QPointF(x, (top.y() + bottom.y()) / 2));
      painter.drawLine(top, bottom);
      last = QPointF(x, (top.y() + bottom.y()) / 2);
    }
  }
  painter.setPen(palette().text().color());
  painter.drawText(QRect(area.left(), area.bottom() + 1, area.width(), kBottomMargin), Qt::AlignLeft,
                   "t = " + QString::fromStdString(RealText(dt_)));
  painter.drawText(QRect(area.left(), area.bottom() + 1, area.width(), kBottomMargin), Qt::AlignRight,
                   "t = " + QString::fromStdString(RealText(static_cast<double>(steps) * dt_)));
  if (cursor_ >= 1) {
    const double along = steps == 1 ? 0.0 : static_cast<double>(cursor_ - 1) / static_cast<double>(steps - 1);
    const double x = area.left() + std::min(along, 1.0) * (area.width() - 1) + 0.5;
    painter.setPen(QPen(QColor(0, 0, 0), 1, Qt::DashLine));
    painter.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
  }
}

void RunPlot::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && pick_ && StepAt(event->position().toPoint().x()) > 0) {
    pick_(StepAt(event->position().toPoint().x()));
  }
  event->accept();
}

void RunPlot::mouseMoveEvent(QMouseEvent* event) {
  if ((event->buttons() & Qt::LeftButton) && pick_ && StepAt(event->position().toPoint().x()) > 0) {
    pick_(StepAt(event->position().toPoint().x()));
  }
  event->accept();
}

std::optional<std::string> RunPlot::SavePng(const std::filesystem::path& file) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!grab().save(&buffer, "PNG")) return "cannot write " + file.filename().string() + ": no PNG made";
  if (const auto error = WriteWholeFile(file, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())))) {
    return error->message;
  }
  return std::nullopt;
}

}  // namespace norvo
