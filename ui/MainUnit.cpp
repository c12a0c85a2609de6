#include "MainUnit.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <utility>

#include "devices/Detection.h"
#include "devices/Devices.h"
#include "devices/Probes.h"
#include "engine/Engine.h"
#include "engine/FloatText.h"
#include "engine/PassCount.h"
#include "engine/Run.h"
#include "engine/files/LogFiles.h"
#include "graphs/Graphs.h"
#include "platform/DesktopFolder.h"
#include "ui/RunDetailsLink.h"

namespace {

QString FromText(const std::string& Text) {
  return QString::fromUtf8(Text.c_str(), static_cast<qsizetype>(Text.size()));
}

}  // namespace

TForm1::TForm1(const QString& SerialFolder, QWidget* Parent)
    : QWidget(Parent), SerialLink_(SerialFolder.toStdString()) {
  setObjectName("Form1");
  setWindowTitle("Velmora");
  ErrorBox = [this](const QString& Text) { QMessageBox::critical(ErrorOver(), "Velmora", Text); };
  BeepSound = [] { QApplication::beep(); };
  BuildControls();
  ConnectHandlers();
  qApp->installEventFilter(this);
  FormCreate();
  DetailsLink = new TRunDetailsLink(*this);
}

void TForm1::ErrorBoxOver(QWidget* Over, const QString& Text) {
  ErrorOver_ = Over;
  try {
    ErrorBox(Text);
  } catch (...) {
    ErrorOver_ = nullptr;
    throw;
  }
  ErrorOver_ = nullptr;
}

TForm1::~TForm1() {
  qApp->removeEventFilter(this);
  FormDestroy();
}

void TForm1::BuildControls() {
  PlaceWindow();
  Panel1 = new QFrame(ClientArea);
  Panel1->setObjectName("Panel1");
  Panel2 = new QFrame(ClientArea);
  Panel2->setObjectName("Panel2");
  Panel2->setFrameStyle(QFrame::Panel | QFrame::Raised);
  Panel2->setLineWidth(1);
  BuildLeftPanel();
  BuildRightArea();
  SetKeyboardOrder();
  KeepControlsInView();
}

void TForm1::PlaceWindow() {
  // The window never takes the focus from a click (on empty panel space or on the chart); it
  // gets it only when the run button that had it is disabled for a run (FocusWindow).
  setFocusPolicy(Qt::NoFocus);
  setAutoFillBackground(true);
  // The design's client area lies in a scroll area, which shows it whole on a screen big enough.
  ClientScroll = new QScrollArea(this);
  ClientScroll->setObjectName("ClientScroll");
  ClientScroll->setFrameStyle(QFrame::NoFrame);
  ClientScroll->setFocusPolicy(Qt::NoFocus);
  ClientScroll->setWidgetResizable(true);
  ClientArea = new TClientArea;
  ClientArea->setObjectName("ClientArea");
  ClientArea->setAutoFillBackground(true);
  ClientScroll->setWidget(ClientArea);
  ClientArea->OnResize = [this] { ClientResized(); };
}

