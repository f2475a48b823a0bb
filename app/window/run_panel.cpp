#include "app/window/run_panel.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

#include "sim/run_setup.h"

namespace norvo {
namespace {

QString PaceItemText(Pace pace) {
  // The real-time mark is for the run's time step.
  return QString::fromStdString(pace.Label(kTimeStep));
}

// The readout's place in the panel: the label fills it. A label's new text
// asks its layout to size it again, which lays the readout's text out
// anew, and the readout changes at every frame of a run; in a box whose
// size does not follow its text, a new text is only painted.
class ReadoutBox : public QWidget {
 public:
  ReadoutBox(QLabel* label, QWidget* parent) : QWidget(parent), label_(label) {
    label_->setParent(this);
    // Room for the usual eight lines of about forty characters.
    const QFontMetrics metrics(label_->font());
    const int frame = 2 * (label_->margin() + label_->frameWidth());
    hint_ = QSize(metrics.horizontalAdvance(QString(40, 'x')) + frame, 8 * metrics.lineSpacing() + frame);
    // Four lines at the least: the state, the step, the pose, the inputs.
    least_ = QSize(hint_.width() / 4, 4 * metrics.lineSpacing() + frame);
  }
  QSize sizeHint() const override { return hint_; }
  QSize minimumSizeHint() const override { return least_; }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    label_->setGeometry(rect());
  }

 private:
  QLabel* label_;
  QSize hint_;
  QSize least_;
};

}  // namespace

RunPanel::RunPanel(QWidget* parent)
    : QWidget(parent),
      pause(new QPushButton("Pause", this)),
      step(new QPushButton("Step", this)),
      stop(new QPushButton("Stop", this)),
      pace(new QComboBox(this)),
      reload(new QPushButton("Reload", this)),
      open(new QPushButton("Open\u2026", this)),
      noise(new QPushButton("Noise\u2026", this)),
      output(new QPushButton("Output folder\u2026", this)),
      fit(new QPushButton("Fit", this)),
      saveStep(new QPushButton("Save views at this step\u2026", this)),
      exportPlot(new QPushButton("Export plot\u2026", this)),
      exportData(new QPushButton("Export data\u2026", this)),
      readout(new QLabel(this)),
      folder(new QLabel(this)),
      findings(new QPlainTextEdit(this)),
      copy(new QPushButton("Copy", this)) {
  // The tooltips of the controls that drive a command are the command's.
  fit->setCheckable(true);
  copy->setToolTip("Copy what the readers found");
  for (Pace preset(1);; preset = preset.Faster()) {
    pace->addItem(PaceItemText(preset), QString::fromStdString(preset.Text()));
    if (preset.AsFastAsPossible()) break;
  }
  QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  fixed.setPixelSize(12);
  readout->setFont(fixed);
  readout->setTextFormat(Qt::PlainText);
  readout->setTextInteractionFlags(Qt::TextSelectableByMouse);
  readout->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  readout->setWordWrap(true);
  readout->setFrameShape(QFrame::StyledPanel);
  readout->setMargin(4);
  folder->setFont(fixed);
  folder->setTextFormat(Qt::PlainText);
  folder->setTextInteractionFlags(Qt::TextSelectableByMouse);
  folder->setMinimumWidth(40);
  folder->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  findings->setFont(fixed);
  findings->setReadOnly(true);
  // Selected with the mouse and copied with Copy: it never takes the keys
  // of the run.
  findings->setFocusPolicy(Qt::NoFocus);
  findings->setTextInteractionFlags(Qt::TextSelectableByMouse);
  findings->setLineWrapMode(QPlainTextEdit::NoWrap);
  FitFindings();
  findings->hide();
  copy->hide();
  connect(copy, &QPushButton::clicked, this, [this] {
    QString selected = findings->textCursor().selectedText();
    QApplication::clipboard()->setText(selected.isEmpty() ? findings->toPlainText()
                                                          : selected.replace(QChar::ParagraphSeparator, '\n'));
  });

  // Wide enough for either text, so that the row keeps its place when
  // Pause turns into Resume.
  pause->setText("Resume");
  const int resumeWidth = pause->sizeHint().width();
  pause->setText("Pause");
  pause->setMinimumWidth(std::max(resumeWidth, pause->sizeHint().width()));

  auto* runRow = new QHBoxLayout;
  for (QPushButton* button : {pause, step, stop}) runRow->addWidget(button);
  runRow->addSpacing(12);
  runRow->addWidget(new QLabel("Pace", this));
  runRow->addWidget(pace, 1);
  auto* fileRow = new QHBoxLayout;
  fileRow->addWidget(reload);
  fileRow->addWidget(open);
  fileRow->addWidget(noise);
  fileRow->addWidget(output);
  fileRow->addWidget(fit);
  fileRow->addStretch(1);
  auto* studyRow = new QHBoxLayout;
  for (QPushButton* button : {saveStep, exportPlot, exportData}) studyRow->addWidget(button);
  studyRow->addStretch(1);
  auto* findingsRow = new QHBoxLayout;
  findingsRow->addWidget(findings, 1);
  findingsRow->addWidget(copy, 0, Qt::AlignTop);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addLayout(runRow);
  column->addLayout(fileRow);
  column->addLayout(studyRow);
  readoutBox_ = new ReadoutBox(readout, this);
  column->addWidget(readoutBox_, 1);
  column->addWidget(folder);
  column->addLayout(findingsRow);
}

