#pragma once
// The main window: its controls with their design names, geometry and start states, and the
// routing of every event to the engine, the devices and the chart.
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QWidget>
#include <functional>
#include <map>
#include <string>

#include "Controls.h"
#include "FormHosts.h"
#include "PassNotes.h"
#include "devices/SerialLink.h"
#include "engine/Conditions.h"

class TRunDetailsLink;

class TForm1 : public QWidget {
  Q_OBJECT
 public:
  // SerialFolder is where the serial scan looks for ports ("/dev" in the program, "\\.\" on Windows).
  explicit TForm1(const QString& SerialFolder = QString::fromLatin1(platform::DefaultSerialFolder),
                  QWidget* Parent = nullptr);
  ~TForm1() override;

  // Shows an error that left an event handler; tests replace it to record instead of blocking.
  std::function<void(const QString&)> ErrorBox;
  // ErrorBox over another window of the program (Run Details), which then stays in front after it.
  void ErrorBoxOver(QWidget* Over, const QString& Text);
  // The window the error box being shown goes over: this one, unless ErrorBoxOver said another.
  QWidget* ErrorOver() { return ErrorOver_ != nullptr ? ErrorOver_.data() : this; }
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

  // The stage reports and the few services both hosts and the handlers share.
  void ShowStage(const std::string& Text, TColor Color, float Fraction);
  void ShowProgress(double Fraction);
  int ProgressWidth() const;
  void AppendStatus(const std::string& Line);
  void AppendResult(const std::string& Line);
  void ProcessMessages();
  void Beep();
  int SelectedTabIndex() const;
  void FocusWindow();
  // The chart's render has ended: a run asked for during it starts now.
  void RenderEnded();

  TFormRunHost& RunHost() { return RunHost_; }

  TRunDetailsLink* DetailsLink = nullptr;  // the Run Details window's ties to this one
  std::map<int, TPassNotes> PassNotes;     // by benchmark index: what the window noted of its last run
  TConditions Conditions;                  // beyond the design's options, set in the Run Conditions window

 protected:
  void keyPressEvent(QKeyEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;
  void showEvent(QShowEvent* Event) override;
  void closeEvent(QCloseEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  QPointer<QWidget> ErrorOver_;
  QPointer<QWidget> ChartMenuShown_;  // the chart's menu opened from the keyboard, while it is open
  // The text controls have a context menu of their own; every other control opens the chart's.
  bool HasOwnMenu(const QWidget* Target) const;
  void TurnPage(int Step);  // to the next (1) or the previous (-1) tab, round the ends
  void OpenChartMenuFromKeyboard();
  bool ChartMenuOpen() const;
  void BuildControls();
  void PlaceWindow();
  void BuildLeftPanel();
  void BuildRightArea();
  void BuildPanes();
  void BuildStripAndTabs();
  void SetKeyboardOrder();
  void KeepControlsInView();
  // Opens at the design's size at the centre of the screen's available area; where that area is
  // smaller, within it, the client area keeping the design's size and scrolling.
  void FitToScreen(const QSize& LeastClient);
  void ClientResized();
  void ConnectHandlers();
  // Runs a handler; an error that leaves it goes to the error box.
  void Guarded(const std::function<void()>& Handler);
  // True when Handler was kept to run after the render in progress.
  bool DeferDuringRender(void (TForm1::*Handler)());

  friend class TFormRunHost;
  friend class TFormGraphHost;

  TSerialLink SerialLink_;
  TFormRunHost RunHost_{*this};
  TFormGraphHost GraphHost_{*this};
  bool InCodeTabChange_ = false;
  bool Destroyed_ = false;
  bool Shown_ = false;
  void (TForm1::*PendingRun_)() = nullptr;  // the run asked for during the render in progress

 public:
  // Controls, named as in the design (object names too).
  // The client area that holds the design's layout, and the scroll area that shows it.
  QScrollArea* ClientScroll;
  TClientArea* ClientArea;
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
// sets the window font: MS Sans Serif at one-to-one scale, Tahoma on a scaled screen (the bitmap
// font cannot scale); falls back to the system font otherwise. Returns whether they loaded.
bool LoadDesignFonts(const QString& Folder = QStringLiteral("/usr/share/wine/fonts"));