void TForm1::BuildLeftPanel() {
  auto Make = [](auto* Widget, const char* Name, int X, int Y, int W, int H) {
    Widget->setObjectName(Name);
    Widget->setGeometry(X, Y, W, H);
    return Widget;
  };
  auto Label = [&](const char* Name, const char* Caption, int X, int Y, int W, int H) {
    auto* L = Make(new QLabel(Caption, Panel1), Name, X, Y, W, H);
    L->setAlignment(Qt::AlignCenter);
    return L;
  };

  RedetectButton = Make(new QPushButton("Redetect", Panel1), "RedetectButton", 9, 8, 113, 65);
  RedetectButton->setStyleSheet("QPushButton { padding-bottom: 24px; }");  // caption above the check box
  ETHCheck = Make(new QCheckBox("Include Ethernet", Panel1), "ETHCheck", 13, 53, 105, 17);
  USBDetectLabel = Label("USBDetectLabel", "usb detect label", 8, 74, 113, 17);
  ETHDetectLabel = Label("ETHDetectLabel", "eth detect label", 8, 90, 113, 17);
  PCIDetectLabel = Label("PCIDetectLabel", "pci detect label", 8, 106, 113, 17);
  Label2 = Make(new QLabel("Amount of data to take:", Panel1), "Label2", 8, 130, 111, 13);
  cbTrackWidth = Make(new QCheckBox("Adjust to graph X", Panel1), "cbTrackWidth", 8, 146, 121, 17);
  cbTrackWidth->setChecked(true);
  cbTrackWidth->setToolTip("change the #pass as the chart changes width");
  CtEdit = Make(new QLineEdit("1", Panel1), "CtEdit", 8, 162, 113, 21);
  sbx1 = Make(new TSpeedButton("x1", 1, 1, Panel1), "sbx1", 8, 186, 33, 22);
  sbx10 = Make(new TSpeedButton("x10", 10, 1, Panel1), "sbx10", 40, 186, 31, 22);
  SpeedButton1 = Make(new TSpeedButton("x100", 100, 1, Panel1), "SpeedButton1", 72, 186, 46, 22);
  sbx1->setToolTip("Set the number of test passes to the current width of the chart");
  sbx10->setToolTip("Set the number of test passes to 10 times the current width of the chart");
  SpeedButton1->setToolTip("Set the number of test passes to 100 times the current width of the chart");
  auto* Group = new QButtonGroup(this);
  Group->setExclusive(true);
  for (TSpeedButton* B : {sbx1, sbx10, SpeedButton1}) Group->addButton(B);
  sbx10->setChecked(true);
  HighPriority = Make(new QCheckBox("High Process Priority", Panel1), "HighPriority", 8, 213, 145, 17);
  MessageCheck = Make(new QCheckBox("Process Messages", Panel1), "MessageCheck", 8, 227, 113, 17);
  RandomDelaysCheck = Make(new QCheckBox("Random Delays", Panel1), "RandomDelaysCheck", 8, 241, 113, 17);
  cbShowStdRegion = Make(new QCheckBox("Graph STD", Panel1), "cbShowStdRegion", 8, 256, 97, 17);
  SerialCombo = Make(new QComboBox(Panel1), "SerialCombo", 2, 288, 125, 21);
  SerialCombo->addItem("No Serial Port");
  rgXmitMode = Make(new TRadioGroup("Serial Mode", {"Binary", "ASCII"}, Panel1), "rgXmitMode", 2, 312, 125, 49);
  rgBaud = Make(new TRadioGroup("Serial Baud", {"19200", "115200"}, Panel1), "rgBaud", 2, 360, 125, 49);
  cbBenchmarkList = Make(new QComboBox(Panel1), "cbBenchmarkList", 2, 422, 125, 21);
  BenchButton = Make(new QPushButton("Run Single Benchmark", Panel1), "BenchButton", 2, 454, 125, 25);
  BenchAllButton = Make(new QPushButton("Run All Benchmarks", Panel1), "BenchAllButton", 2, 486, 125, 25);
  cbHighContrast = Make(new QCheckBox("cbHighContrast", Panel1), "cbHighContrast", 16, 516, 97, 17);
  ButtonDumpTabular = Make(new QPushButton("Save Log Files", Panel1), "ButtonDumpTabular", 8, 536, 113, 25);
  // The check box lies over the lower part of the button, as designed.
  ETHCheck->raise();
}

void TForm1::BuildRightArea() {
  // The two panes over the strip and the tabs, split by Splitter1.
  auto* Right = new QVBoxLayout(Panel2);
  Right->setContentsMargins(0, 0, 0, 0);  // the 1-pixel bevel is the frame's
  Right->setSpacing(0);
  VerticalSplit = new QSplitter(Qt::Vertical, Panel2);
  VerticalSplit->setHandleWidth(5);
  VerticalSplit->setChildrenCollapsible(false);
  Right->addWidget(VerticalSplit);

  BuildPanes();
  BuildStripAndTabs();
  VerticalSplit->setSizes({48, 600 - 2 - 48 - 5});
  VerticalSplit->setStretchFactor(0, 0);
  VerticalSplit->setStretchFactor(1, 1);
  Splitter1 = VerticalSplit->handle(1);
  Splitter1->setObjectName("Splitter1");
}