void RunPanel::ShowFolder(const QString& shown) {
  folderText_ = "folder " + shown;
  folder->setToolTip(shown);
  const int room = std::max(40, width() - 8);
  folder->setText(folder->fontMetrics().elidedText(folderText_, Qt::ElideMiddle, room));
}

void RunPanel::ShowFindings(const QStringList& lines) {
  // Each Start shows them again, most often the same: a text set anew is
  // laid out anew, and its selection is lost.
  const QString text = lines.join('\n');
  readout->setToolTip(text);
  if (text != findings->toPlainText()) findings->setPlainText(text);
  findings->setVisible(!lines.isEmpty());
  copy->setVisible(!lines.isEmpty());
  FitFindings();
}

void RunPanel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  ShowFolder(folder->toolTip());
  FitFindings();
}

void RunPanel::FitFindings() {
  // As many lines as there are findings, up to eight, above the scroll
  // bar that long lines bring, the rest scrolled to; fewer (three at the
  // least) only where the readout would keep less than four lines, as in
  // Fit's smallest window. What the findings do not need is the readout's.
  const int line = QFontMetrics(findings->font()).lineSpacing();
  const int extra = 2 * findings->frameWidth() + 2 * static_cast<int>(findings->document()->documentMargin()) +
                    findings->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, findings);
  const int room = readoutBox_ == nullptr ? 0 : readoutBox_->height() + findings->height() - (4 * line + 10);
  const int wanted = std::clamp(findings->document()->blockCount(), 1, 8);
  const int least = std::min(3, wanted) * line + extra;
  // The layout may squeeze it to three lines; what it gives it up to
  // `shown` it takes before the readout grows.
  findings->setMinimumHeight(least);
  findings->setMaximumHeight(std::clamp(room, least, wanted * line + extra));
}

void RunPanel::ShowPace(Pace shown) {
  const QString text = QString::fromStdString(shown.Text());
  int index = pace->findData(text);
  if (index < 0) {
    // In order of speed; as fast as possible is the last item.
    index = 0;
    while (index < pace->count() - 1 &&
           Pace::Parse(pace->itemData(index).toString().toStdString())->stepsPerSecond() < shown.stepsPerSecond()) {
      ++index;
    }
    pace->insertItem(index, PaceItemText(shown), text);
  }
  pace->setCurrentIndex(index);
}

Pace RunPanel::SelectedPace() const {
  return Pace::Parse(pace->currentData().toString().toStdString()).value_or(Pace());
}

void RunPanel::ShowPaused(bool paused) { pause->setText(paused ? "Resume" : "Pause"); }

}  // namespace norvo
