#pragma once
// The main window: its controls with their design names, geometry and start states, and the
// routing of every event to the engine, the devices and the chart.
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabBar>
#include <QToolButton>
#include <QWidget>
#include <functional>
#include <memory>

#include "devices/SerialLink.h"
#include "engine/Host.h"
#include "graphs/GraphHost.h"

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
  void SetItemIndex(int Index);

 protected:
  void resizeEvent(QResizeEvent* Event) override;

 private:
  QList<QAbstractButton*> Buttons_;
};

// The progress strip: keeps its own image, painted at once by ShowStage/ShowProgress.
class TProgressStrip : public QWidget {
  Q_OBJECT
 public:
  explicit TProgressStrip(QWidget* Parent);
  void SetStageColor(TColor Rgb) { StageColor_ = Rgb; }
  void Fill(double Fraction);
  QRgb PixelAt(int X) const;

 protected:
  void paintEvent(QPaintEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;

 private:
  QImage Image_;
  TColor StageColor_ = 0;
};

// The chart pane: shows the image the chart copies to it; its paint arms the idle repaint unless
// the paint comes from that copy.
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
  bool Blitting_ = false;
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

class TForm1;

// The chart's view of the window.
class TFormGraphHost : public TGraphHost {
 public:
  explicit TFormGraphHost(TForm1& Form) : Form_(Form) {}
  void ShowStage(const std::string& Text, TColor Color, float Fraction) override;
  void ShowProgress(double Fraction) override;
  int ProgressWidth() const override;
  void AppendStatus(const std::string& Line) override;
  void AppendResult(const std::string& Line) override;
  QSize PaneClientSize() const override;
  QSize WindowSize() const override;
  bool ShowStdRegionChecked() const override;
  bool HighContrastChecked() const override;
  TbufType* RecordOnShow() override;
  QImage& PaneImage() override;
  void RepaintPane() override;
  void InvalidatePane() override;
  void ShowError(const std::string& Text) override;

 private:
  TForm1& Form_;
};

class TForm1 : public QWidget, public TRunHost {
  Q_OBJECT
 public:
  // SerialFolder is where the serial scan looks for ports ("/dev" in the program).
  explicit TForm1(const QString& SerialFolder = QStringLiteral("/dev"), QWidget* Parent = nullptr);
  ~TForm1() override;

  // Shows an error that left an event handler; tests replace it to record instead of blocking.
  std::function<void(const QString&)> ErrorBox;
  std::function<void()> BeepSound;

  // Handlers of the design, public so that tests can drive them as the events do.
  void FormCreate();
  void FormDestroy();
  void FormResize();
  void FormKeyPress(int Key);
  void RedetectButtonClick();
  void ETHCheckClick();
  void BenchButtonClick();
  void BenchAllButtonClick();
  void ButtonRunThisOneClick();
  void ButtonDumpTabularClick();
  void SerialComboChange();
  void sbxnClick();
  void cbShowStdRegionClick();
  void cbHighContrastClick();
  void Splitter1Moved();
  void TabControl1Change();
  void drawPanePaint();

  void RegisterBenchmarks();
  void AppendBenchmark(TProbeProc Probe, const std::string& Name);
  int32_t ChartWidth(const TbufType& Rec) const;
  double PassMultiplier() const;
  void SetPassCount(const TbufType* Rec);

  // TStageHost
  void ShowStage(const std::string& Text, TColor Color, float Fraction) override;
  void ShowProgress(double Fraction) override;
  int ProgressWidth() const override;
  void AppendStatus(const std::string& Line) override;
  void AppendResult(const std::string& Line) override;
  // TRunHost
  void ProcessMessages() override;
  std::string LongTimeText() override;
  void Beep() override;
  int ItemCount() const override;
  std::string ItemName(int Index) const override;
  TProbeProc ItemProbe(int Index) const override;
  int SelectedListIndex() const override;
  int SelectedTabIndex() const override;
  void SelectTab(int Index) override;
  std::string PassCountText() const override;
  bool RandomDelaysChecked() const override;
  bool MessageChecked() const override;
  bool HighPriorityChecked() const override;
  void SetRunButtonsEnabled(bool Enabled) override;
  void SetHighContrastVisible(bool Visible) override;
  void FocusWindow() override;
  void PaintBackground(TbufType& Rec) override;
  void ChartStale() override;
  bool RenderActive() const override;
  bool DeviceAvailable(const std::string& Name) override;
  void RunStarting(int64_t RunStart) override;
  void RunEnded() override;
  TFormGraphHost& GraphHost() { return GraphHost_; }

  Tbfary Catalogue;
  std::string SerialName() const { return SerialLink_.SerialName(); }

 protected:
  void keyPressEvent(QKeyEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;
  void showEvent(QShowEvent* Event) override;
  void closeEvent(QCloseEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  void BuildControls();
  void ConnectHandlers();
  // Runs a handler; an error that leaves it goes to the error box.
  void Guarded(const std::function<void()>& Handler);

  TSerialLink SerialLink_;
  TFormGraphHost GraphHost_{*this};
  bool InCodeTabChange_ = false;
  bool Destroyed_ = false;
  bool Shown_ = false;

 public:
  // Controls, named as in the design (object names too).
  QFrame* Panel1;
  QFrame* Panel2;
  QFrame* Panel3;
  QSplitter* VerticalSplit;
  QSplitter* HorizontalSplit;
  QWidget* Splitter1;
  QWidget* Splitter2;
  QPushButton* RedetectButton;
  QCheckBox* ETHCheck;
  QLabel* USBDetectLabel;
  QLabel* ETHDetectLabel;
  QLabel* PCIDetectLabel;
  QLabel* Label2;
  QCheckBox* cbTrackWidth;
  QLineEdit* CtEdit;
  TSpeedButton* sbx1;
  TSpeedButton* sbx10;
  TSpeedButton* SpeedButton1;
  QCheckBox* HighPriority;
  QCheckBox* MessageCheck;
  QCheckBox* RandomDelaysCheck;
  QCheckBox* cbShowStdRegion;
  QComboBox* SerialCombo;
  TRadioGroup* rgXmitMode;
  TRadioGroup* rgBaud;
  QComboBox* cbBenchmarkList;
  QPushButton* BenchButton;
  QPushButton* BenchAllButton;
  QCheckBox* cbHighContrast;
  QPushButton* ButtonDumpTabular;
  QPlainTextEdit* ResultMemo;
  QPlainTextEdit* StatusMemo;
  TProgressStrip* pbProgressBar;
  TTabControl* TabControl1;
  TChartPane* drawPane;
  QPushButton* ButtonRunThisOne;
};

// Loads the design's fonts (Tahoma, MS Sans Serif) from Debian's fonts-wine when present and
// sets the window font; falls back to the system font otherwise. Returns whether they loaded.
bool LoadDesignFonts(const QString& Folder = QStringLiteral("/usr/share/wine/fonts"));