void TForm1::BuildPanes() {
  Panel3 = new QFrame(VerticalSplit);
  Panel3->setObjectName("Panel3");
  Panel3->setFrameStyle(QFrame::Panel | QFrame::Raised);
  Panel3->setLineWidth(1);
  Panel3->setMinimumHeight(8);
  auto* PanesLayout = new QVBoxLayout(Panel3);
  PanesLayout->setContentsMargins(0, 0, 0, 0);
  HorizontalSplit = new QSplitter(Qt::Horizontal, Panel3);
  HorizontalSplit->setHandleWidth(3);
  HorizontalSplit->setChildrenCollapsible(false);
  PanesLayout->addWidget(HorizontalSplit);
  ResultMemo = new QPlainTextEdit(HorizontalSplit);
  ResultMemo->setObjectName("ResultMemo");
  StatusMemo = new QPlainTextEdit(HorizontalSplit);
  StatusMemo->setObjectName("StatusMemo");
  for (QPlainTextEdit* Memo : {ResultMemo, StatusMemo}) {
    Memo->setReadOnly(true);
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo->setFrameStyle(QFrame::NoFrame);
    Memo->setTabChangesFocus(true);  // Tab moves on to the next control
  }
  HorizontalSplit->setSizes({432, 539});
  HorizontalSplit->setStretchFactor(0, 0);
  HorizontalSplit->setStretchFactor(1, 1);
  Splitter2 = HorizontalSplit->handle(1);
  Splitter2->setObjectName("Splitter2");
}

void TForm1::BuildStripAndTabs() {
  auto* Lower = new QWidget(VerticalSplit);
  auto* LowerLayout = new QVBoxLayout(Lower);
  LowerLayout->setContentsMargins(0, 0, 0, 0);
  LowerLayout->setSpacing(0);
  pbProgressBar = new TProgressStrip(Lower);
  pbProgressBar->setObjectName("pbProgressBar");
  LowerLayout->addWidget(pbProgressBar);
  TabControl1 = new TTabControl(Lower);
  TabControl1->setObjectName("TabControl1");
  LowerLayout->addWidget(TabControl1);
  drawPane = TabControl1->Pane();
  drawPane->setObjectName("drawPane");
  QPalette Black = drawPane->palette();
  Black.setColor(QPalette::Window, Qt::black);
  drawPane->setPalette(Black);
  ButtonRunThisOne = TabControl1->RunButton();
  ButtonRunThisOne->setObjectName("ButtonRunThisOne");
  ButtonRunThisOne->setText("Run This Benchmark");
  ButtonRunThisOne->setDefault(true);  // drawn as the default button; the window routes Enter to it
  ButtonRunThisOne->raise();
}

void TForm1::SetKeyboardOrder() {
  // The left panel's controls, then the panes, then the tab control's tabs and
  // the button on its page.
  const QList<QWidget*> Order = {
      RedetectButton, ETHCheck,        CtEdit,          BenchButton,         HighPriority,
      cbTrackWidth,   cbBenchmarkList, BenchAllButton,  ButtonDumpTabular,   RandomDelaysCheck,
      MessageCheck,   SerialCombo,     cbShowStdRegion, rgXmitMode,          rgBaud,
      cbHighContrast, ResultMemo,      StatusMemo,      TabControl1->Tabs(), ButtonRunThisOne};
  for (int I = 1; I < Order.size(); ++I) setTabOrder(Order[I - 1], Order[I]);
  CtEdit->setFocus();
}

