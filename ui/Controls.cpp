#include "Controls.h"

#include <QButtonGroup>
#include <QPaintEvent>
#include <QPainter>
#include <QRadioButton>
#include <algorithm>
#include <cmath>

#include "graphs/ScanBitmaps.h"
#include "platform/Counter.h"

TSpeedButton::TSpeedButton(const QString& Caption, int Tag, int GroupIndex, QWidget* Parent)
    : QToolButton(Parent), Tag_(Tag), GroupIndex_(GroupIndex) {
  setText(Caption);
  setCheckable(true);
  setFocusPolicy(Qt::NoFocus);  // speed buttons never take the focus
}

TRadioGroup::TRadioGroup(const QString& Caption, const QStringList& Items, QWidget* Parent)
    : QGroupBox(Caption, Parent) {
  auto* Group = new QButtonGroup(this);
  for (const QString& Item : Items) {
    auto* Button = new QRadioButton(Item, this);
    Group->addButton(Button);
    Buttons_.append(Button);
  }
}

// The items share the space under the caption evenly, one row each, as the design's radio group.
void TRadioGroup::resizeEvent(QResizeEvent* Event) {
  QGroupBox::resizeEvent(Event);
  // The style's own margins leave too little room for two rows in the design's 49 pixels.
  const int Rows = static_cast<int>(Buttons_.size());
  if (Rows == 0) return;
  constexpr int Top = 15;
  const int RowHeight = (height() - Top - 1) / Rows;
  for (int I = 0; I < Rows; ++I) Buttons_[I]->setGeometry(6, Top + I * RowHeight, width() - 8, RowHeight);
}

int TRadioGroup::ItemIndex() const {
  for (int I = 0; I < Buttons_.size(); ++I)
    if (Buttons_[I]->isChecked()) return I;
  return -1;
}

TProgressStrip::TProgressStrip(QWidget* Parent) : QWidget(Parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFixedHeight(3);
}

void TProgressStrip::resizeEvent(QResizeEvent*) {
  QImage Grown(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
  Grown.fill(Qt::black);
  QPainter P(&Grown);
  if (!Image_.isNull()) P.drawImage(0, 0, Image_);
  P.end();
  Image_ = Grown;
  Uniform_ = std::min(Uniform_, width());
}

void TProgressStrip::Fill(double Fraction) {
  const int W = std::min(static_cast<int>(std::nearbyint(std::min(Fraction, 1.0) * width())), Image_.width());
  if (W <= 0 || Image_.isNull()) return;
  int From = 0;
  if (StageColor_ == UniformColor_) {
    if (W <= Uniform_) return;  // already shows this fill
    From = Uniform_;
  }
  const int64_t Start = platform::ReadCounter();
  const QRect Changed(From, 0, W - From, Image_.height());
  QPainter P(&Image_);
  P.fillRect(Changed, ToQColor(StageColor_));
  P.end();
  UniformColor_ = StageColor_;
  Uniform_ = W;
  Unshown_ |= Changed;
  // A screen shows a new picture once a frame: painting on the window more often would only make
  // the display server work between passes.
  constexpr int64_t FrameTicks = platform::CounterFrequency / 60;
  if (Start - LastShown_ >= FrameTicks)
    repaint(Unshown_);  // at once, without pumping messages
  else
    update(Changed);
  ++Fills_;
  Ns_ += (platform::ReadCounter() - Start) * 1'000'000'000 / platform::CounterFrequency;
}

void TProgressStrip::StartCounting() {
  Fills_ = 0;
  Paints_ = 0;
  Ns_ = 0;
}

void TProgressStrip::paintEvent(QPaintEvent* Event) {
  const int64_t Start = platform::ReadCounter();
  QPainter P(this);
  P.drawImage(Event->rect(), Image_, Event->rect());
  P.end();
  if (Event->rect().contains(Unshown_)) Unshown_ = {};
  LastShown_ = platform::ReadCounter();
  ++Paints_;
  Ns_ += (LastShown_ - Start) * 1'000'000'000 / platform::CounterFrequency;
}

TChartPane::TChartPane(QWidget* Parent) : QWidget(Parent) { setAutoFillBackground(true); }

void TChartPane::ShowImageNow() { repaint(); }

void TChartPane::paintEvent(QPaintEvent*) {
  QPainter P(this);
  if (!Image_.isNull()) P.drawImage(0, 0, Image_);
  P.end();
  if (OnPaint) OnPaint();
}

void TClientArea::resizeEvent(QResizeEvent* Event) {
  QWidget::resizeEvent(Event);
  if (OnResize) OnResize();
}

TTabControl::TTabControl(QWidget* Parent)
    : QWidget(Parent), Tabs_(new QTabBar(this)), Pane_(new TChartPane(this)), RunButton_(new QPushButton(this)) {
  Tabs_->setObjectName("TabControl1Tabs");
  Tabs_->setUsesScrollButtons(true);
  Tabs_->setExpanding(false);
  Tabs_->setDrawBase(true);
  // The tabs are one stop of the keyboard order; their scroll arrows are none.
  for (QToolButton* Arrow : Tabs_->findChildren<QToolButton*>()) Arrow->setFocusPolicy(Qt::NoFocus);
}

// The page lies under the tabs with the design's 4-pixel border; the button keeps its distances
// to the left (280), right (311) and bottom (18) edges.
void TTabControl::resizeEvent(QResizeEvent*) {
  const int TabH = Tabs_->count() > 0 ? Tabs_->sizeHint().height() : 0;
  Tabs_->setGeometry(2, 0, width() - 4, TabH);
  Pane_->setGeometry(4, TabH + 6, width() - 8, height() - TabH - 10);
  RunButton_->setGeometry(280, height() - 38, width() - 280 - 311, 20);
}
