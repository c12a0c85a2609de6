#pragma once
// The window's small controls: the speed button, the radio group, the progress strip, the chart
// pane and the tab control that holds it.
#include <QAbstractButton>
#include <QGroupBox>
#include <QImage>
#include <QPushButton>
#include <QTabBar>
#include <QToolButton>
#include <QWidget>
#include <cstdint>
#include <functional>

#include "engine/Colors.h"

// A speed button of the design: a tag (the pass multiplier) and a group index.
class TSpeedButton : public QToolButton {
  Q_OBJECT
 public:
  TSpeedButton(const QString& Caption, int Tag, int GroupIndex, QWidget* Parent);
  int Tag() const { return Tag_; }
  int GroupIndex() const { return GroupIndex_; }

 private:
  int Tag_;
  int GroupIndex_;
};

// A radio group: a captioned box of radio buttons whose item index may be none (-1).
class TRadioGroup : public QGroupBox {
  Q_OBJECT
 public:
  TRadioGroup(const QString& Caption, const QStringList& Items, QWidget* Parent);
  int ItemIndex() const;

 protected:
  void resizeEvent(QResizeEvent* Event) override;

 private:
  QList<QAbstractButton*> Buttons_;
};

// The progress strip: keeps its own image, into which each fill paints only the columns it
// changed. The window shows them at once when a display frame has passed since it last showed the
// strip, else with the next frame's fill or when the event loop next runs: a step costs a few
// columns of an image, and the display server hears of the strip at most once a frame. Counts the
// fills that painted, the paints on the window, and the time both took.
class TProgressStrip : public QWidget {
  Q_OBJECT
 public:
  explicit TProgressStrip(QWidget* Parent);
  // A new stage's first fill is shown at once.
  void SetStageColor(TColor Rgb) {
    StageColor_ = Rgb;
    LastShown_ = 0;
  }
  void Fill(double Fraction);
  // Starts the counts afresh.
  void StartCounting();
  int64_t Fills() const { return Fills_; }
  int64_t Paints() const { return Paints_; }
  int64_t Nanoseconds() const { return Ns_; }

 protected:
  void paintEvent(QPaintEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;

 private:
  QImage Image_;
  TColor StageColor_ = 0;
  // Columns [0, Uniform_) of the image are all UniformColor_: a fill that only lengthens them
  // paints the new columns alone.
  int Uniform_ = 0;
  TColor UniformColor_ = 0;
  QRect Unshown_;          // columns painted into the image and not yet on the window
  int64_t LastShown_ = 0;  // counter reading when the strip was last painted on the window
  int64_t Fills_ = 0;
  int64_t Paints_ = 0;
  int64_t Ns_ = 0;
};

// The chart pane: shows the image the chart copies to it. Every paint calls OnPaint, which knows
// whether the paint comes from the chart's own copy.
class TChartPane : public QWidget {
  Q_OBJECT
 public:
  explicit TChartPane(QWidget* Parent);
  QImage& Image() { return Image_; }
  void ShowImageNow();
  std::function<void()> OnPaint;

 protected:
  void paintEvent(QPaintEvent* Event) override;

 private:
  QImage Image_;
};

// The window's client area, inside a scroll area: the design's layout, which scrolls where the
// screen is smaller than it. OnResize runs after each of its resizes.
class TClientArea : public QWidget {
  Q_OBJECT
 public:
  explicit TClientArea(QWidget* Parent = nullptr) : QWidget(Parent) {}
  std::function<void()> OnResize;

 protected:
  void resizeEvent(QResizeEvent* Event) override;
};

// The tab control: a row of tabs over one page that holds the chart pane and the page's button.
class TTabControl : public QWidget {
  Q_OBJECT
 public:
  explicit TTabControl(QWidget* Parent);
  QTabBar* Tabs() const { return Tabs_; }
  TChartPane* Pane() const { return Pane_; }
  QPushButton* RunButton() const { return RunButton_; }

 protected:
  void resizeEvent(QResizeEvent* Event) override;

 private:
  QTabBar* Tabs_;
  TChartPane* Pane_;
  QPushButton* RunButton_;
};