void TForm1::KeepControlsInView() {
  // No smaller than keeps every control of the left panel and "Run This Benchmark" (at its
  // caption's width) in view.
  const int LowestBottom = ButtonDumpTabular->geometry().bottom() + 1;
  const int PageButtonRight = 129 + 1 + 1 + 280 + ButtonRunThisOne->minimumSizeHint().width() + 311;
  FitToScreen(QSize(PageButtonRight, LowestBottom + 8));
}

void TForm1::FitToScreen(const QSize& LeastClient) {
  const QSize Design(1107, 600), Frame(1115 - 1107, 627 - 600);
  const QScreen* Screen = QGuiApplication::primaryScreen();
  const QRect Avail = Screen != nullptr ? Screen->availableGeometry() : QRect(QPoint(0, 0), Design + Frame);
  const QSize Room = (Avail.size() - Frame).expandedTo(QSize(1, 1));
  const QSize Client = Design.boundedTo(Room);
  // Smaller than the design, the window keeps the design's layout inside and scrolls it.
  ClientArea->setMinimumSize(Client == Design ? LeastClient : Design);
  setMinimumSize(LeastClient.boundedTo(Room));
  resize(Client);
  move(Avail.center() - QPoint((Client.width() + Frame.width()) / 2, (Client.height() + Frame.height()) / 2));
}

void TForm1::resizeEvent(QResizeEvent* Event) {
  QWidget::resizeEvent(Event);
  ClientScroll->setGeometry(rect());
}

// The design's window resize: the client area changed size.
void TForm1::ClientResized() {
  Panel1->setGeometry(0, 0, 129, ClientArea->height());
  Panel2->setGeometry(129, 0, ClientArea->width() - 129, ClientArea->height());
  // Lay the right area out now, so that the pass count sees the pane's new width. Before the
  // first show the children only get their sizes when shown: showEvent handles that resize.
  Panel2->layout()->activate();
  if (isVisible()) FormResize();
}

void TForm1::showEvent(QShowEvent* Event) {
  QWidget::showEvent(Event);
  if (!Event->spontaneous() && !Shown_) {
    Shown_ = true;
    // A window manager's frame larger than the design's may still push the window over the
    // available area's edge: bring it back inside.
    if (const QScreen* Screen = screen()) {
      const QRect Avail = Screen->availableGeometry(), Outer = frameGeometry();
      if (!Avail.contains(Outer)) {
        const QSize Extra = Outer.size() - size();
        resize(size().boundedTo(Avail.size() - Extra));
        move(std::clamp(x(), Avail.left(), std::max(Avail.left(), Avail.right() + 1 - frameGeometry().width())),
             std::clamp(y(), Avail.top(), std::max(Avail.top(), Avail.bottom() + 1 - frameGeometry().height())));
      }
    }
    FormResize();
  }
}

void TForm1::ConnectHandlers() {
  auto On = [this](auto* Sender, auto Signal, void (TForm1::*Handler)()) {
    connect(Sender, Signal, this, [this, Handler] { Guarded([this, Handler] { (this->*Handler)(); }); });
  };
  // User-only signals: a change made in code never runs a handler by itself.
  On(RedetectButton, &QPushButton::clicked, &TForm1::RedetectButtonClick);
  On(ETHCheck, &QCheckBox::clicked, &TForm1::ETHCheckClick);
  On(BenchButton, &QPushButton::clicked, &TForm1::BenchButtonClick);
  On(BenchAllButton, &QPushButton::clicked, &TForm1::BenchAllButtonClick);
  On(ButtonRunThisOne, &QPushButton::clicked, &TForm1::ButtonRunThisOneClick);
  On(ButtonDumpTabular, &QPushButton::clicked, &TForm1::ButtonDumpTabularClick);
  On(SerialCombo, &QComboBox::activated, &TForm1::SerialComboChange);
  On(sbx1, &QToolButton::clicked, &TForm1::sbxnClick);
  On(sbx10, &QToolButton::clicked, &TForm1::sbxnClick);
  On(SpeedButton1, &QToolButton::clicked, &TForm1::sbxnClick);
  On(cbShowStdRegion, &QCheckBox::clicked, &TForm1::cbShowStdRegionClick);
  On(cbHighContrast, &QCheckBox::clicked, &TForm1::cbHighContrastClick);
  On(VerticalSplit, &QSplitter::splitterMoved, &TForm1::Splitter1Moved);
  connect(TabControl1->Tabs(), &QTabBar::currentChanged, this, [this] {
    if (!InCodeTabChange_) Guarded([this] { TabControl1Change(); });
  });
  drawPane->OnPaint = [this] { drawPanePaint(); };
}

void TForm1::Guarded(const std::function<void()>& Handler) {
  try {
    Handler();
  } catch (const std::exception& E) {
    // A run stopped by closing the window needs no box: the window is already gone.
    if (!Engine.StopRequested) ErrorBox(QString::fromUtf8(E.what()));
  }
}

void TForm1::FormCreate() {
  Graph = {};
  Graph.ChartBitmap = std::make_unique<TScanBitmap>();
  Graph.BitmapStale = true;
  Graph.GraphStale = true;
  CalibrateCounter();
  Engine.DecimalSeparator = QLocale::system().decimalPoint().at(0).toLatin1();
  if (Engine.DecimalSeparator == 0) Engine.DecimalSeparator = '.';
  SetButtonFaceRGB(static_cast<TColor>(palette().color(QPalette::Button).rgb() & 0xFFFFFF));
  AppendStatus("tps=" + std::to_string(Engine.PerfFrequency) +
               " max res = " + FloatText(Engine.TickSeconds * 1000000.0) + " usec");
  // A refused condition is said as a refused priority is; the run goes on.
  Conditions.Refused = [this](const std::string& Line) { AppendStatus(Line); };
  Devices.SerialPort = platform::NoSerialPort;
  RedetectButtonClick();
  RegisterBenchmarks();
}

void TForm1::FormDestroy() {
  if (Destroyed_) return;
  Destroyed_ = true;
  DisconnectEth();
  UninstallIdleRepaint();  // the idle handler must not reach a window that is gone
  Graph.ChartBitmap.reset();
}

void TForm1::closeEvent(QCloseEvent* Event) {
  // A run or a render in progress stops at its next chance; the loop then ends. A run that
  // waits for the render's end is dropped.
  PendingRun_ = nullptr;
  Engine.StopRequested = Engine.RunActive;
  if (Graph.GraphBusy) Graph.GraphAbort = true;
  if (DetailsLink != nullptr) DetailsLink->FormClosing();
  Event->accept();
}

void TForm1::RegisterBenchmarks() {
  for (const TRegistration& R : Registrations) AppendBenchmark(R.Probe, R.Name);
  cbBenchmarkList->setCurrentIndex(0);
}

void TForm1::AppendBenchmark(TProbeProc Probe, const std::string& Name) {
  cbBenchmarkList->addItem(FromText(Name), QVariant::fromValue(reinterpret_cast<quintptr>(Probe)));
  InCodeTabChange_ = true;
  TabControl1->Tabs()->addTab(FromText(Name));
  InCodeTabChange_ = false;
  Engine.BenchRecords.emplace_back();
  if (TabControl1->Tabs()->count() == 1) {
    QResizeEvent Relayout(TabControl1->size(), TabControl1->size());
    QApplication::sendEvent(TabControl1, &Relayout);
  }
}

void TForm1::RedetectButtonClick() {
  DetectUsb([this](const std::string& T) { USBDetectLabel->setText(FromText(T)); });
  DetectEth(ETHCheck->isChecked(), [this](const std::string& T) { ETHDetectLabel->setText(FromText(T)); });
  DetectPci([this](const std::string& T) { PCIDetectLabel->setText(FromText(T)); });
  // The serial scan: close the open port as a pick of "No Serial Port" does, then list the ports.
  SerialCombo->setCurrentIndex(0);
  SerialComboChange();
  while (SerialCombo->count() > 1) SerialCombo->removeItem(SerialCombo->count() - 1);
  SerialCombo->setCurrentIndex(0);
  for (const std::string& Port : SerialLink_.ScanPorts()) SerialCombo->addItem(FromText(Port));
}

void TForm1::ETHCheckClick() { RedetectButtonClick(); }

void TForm1::SerialComboChange() {
  const int Index = SerialCombo->currentIndex();
  const std::string Name = Index > 0 ? SerialCombo->itemText(Index).toStdString() : std::string();
  if (!SerialLink_.SerialComboChange(Name, rgBaud->ItemIndex())) SerialCombo->setCurrentIndex(-1);
}

void TForm1::BenchButtonClick() {
  if (!DeferDuringRender(&TForm1::BenchButtonClick)) ::BenchButtonClick(RunHost_);
}
void TForm1::BenchAllButtonClick() {
  if (!DeferDuringRender(&TForm1::BenchAllButtonClick)) ::BenchAllButtonClick(RunHost_);
}
void TForm1::ButtonRunThisOneClick() {
  if (!DeferDuringRender(&TForm1::ButtonRunThisOneClick)) ::ButtonRunThisOneClick(RunHost_);
}

// A run asked for while the chart renders (a click or Enter handled at one of the render's stage
// reports) is not lost: it waits for the render's end. The first one asked for starts then, once,
// however many arrive meanwhile. A run asked for inside a run is refused as before.
bool TForm1::DeferDuringRender(void (TForm1::*Handler)()) {
  if (Engine.RunActive || !Graph.Rendering) return false;
  if (PendingRun_ == nullptr) PendingRun_ = Handler;
  return true;
}

// Starts the waiting run once the render has returned to the event loop.
void TForm1::RenderEnded() {
  if (PendingRun_ == nullptr) return;
  QTimer::singleShot(0, this, [this] {
    const auto Handler = std::exchange(PendingRun_, nullptr);
    if (Handler != nullptr && !Destroyed_ && isVisible()) Guarded([this, Handler] { (this->*Handler)(); });
  });
}

void TForm1::ShowStage(const std::string& Text, TColor Color, float Fraction) {
  pbProgressBar->SetStageColor(BlendColor(0, Color, Fraction));
  AppendStatus(Text);
  ProcessMessages();
}

void TForm1::ShowProgress(double Fraction) { pbProgressBar->Fill(Fraction); }
int TForm1::ProgressWidth() const { return pbProgressBar->width(); }
void TForm1::AppendStatus(const std::string& Line) { StatusMemo->appendPlainText(FromText(Line)); }
void TForm1::AppendResult(const std::string& Line) { ResultMemo->appendPlainText(FromText(Line)); }
void TForm1::ProcessMessages() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void TForm1::Beep() { BeepSound(); }
int TForm1::SelectedTabIndex() const { return TabControl1->Tabs()->currentIndex(); }

// A run button that holds the focus (it was clicked) is about to be disabled for the run: the
// focus goes to the window itself, so that Esc reaches the window's key handler. A control that
// stays enabled (the pass count after Enter, "Run This Benchmark") keeps it.
void TForm1::FocusWindow() {
  const QWidget* Focus = QApplication::focusWidget();
  if (Focus == BenchButton || Focus == BenchAllButton) setFocus(Qt::OtherFocusReason);
}

void TForm1::keyPressEvent(QKeyEvent* Event) {
  // Keys reach the window only when no control holds the focus.
  QWidget* Focus = QApplication::focusWidget();
  if ((Focus == nullptr || Focus == this) && !Event->text().isEmpty()) FormKeyPress(Event->text().at(0).unicode());
  QWidget::keyPressEvent(Event);
}

// Ctrl+Tab and Ctrl+Shift+Tab turn the pages from every control; the Menu key and Shift+F10 open
// the chart's menu from every control without a menu of its own; Enter clicks "Run This Benchmark"
// from every control that does not use Enter itself.
bool TForm1::eventFilter(QObject* Watched, QEvent* Event) {
  if (Event->type() == QEvent::ContextMenu) {
    // The window system's own event for the Menu key (xcb sends one after the key press).
    auto* Target = qobject_cast<QWidget*>(Watched);
    if (static_cast<QContextMenuEvent*>(Event)->reason() != QContextMenuEvent::Keyboard || Target == nullptr ||
        Target->window() != this || HasOwnMenu(Target))
      return false;
    if (!ChartMenuOpen()) OpenChartMenuFromKeyboard();
    return true;
  }
  if (Event->type() != QEvent::KeyPress) return false;
  auto* Key = static_cast<QKeyEvent*>(Event);
  auto* Target = qobject_cast<QWidget*>(Watched);
  if (Target == nullptr || Target->window() != this) return false;
  const Qt::KeyboardModifiers Mods = Key->modifiers();
  const bool Ctrl = Mods.testFlag(Qt::ControlModifier), Shift = Mods.testFlag(Qt::ShiftModifier);
  const bool Alt = Mods.testFlag(Qt::AltModifier) || Mods.testFlag(Qt::MetaModifier);
  if ((Key->key() == Qt::Key_Tab || Key->key() == Qt::Key_Backtab) && Ctrl && !Alt) {
    TurnPage(Key->key() == Qt::Key_Backtab || Shift ? -1 : 1);
    return true;
  }
  if ((Key->key() == Qt::Key_Menu && !Ctrl && !Shift && !Alt) ||
      (Key->key() == Qt::Key_F10 && Shift && !Ctrl && !Alt)) {
    if (HasOwnMenu(Target)) {
      // The text controls' own menu, as the Menu key gives it, for Shift+F10 too.
      if (Key->key() == Qt::Key_F10) {
        const QPoint At = Target->rect().center();
        QContextMenuEvent Menu(QContextMenuEvent::Keyboard, At, Target->mapToGlobal(At));
        QApplication::sendEvent(Target, &Menu);
        return true;
      }
      return false;
    }
    if (!ChartMenuOpen()) OpenChartMenuFromKeyboard();
    return true;
  }
  if (Key->key() != Qt::Key_Return && Key->key() != Qt::Key_Enter) return false;
  if (qobject_cast<QAbstractButton*>(Target) != nullptr && !qobject_cast<QCheckBox*>(Target) &&
      !qobject_cast<QRadioButton*>(Target)) {
    static_cast<QAbstractButton*>(Target)->click();  // a focused push button takes Enter itself
    return true;
  }
  if (auto* Combo = qobject_cast<QComboBox*>(Target); Combo != nullptr && Combo->view()->isVisible()) return false;
  // The text panes keep Enter for themselves: read-only, they would pass it on to their parents,
  // and from there it would click the default button.
  if (qobject_cast<QPlainTextEdit*>(Target) != nullptr) return true;
  if (ButtonRunThisOne->isVisible() && ButtonRunThisOne->isEnabled()) ButtonRunThisOne->click();
  return true;
}

bool TForm1::HasOwnMenu(const QWidget* Target) const {
  for (const QWidget* W = Target; W != nullptr && W != this; W = W->parentWidget())
    if (qobject_cast<const QLineEdit*>(W) != nullptr || qobject_cast<const QPlainTextEdit*>(W) != nullptr) return true;
  return false;
}

bool TForm1::ChartMenuOpen() const {
  const QWidget* Menu = ChartMenuShown_.data();
  return Menu != nullptr && Menu->isVisible();
}

void TForm1::TurnPage(int Step) {
  QTabBar* Tabs = TabControl1->Tabs();
  const int Count = Tabs->count();
  if (Count == 0) return;
  // A user's change of page: the tab bar's signal runs TabControl1Change.
  Tabs->setCurrentIndex(((Tabs->currentIndex() + Step) % Count + Count) % Count);
}

void TForm1::OpenChartMenuFromKeyboard() {
  if (DetailsLink == nullptr) return;
  QMenu* Menu = DetailsLink->ChartMenu(drawPane);
  Menu->setAttribute(Qt::WA_DeleteOnClose);
  ChartMenuShown_ = Menu;
  // Over the chart's top left corner, with its first item active, as a keyboard menu opens.
  Menu->popup(drawPane->mapToGlobal(QPoint(8, 8)));
  if (!Menu->actions().isEmpty()) Menu->setActiveAction(Menu->actions().first());
}

bool LoadDesignFonts(const QString& Folder) {
  const int Sans = QFontDatabase::addApplicationFont(Folder + "/ms_sans_serif.ttf");
  const int Tahoma = QFontDatabase::addApplicationFont(Folder + "/tahoma.ttf");
  // MS Sans Serif holds bitmaps only, of 13, 16 and 20 pixels, which are drawn unscaled on a screen
  // of another scale: the glyphs at their one-to-one size, spaced at the scale. There Tahoma, its
  // outline companion, draws the design's 11 logical pixels at the screen's scale.
  const QScreen* Screen = QGuiApplication::primaryScreen();
  const bool Scaled = Screen != nullptr && Screen->devicePixelRatio() != 1.0;
  QFont Font = QApplication::font();
  const int Chosen = Scaled ? Tahoma : Sans;
  if (Chosen >= 0) {
    const QStringList Families = QFontDatabase::applicationFontFamilies(Chosen);
    if (!Families.isEmpty()) Font.setFamily(Families.first());
  }
  Font.setPixelSize(11);
  QApplication::setFont(Font);
  return Sans >= 0 && Tahoma >= 0;
}

void TForm1::FormResize() {
  ::FormResize(GraphHost_);
  if (cbTrackWidth->isChecked()) {
    const int Index = cbBenchmarkList->currentIndex();
    SetPassCount(Index >= 0 ? &Engine.BenchRecords.at(static_cast<std::size_t>(Index)) : nullptr);
  }
}

void TForm1::FormKeyPress(int Key) { ::FormKeyPress(Key); }
void TForm1::cbShowStdRegionClick() { ::cbShowStdRegionClick(GraphHost_); }
void TForm1::cbHighContrastClick() { ::cbHighContrastClick(GraphHost_); }
void TForm1::Splitter1Moved() { ::Splitter1Moved(GraphHost_); }
void TForm1::TabControl1Change() { ::TabControl1Change(GraphHost_); }
void TForm1::drawPanePaint() { ::drawPanePaint(GraphHost_); }

void TForm1::ButtonDumpTabularClick() {
  // During a run its record holds zeroed or half-sorted passes: saving them would write wrong figures.
  if (Engine.RunActive) {
    Beep();
    return;
  }
  const int Index = SelectedTabIndex();
  if (Index < 0) return;
  const TbufType& Rec = Engine.BenchRecords.at(static_cast<std::size_t>(Index));
  if (Rec.SortedPasses.empty()) return;
  SaveLogFiles(Rec, platform::DesktopPath());
}

int32_t TForm1::ChartWidth(const TbufType& Rec) const { return ::ChartWidth(drawPane->width(), Rec); }

double TForm1::PassMultiplier() const {
  double Sum = 0;
  for (const QObject* Child : Panel1->children()) {
    const auto* Button = qobject_cast<const TSpeedButton*>(Child);
    if (Button != nullptr && std::string(Button->metaObject()->className()) == "TSpeedButton" &&
        Button->GroupIndex() == 1 && Button->isChecked())
      Sum += Button->Tag();
  }
  return Sum;
}

void TForm1::SetPassCount(const TbufType* Rec) {
  if (Rec == nullptr) return;  // before the benchmarks are registered
  CtEdit->setText(QString::fromStdString(PassCountFor(ChartWidth(*Rec), PassMultiplier())));
}

void TForm1::sbxnClick() {
  const int Index = cbBenchmarkList->currentIndex();
  SetPassCount(Index >= 0 ? &Engine.BenchRecords.at(static_cast<std::size_t>(Index)) : nullptr);
}
