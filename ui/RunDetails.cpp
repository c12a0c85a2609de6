#include "RunDetails.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <exception>

#include "ExportDefaults.h"
#include "RunConditionLines.h"
#include "SaveTarget.h"
#include "WindowPlacement.h"
#include "engine/DisturbanceReadings.h"
#include "engine/Engine.h"
#include "engine/Error.h"
#include "engine/TickText.h"
#include "engine/files/ExportReader.h"
#include "engine/files/ExportSetup.h"
#include "engine/files/RunExport.h"
#include "engine/stats/Comparison.h"

namespace {

QLocale Locale() {
  QLocale L = QLocale::system();
  L.setNumberOptions(QLocale::OmitGroupSeparator);
  return L;
}

// "Part (share %)" of a count.
QString Share(const QLocale& L, int64_t Part, int64_t Whole) {
  return QString::number(Part) + " (" + L.toString(Whole > 0 ? 100.0 * Part / Whole : 0.0, 'f', 2) + " %)";
}

QString Change(double Now, double Then, int Decimals) {
  return QString::fromStdString(ChangeText(Now, Then, Decimals, Engine.DecimalSeparator));
}

// A header of several lines on one line of text: "Baseline: NOP, 2026-12-17 04:05:06, 1000 passes".
QString OneLine(const QString& Header) {
  QStringList Lines = Header.split('\n');
  const QString First = Lines.takeFirst();
  return Lines.isEmpty() ? First : First + ": " + Lines.join(", ");
}

// A column caption's whole text where the header shows it shortened.
constexpr int FullCaptionRole = Qt::UserRole;

QString TableAsText(const QTableWidget* Table, bool RowNames) {
  QString Text;
  QString Separator = RowNames ? "\t" : "";
  for (int C = 0; C < Table->columnCount(); ++C) {
    if (Table->isColumnHidden(C)) continue;
    const QTableWidgetItem* Header = Table->horizontalHeaderItem(C);
    const QVariant Full = Header->data(FullCaptionRole);
    Text += Separator + OneLine(Full.isValid() ? Full.toString() : Header->text());
    Separator = "\t";
  }
  Text += "\n";
  for (int R = 0; R < Table->rowCount(); ++R) {
    if (RowNames) Text += Table->verticalHeaderItem(R)->text();
    Separator = RowNames ? "\t" : "";
    for (int C = 0; C < Table->columnCount(); ++C) {
      if (Table->isColumnHidden(C)) continue;
      const QTableWidgetItem* Item = Table->item(R, C);
      Text += Separator + (Item != nullptr ? Item->text() : QString());
      Separator = "\t";
    }
    Text += "\n";
  }
  return Text;
}

// The rows of the percentiles, in SummaryPercentiles' order from "Minimum" (p0) to "Maximum" (p100).
constexpr int FirstPercentileRow = 2;
constexpr int MeanRow = FirstPercentileRow + static_cast<int>(SummaryPercentiles.size());
constexpr int StdDevRow = MeanRow + 1;

constexpr double RunCurveWidth = 1.6;
constexpr double BaselineCurveWidth = 4.5;  // wider, drawn below: a rim of it shows on both sides where they meet

}  // namespace

const QStringList TRunDetails::RowNames = {
    "Passes",  "Failed passes", "Minimum",           "p50", "p90", "p99", "p99.9", "p99.99",
    "Maximum", "Average",       "Standard deviation"};
const QColor TRunDetails::CurrentColor(0, 90, 200);
const QColor TRunDetails::BaselineColor(215, 95, 0);

TRunDetails::TRunDetails(TDetailsSource& Source, std::optional<TBaseline>& Baseline, QWidget* Parent)
    : QWidget(Parent, Qt::Window), Source_(Source), Baseline_(Baseline) {
  setObjectName("RunDetails");
  setAttribute(Qt::WA_DeleteOnClose);
  Clock_ = platform::MeasureClock();
  System_ = platform::ReadSystemInfo();
  Pages_ = new QTabWidget(this);
  Pages_->setObjectName("DetailsPages");
  Pages_->addTab(BuildSummaryPage(), tr("This Benchmark"));
  Pages_->addTab(BuildAllBenchmarksPage(), tr("All Benchmarks"));
  Pages_->addTab(BuildComparePage(), tr("Compare Interleaved"));
  auto* Layout = new QVBoxLayout(this);
  Layout->addWidget(Pages_);
  // Esc closes the window from any of its controls.
  auto* Close = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(Close, &QShortcut::activated, this, &QWidget::close);
  Refresh();
  FitToScreen();
}

QPushButton* TRunDetails::AddButton(QLayout* Row, const QString& Caption, const char* Name,
                                    void (TRunDetails::*Action)()) {
  auto* B = new QPushButton(Caption);
  B->setObjectName(Name);
  // Enter on a focused button presses it, as Space does; outside a dialog Qt leaves that off.
  B->setAutoDefault(true);
  // Room for the caption whatever the style reckons: the design's bitmap font runs wide.
  B->setMinimumWidth(B->fontMetrics().horizontalAdvance(QString(Caption).remove('&')) + 24);
  connect(B, &QPushButton::clicked, this, [this, Action] { (this->*Action)(); });
  Row->addWidget(B);
  return B;
}

// The benchmark on show: a message, its figures, its conditions, its plot and the buttons below,
// scrolled as a whole where the window is smaller than they need. Tab visits the controls in the
// order they are made: the steps keep that order.
QWidget* TRunDetails::BuildSummaryPage() {
  auto* Page = new QWidget;
  Message_ = new QLabel(Page);
  Message_->setObjectName("DetailsMessage");
  Message_->setWordWrap(true);
  TimesNote_ = new QLabel(tr("Times in \u00B5s; percentiles by nearest rank, each with the 95 % interval "
                             "of the percentile of the calls the passes were drawn from."),
                          Page);
  TimesNote_->setWordWrap(true);
  BuildSummaryTable(Page);
  Below_ = BuildConditionsAndStatuses(Page);
  Plot_ = new TPercentilePlot(Page);
  QHBoxLayout* Buttons = BuildSummaryButtons();

  // Left-aligned: where the table makes the page wider than its view, they stay in the view's width.
  auto* Layout = new QVBoxLayout(Page);
  Layout->addWidget(Message_, 0, Qt::AlignLeft);
  Layout->addWidget(TimesNote_, 0, Qt::AlignLeft);
  Layout->addWidget(Table_);
  Layout->addWidget(Below_, 0, Qt::AlignLeft);
  Layout->addWidget(Plot_, 1, Qt::AlignLeft);
  Layout->addLayout(Buttons);
  return ScrolledSummary(Page);
}

void TRunDetails::BuildSummaryTable(QWidget* Page) {
  Table_ = new QTableWidget(Page);
  Table_->setObjectName("SummaryTable");
  Table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Table_->setRowCount(static_cast<int>(RowNames.size()));
  Table_->setVerticalHeaderLabels(RowNames);
  Table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  // The table shows all of itself; the page scrolls instead. Tab leaves it for the next control.
  Table_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Table_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Table_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  Table_->setTabKeyNavigation(false);
  Table_->installEventFilter(this);
}

QWidget* TRunDetails::BuildConditionsAndStatuses(QWidget* Page) {
  auto* Below = new QWidget(Page);
  ConditionsBox_ = new QGroupBox(tr("Conditions of the run"), Below);
  ConditionsLabel_ = new QLabel(ConditionsBox_);
  ConditionsLabel_->setObjectName("RunConditions");
  // A line longer than the view wraps; FitTextsToView keeps the others whole.
  ConditionsLabel_->setWordWrap(true);
  (new QVBoxLayout(ConditionsBox_))->addWidget(ConditionsLabel_);
  Statuses_ = new QWidget(Below);
  StatusCaption_ =
      new QLabel(tr("Statuses seen (failed passes count in \"All passes\" with their durations):"), Statuses_);
  StatusCaption_->setWordWrap(true);
  StatusList_ = new QListWidget(Statuses_);
  StatusList_->setObjectName("StatusList");
  StatusList_->setMaximumHeight(90);
  auto* StatusLayout = new QVBoxLayout(Statuses_);
  StatusLayout->setContentsMargins(0, 0, 0, 0);
  StatusLayout->addWidget(StatusCaption_);
  StatusLayout->addWidget(StatusList_);
  BelowLayout_ = new QBoxLayout(QBoxLayout::LeftToRight, Below);
  BelowLayout_->setContentsMargins(0, 0, 0, 0);
  BelowLayout_->addWidget(ConditionsBox_, 0, Qt::AlignTop);
  BelowLayout_->addWidget(Statuses_, 0, Qt::AlignTop);
  BelowLayout_->addStretch(1);
  return Below;
}

QHBoxLayout* TRunDetails::BuildSummaryButtons() {
  auto* Buttons = new QHBoxLayout;
  BaselineButton_ = AddButton(Buttons, tr("Use as &Baseline"), "BaselineButton", &TRunDetails::UseAsBaseline);
  LoadBaselineButton_ = AddButton(Buttons, tr("&Load Baseline..."), "LoadBaselineButton", &TRunDetails::LoadBaseline);
  ExportButton_ = AddButton(Buttons, tr("&Export..."), "ExportButton", &TRunDetails::Export);
  CopyButton_ = AddButton(Buttons, tr("&Copy"), "CopyButton", &TRunDetails::CopyTable);
  auto* ConditionsButton = new QPushButton(tr("Run C&onditions..."));
  ConditionsButton->setObjectName("ConditionsButton");
  Buttons->addWidget(ConditionsButton);
  connect(ConditionsButton, &QPushButton::clicked, this, [this] {
    if (Source_.OpenConditions) Source_.OpenConditions();
  });
  Buttons->addStretch(1);
  return Buttons;
}

QScrollArea* TRunDetails::ScrolledSummary(QWidget* Page) {
  Scroll_ = new QScrollArea;
  Scroll_->setObjectName("DetailsScroll");
  Scroll_->setWidgetResizable(true);
  Scroll_->setFrameShape(QFrame::NoFrame);
  Scroll_->setFocusPolicy(Qt::NoFocus);
  Scroll_->setWidget(Page);
  Scroll_->viewport()->installEventFilter(this);
  return Scroll_;
}

// Scrolled like the summary, so that the window fits the screen whatever the page needs.
QScrollArea* TRunDetails::BuildComparePage() {
  Compare_ = new TComparePage(Source_, nullptr);
  auto* Scroll = new QScrollArea;
  Scroll->setObjectName("CompareScroll");
  Scroll->setWidgetResizable(true);
  Scroll->setFrameShape(QFrame::NoFrame);
  Scroll->setFocusPolicy(Qt::NoFocus);
  Scroll->setWidget(Compare_);
  return Scroll;
}

QWidget* TRunDetails::BuildAllBenchmarksPage() {
  auto* Page = new QWidget;
  AllMessage_ = new QLabel(Page);
  AllMessage_->setObjectName("AllBenchmarksMessage");
  AllMessage_->setWordWrap(true);
  AllTable_ = new QTableWidget(Page);
  AllTable_->setObjectName("AllBenchmarksTable");
  AllTable_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  AllTable_->setColumnCount(9);
  AllTable_->setHorizontalHeaderLabels({tr("Benchmark"), tr("Passes"), tr("Failed passes"), "p50 (\u00B5s)",
                                        "p99 (\u00B5s)", "p99.9 (\u00B5s)", tr("Maximum (\u00B5s)"), tr("Started"),
                                        tr("Last Run All Benchmarks")});
  AllTable_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  AllTable_->verticalHeader()->hide();
  AllTable_->setTabKeyNavigation(false);
  AllTable_->installEventFilter(this);
  auto* Buttons = new QHBoxLayout;
  CopyAllButton_ = AddButton(Buttons, tr("&Copy"), "CopyAllButton", &TRunDetails::CopyAllBenchmarks);
  ExportAllButton_ = AddButton(Buttons, tr("Export &All..."), "ExportAllButton", &TRunDetails::ExportAll);
  Buttons->addStretch(1);
  auto* Layout = new QVBoxLayout(Page);
  Layout->addWidget(AllMessage_);
  Layout->addWidget(AllTable_, 1);
  Layout->addLayout(Buttons);
  return Page;
}

// The window's wish is the whole page; the screen it opens on decides what it gets. Whatever it
// gets, the page scrolls to every control, and the narrowest window still shows a whole column.
QRect TRunDetails::ScreenArea() const {
  const QScreen* Screen = parentWidget() != nullptr ? parentWidget()->screen() : QGuiApplication::primaryScreen();
  if (Screen == nullptr) Screen = QGuiApplication::primaryScreen();
  return Screen != nullptr ? Screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

QSize TRunDetails::ScreenRoom() const {
  // A window manager's title bar and frame take some of the screen too.
  return (ScreenArea().size() - QSize(16, 40)).expandedTo(QSize(200, 150));
}

void TRunDetails::FitToScreen() {
  const QSize Page = Scroll_->widget()->sizeHint();
  const QSize Frame = sizeHint() - Scroll_->sizeHint();  // the tabs and the margins around the page
  QSize Want(std::max(Page.width() + Frame.width() + Scroll_->verticalScrollBar()->sizeHint().width(), 900),
             Page.height() + Frame.height());
  Want = Want.boundedTo(ScreenRoom());
  resize(Want);
  PlaceOver(this, parentWidget());
}

int TRunDetails::CaptionRoom() const {
  const QMargins Page = Scroll_->widget()->layout()->contentsMargins();
  const int Least = ScreenRoom().width() - 2 * layout()->contentsMargins().left() -
                    Scroll_->verticalScrollBar()->sizeHint().width() - Page.left() - Page.right() -
                    2 * Table_->frameWidth() - Table_->verticalHeader()->sizeHint().width();
  const int HeaderMargins =
      2 * Table_->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, Table_->horizontalHeader());
  // Never so narrow that a caption says nothing: the width of a date and time at the least.
  return std::max(Least - HeaderMargins,
                  Table_->horizontalHeader()->fontMetrics().horizontalAdvance("0000-00-00 00:00:00"));
}

void TRunDetails::FitTextsToView() {
  // Until the window is shown its view has no width of its own; the show and each resize bring it.
  if (!isVisible()) return;
  const QMargins Margins = Scroll_->widget()->layout()->contentsMargins();
  const int Room = std::max(100, Scroll_->viewport()->width() - Margins.left() - Margins.right());
  Message_->setFixedWidth(Room);
  TimesNote_->setFixedWidth(Room);
  Plot_->setFixedWidth(Room);
  Below_->setMaximumWidth(Room);
  // The conditions' lines stay whole where the view has room for the longest; the statuses go below
  // them where the two do not fit side by side.
  const QFontMetrics Metrics = ConditionsLabel_->fontMetrics();
  int Longest = 0;
  for (const QString& Line : ConditionsLabel_->text().split('\n'))
    Longest = std::max(Longest, Metrics.horizontalAdvance(Line));
  const QMargins Box = ConditionsBox_->contentsMargins() + ConditionsBox_->layout()->contentsMargins();
  const int BoxFrame = Box.left() + Box.right();
  const int StatusesWidth = Statuses_->isVisibleTo(this) ? Statuses_->sizeHint().width() + BelowLayout_->spacing() : 0;
  const bool Beside = Longest + BoxFrame + StatusesWidth <= Room;
  BelowLayout_->setDirection(Beside ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
  ConditionsLabel_->setMinimumWidth(std::min(Longest, Room - BoxFrame));
}

void TRunDetails::closeEvent(QCloseEvent* Event) {
  if (Compare_ != nullptr) Compare_->Stop();
  QWidget::closeEvent(Event);
}

void TRunDetails::showEvent(QShowEvent* Event) {
  QWidget::showEvent(Event);
  if (Stale_) Refresh();
  FitTextsToView();
}

// Ctrl+C in a table copies the table, as the Copy button below it does, not just the current cell.
bool TRunDetails::eventFilter(QObject* Watched, QEvent* Event) {
  if (Event->type() == QEvent::Resize && Scroll_ != nullptr && Watched == Scroll_->viewport()) FitTextsToView();
  if ((Watched == Table_ || Watched == AllTable_) &&
      (Event->type() == QEvent::KeyPress || Event->type() == QEvent::ShortcutOverride)) {
    auto* Key = static_cast<QKeyEvent*>(Event);
    if (Key->matches(QKeySequence::Copy)) {
      Event->accept();
      if (Event->type() == QEvent::KeyPress) {
        if (Watched == Table_)
          CopyTable();
        else
          CopyAllBenchmarks();
      }
      return true;
    }
  }
  return QWidget::eventFilter(Watched, Event);
}

// Three decimals: from the whole ticks of a counter where the figure is a duration of it, by the
// number text's rule where it is not (TicksPerSecond 0: a mean, a spread).
QString TRunDetails::Time(double Us, int64_t TicksPerSecond) const {
  return QString::fromStdString(DurationText(Us, TicksPerSecond, 3, Engine.DecimalSeparator));
}

const TBaseline* TRunDetails::ShownBaseline() const {
  return Baseline_ && Baseline_->Summary.All.Passes > 0 ? &*Baseline_ : nullptr;
}

TBaselineFigure TRunDetails::BaselineFigure(const TBaseline& B, std::size_t I) const {
  if (const std::optional<TRepeatSpread> Spread = SpreadOfRepeats(B.Repeats))
    return {Spread->Median[I], Spread->Range[I], static_cast<int>(B.Repeats.size())};
  return {B.Summary.All.Percentiles[I], B.Summary.All.Intervals[I], 0};
}

const TbufType* TRunDetails::RecordOnShow() const {
  const std::vector<TbufType>& Records = Source_.Records();
  return Index_ >= 0 && Index_ < static_cast<int>(Records.size()) ? &Records[static_cast<std::size_t>(Index_)]
                                                                  : nullptr;
}

bool TRunDetails::RefuseWhenBusy() {
  if (!Source_.RunActive() && !(Source_.Busy && Source_.Busy())) return false;
  if (Source_.Beep) Source_.Beep();
  return true;
}

void TRunDetails::EnableActions(bool RunActive) {
  const bool Has = !RunActive && Summary_.All.Passes > 0;
  BaselineButton_->setEnabled(Has);
  ExportButton_->setEnabled(Has);
  LoadBaselineButton_->setEnabled(!RunActive);
  ExportAllButton_->setEnabled(!RunActive && !Rows_.empty());
}

void TRunDetails::Refresh() {
  const int Index = Source_.IndexOnShow ? Source_.IndexOnShow() : -1;
  const QString Name = Index >= 0 && Source_.BenchmarkName ? Source_.BenchmarkName(Index) : QString();
  setWindowTitle(tr("Run Details - %1").arg(Name));
  if (Compare_ != nullptr) Compare_->Refresh();
  // A run owns the records from its start to its end; the window shows its copies until then.
  if (Source_.RunActive()) {
    Stale_ = true;
    const QString Note = tr("A run is in progress: the details are refreshed when it ends.");
    Message_->setText(Note);
    AllMessage_->setText(Note);
    EnableActions(true);
    return;
  }
  Stale_ = false;
  Index_ = Index;
  ReadRecords(Name);
  ShowMessage(Name);
  EnableActions(false);
  FillTable();
  FillStatuses();
  ConditionsLabel_->setText(Conditions_.join('\n'));
  ConditionsBox_->setVisible(!Conditions_.isEmpty());
  FillPlot();
  FillAllBenchmarks();
  FitTextsToView();
}

void TRunDetails::ReadRecords(const QString& Name) {
  Rows_ = BenchmarkRows(Source_.Records(), Source_.LastSweep(), Source_.BenchmarkName, Source_.StatusKind);
  Summary_ = {};
  Summary_.Name = Name.toStdString();
  CurrentCurve_ = {};
  Conditions_.clear();
  Disturbance_.clear();
  const TbufType* Shown = RecordOnShow();
  if (Shown == nullptr) return;
  const auto Row =
      std::find_if(Rows_.begin(), Rows_.end(), [this](const TBenchmarkRow& R) { return R.Index == Index_; });
  if (Row == Rows_.end() || Row->Summary.All.Passes == 0) return;
  const TbufType& Rec = *Shown;
  Summary_ = Row->Summary;
  CurrentCurve_ = SampleCurve(
      Summary_.All.Passes, [&Rec](int64_t Rank) { return DurationAtRank(Rec, Rank); }, true);
  Conditions_ = RunConditionLines(Rec.Usage, Rec.HighPriority, Rec.PriorityObtained);
  Disturbance_ = QString::fromStdString(DisturbanceReadings(Rec, System_.LogicalCpus, Engine.DecimalSeparator));
  QStringList Machine;
  for (const TRunCondition& C : Source_.ConditionsOf ? Source_.ConditionsOf(Index_) : TRunConditions{})
    if (!C.Value.empty()) Machine << QString::fromStdString(C.Key + " " + C.Value);
  if (!Machine.isEmpty()) Disturbance_ += "\nThe system said of the processor: " + Machine.join(", ");
  if (Source_.WindowConditionLines) Conditions_ += Source_.WindowConditionLines(Index_);
}

void TRunDetails::ShowMessage(const QString& Name) {
  const TRunSummary& S = Summary_;
  if (Index_ < 0)
    Message_->setText(tr("No benchmark is on show."));
  else if (S.All.Passes == 0)
    Message_->setText(tr("%1 has no passes: run it to see its details.").arg(Name));
  else if (S.Failed == S.All.Passes)
    Message_->setText(tr("Every pass failed: the figures are the durations of failed calls."));
  else if (S.Failed > 0)
    Message_->setText(
        tr("%1 of %2 passes failed: their durations count in \"All passes\".").arg(S.Failed).arg(S.All.Passes));
  else
    Message_->setText(S.All.Passes == 1 ? tr("One pass: every percentile is that pass.") : QString());
  AllMessage_->setText(Rows_.empty() ? tr("No benchmark has passes yet.") : QString());
  // The baseline's column header names its benchmark; a comparison across benchmarks is said plainly.
  if (const TBaseline* B = ShownBaseline(); B != nullptr && Index_ >= 0 && B->Summary.Name != Name.toStdString()) {
    const QString Other = tr("The baseline is a run of %1, not of %2: the comparison is between two benchmarks.")
                              .arg(QString::fromStdString(B->Summary.Name), Name);
    Message_->setText(Message_->text().isEmpty() ? Other : Message_->text() + "\n" + Other);
  }
  // What the machine did meanwhile, above the table: a long line the message wraps.
  if (!Disturbance_.isEmpty())
    Message_->setText(Message_->text().isEmpty() ? Disturbance_ : Message_->text() + "\n" + Disturbance_);
  // Measured alike, by velmora-run's own check: every difference is listed, and no change is marked.
  Differences_ = ShownDifferences(Name);
  if (!Differences_.empty()) {
    QStringList Lines = {
        tr("Measured differently from the baseline, so no change is marked beyond or within "
           "sampling noise (velmora-run would not judge them without --allow-different):")};
    for (const TSetupDifference& D : Differences_)
      Lines << tr("%1: %2 against %3")
                   .arg(QString::fromStdString(D.What), QString::fromStdString(D.Now), QString::fromStdString(D.Then));
    const QString Text = Lines.join("\n");
    Message_->setText(Message_->text().isEmpty() ? Text : Message_->text() + "\n" + Text);
  }
}

std::vector<TSetupDifference> TRunDetails::ShownDifferences(const QString& Name) const {
  const TBaseline* B = ShownBaseline();
  const TbufType* Shown = RecordOnShow();
  if (B == nullptr || !B->Setup || Shown == nullptr || Summary_.All.Passes == 0) return {};
  const TMeasureSetup Now =
      RunSetup(*Shown, Summary_.All.Passes, Source_.ConditionsOf ? Source_.ConditionsOf(Index_) : TRunConditions{},
               Clock_, System_);
  return SetupDifferences(Now, *B->Setup, B->Summary.Name == Name.toStdString());
}

void TRunDetails::FillTable() {
  const TRunSummary& S = Summary_;
  const bool Has = S.All.Passes > 0;
  const bool Successful = Has && S.Failed > 0;
  const TBaseline* B = ShownBaseline();
  QStringList Headers = {tr("All passes"), tr("95 % interval")};
  QString Caption;
  if (Successful) Headers << tr("Successful passes");
  if (B != nullptr) {
    // Which run the baseline is, line by line: benchmark, start, passes, host, and the file it came from.
    const std::string Text = BaselineCaption(*B);
    const QString Rest = QString::fromStdString(Text.substr(std::min(Text.size(), B->Summary.Name.size())));
    QStringList Lines = {tr("Baseline"), QString::fromStdString(B->Summary.Name)};
    Lines << Rest.split(", ", Qt::SkipEmptyParts);
    if (!B->Source.empty()) Lines << tr("from %1").arg(QFileInfo(QFile::decodeName(B->Source.c_str())).fileName());
    Caption = Lines.join('\n');
    // A long host or file name is shortened in its middle where the column would outgrow the view;
    // the whole caption is the tooltip's and the copy's.
    const QFontMetrics Metrics = Table_->horizontalHeader()->fontMetrics();
    for (QString& Line : Lines) Line = Metrics.elidedText(Line, Qt::ElideMiddle, CaptionRoom());
    Headers << Lines.join('\n') << tr("Change");
  }
  Table_->clearContents();
  Table_->setColumnCount(static_cast<int>(Headers.size()));
  Table_->setHorizontalHeaderLabels(Headers);
  if (!Has) {
    Table_->setItem(0, 0, new QTableWidgetItem("0"));
  } else {
    FillColumn(0, S.All, S.Failed, S.TicksPerSecond);
    FillIntervalColumn(1);
    if (Successful) FillColumn(2, S.Successful, 0, S.TicksPerSecond);
  }
  if (B != nullptr) {
    const int Column = static_cast<int>(Headers.size()) - 2;
    Table_->horizontalHeaderItem(Column)->setData(FullCaptionRole, Caption);
    Table_->horizontalHeaderItem(Column)->setToolTip(
        QString::fromStdString(BaselineCaption(*B)) +
        (B->Source.empty() ? QString() : "\n" + QFile::decodeName(B->Source.c_str())));
    FillBaselineColumn(Column, *B);
    if (Has) FillChangeColumn(Column + 1, *B);
  }
  FitTable();
}

void TRunDetails::FillColumn(int Column, const TSummary& Summary, int64_t Failed, int64_t TicksPerSecond) {
  Table_->setItem(0, Column, new QTableWidgetItem(QString::number(Summary.Passes)));
  Table_->setItem(1, Column, new QTableWidgetItem(Share(Locale(), Failed, Summary.Passes)));
  if (Summary.Passes == 0) return;
  for (std::size_t I = 0; I < SummaryPercentiles.size(); ++I)
    Table_->setItem(FirstPercentileRow + static_cast<int>(I), Column,
                    new QTableWidgetItem(Time(Summary.Percentiles[I], TicksPerSecond)));
  // The mean and the standard deviation are no whole ticks.
  Table_->setItem(MeanRow, Column, new QTableWidgetItem(Time(Summary.Mean, 0)));
  Table_->setItem(StdDevRow, Column, new QTableWidgetItem(Time(Summary.StdDev, 0)));
}

void TRunDetails::FillIntervalColumn(int Column) {
  const TRunSummary& S = Summary_;
  for (std::size_t I = 0; I < SummaryPercentiles.size(); ++I)
    Table_->setItem(FirstPercentileRow + static_cast<int>(I), Column,
                    new QTableWidgetItem(IntervalText(S.All.Intervals[I], SummaryPercentiles[I], S.All.Passes,
                                                      S.TicksPerSecond, Engine.DecimalSeparator)));
}

void TRunDetails::FillBaselineColumn(int Column, const TBaseline& B) {
  const TRunSummary& S = B.Summary;
  FillColumn(Column, S.All, S.Failed, S.TicksPerSecond);
  for (std::size_t I = 0; I < SummaryPercentiles.size(); ++I)
    Table_->setItem(
        FirstPercentileRow + static_cast<int>(I), Column,
        new QTableWidgetItem(BaselineFigureText(BaselineFigure(B, I), S.TicksPerSecond, Engine.DecimalSeparator)));
}

// Percentiles: the difference, the ratio and whether the intervals keep them apart. The counts, the
// mean and the spread: the difference and the ratio only.
void TRunDetails::FillChangeColumn(int Column, const TBaseline& B) {
  const TRunSummary& Now = Summary_;
  const TRunSummary& Then = B.Summary;
  const auto Put = [&](int Row, const QString& Text) { Table_->setItem(Row, Column, new QTableWidgetItem(Text)); };
  Put(0, Change(static_cast<double>(Now.All.Passes), static_cast<double>(Then.All.Passes), 0));
  Put(1, Change(static_cast<double>(Now.Failed), static_cast<double>(Then.Failed), 0));
  for (std::size_t I = 0; I < SummaryPercentiles.size(); ++I)
    Put(FirstPercentileRow + static_cast<int>(I),
        Differences_.empty()
            ? PercentileChangeText(Now.All.Percentiles[I], Now.All.Intervals[I], BaselineFigure(B, I),
                                   std::min(Now.TicksPerSecond, Then.TicksPerSecond), Engine.DecimalSeparator)
            : Change(Now.All.Percentiles[I], BaselineFigure(B, I).Value, 3) + tr(" (measured differently)"));
  Put(MeanRow, Change(Now.All.Mean, Then.All.Mean, 3));
  Put(StdDevRow, Change(Now.All.StdDev, Then.All.StdDev, 3));
}

// Figures right-aligned, and the whole table its own size: the page around it scrolls where the
// window is smaller. The window is never narrower than the row names and the widest column.
void TRunDetails::FitTable() {
  for (int R = 0; R < Table_->rowCount(); ++R)
    for (int C = 0; C < Table_->columnCount(); ++C)
      if (QTableWidgetItem* Item = Table_->item(R, C)) Item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  Table_->resizeColumnsToContents();
  Table_->resizeRowsToContents();
  const int Frame = 2 * Table_->frameWidth();
  const int RowNamesWidth = Table_->verticalHeader()->sizeHint().width();
  const int Width = RowNamesWidth + Table_->horizontalHeader()->length() + Frame;
  const int Height = Table_->horizontalHeader()->sizeHint().height() + Table_->verticalHeader()->length() + Frame;
  Table_->setFixedSize(Width, Height);
  int Widest = 0;
  for (int C = 0; C < Table_->columnCount(); ++C) Widest = std::max(Widest, Table_->columnWidth(C));
  const QMargins Margins = Scroll_->widget()->layout()->contentsMargins();
  const int Least = RowNamesWidth + Widest + Frame + Margins.left() + Margins.right() +
                    Scroll_->verticalScrollBar()->sizeHint().width();
  Scroll_->setMinimumWidth(std::min(Least, ScreenRoom().width() - 2 * layout()->contentsMargins().left()));
}

void TRunDetails::FillStatuses() {
  StatusList_->clear();
  for (const TStatusCount& C : Summary_.Statuses)
    // The meaning in words may hold parentheses of its own: it stands between the code and the count.
    StatusList_->addItem(tr("Status %1, %2: %3")
                             .arg(QString::number(C.Status), QString::fromStdString(C.Meaning),
                                  C.Count == 1 ? tr("1 pass") : tr("%1 passes").arg(C.Count)));
  const bool Show = Summary_.Failed > 0;
  Statuses_->setVisible(Show);
}

void TRunDetails::FillPlot() {
  std::vector<TPercentilePlot::TCurve> Curves;
  const int64_t N = Summary_.All.Passes;
  double XEnd = PercentileAxisEnd(N);
  if (N > 0) Curves.push_back({QString::fromStdString(Summary_.Name), CurrentColor, RunCurveWidth, CurrentCurve_, {}});
  if (const TBaseline* B = ShownBaseline()) {
    const int64_t BN = B->Summary.All.Passes;
    XEnd = std::max(XEnd, PercentileAxisEnd(BN));
    TPercentilePlot::TCurve Curve{
        tr("Baseline: %1").arg(QString::fromStdString(BaselineCaption(*B))), BaselineColor, BaselineCurveWidth, {}, {}};
    if (static_cast<int64_t>(B->Durations.size()) == BN) {
      const std::vector<double>& D = B->Durations;
      Curve.Samples = SampleCurve(
          BN, [&D](int64_t Rank) { return D[static_cast<std::size_t>(Rank - 1)]; }, false);
    } else {
      // Read from a summary alone: its percentiles, each at its place, and nothing between them.
      const double End = CurveEnd(BN);
      for (std::size_t I = 0; I < SummaryPercentiles.size(); ++I) {
        const double P = SummaryPercentiles[I] / 10000.0;
        const double X = P >= 1.0 ? End : std::min(End, -std::log10(1.0 - P));
        Curve.Marks.push_back({X, B->Summary.All.Percentiles[I]});
      }
    }
    Curves.push_back(std::move(Curve));
  }
  Plot_->SetCurves(XEnd, std::move(Curves));
}

void TRunDetails::FillAllBenchmarks() {
  AllTable_->setRowCount(static_cast<int>(Rows_.size()));
  for (int R = 0; R < static_cast<int>(Rows_.size()); ++R) {
    const TBenchmarkRow& Row = Rows_[static_cast<std::size_t>(R)];
    const TRunSummary& S = Row.Summary;
    QStringList Cells = {Row.Name};
    if (S.All.Passes > 0)
      Cells << QString::number(S.All.Passes) << QString::number(S.Failed)
            << Time(S.All.Percentiles[1], S.TicksPerSecond) << Time(S.All.Percentiles[3], S.TicksPerSecond)
            << Time(S.All.Percentiles[4], S.TicksPerSecond) << Time(S.All.Maximum, S.TicksPerSecond)
            << StartText(S.StartedUnixMs);
    else
      Cells << "0"
            << ""
            << ""
            << ""
            << ""
            << ""
            << "";
    Cells << Row.LastSweep;
    for (int C = 0; C < Cells.size(); ++C) {
      auto* Item = new QTableWidgetItem(Cells[C]);
      if (C > 0 && C < 7) Item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      AllTable_->setItem(R, C, Item);
    }
  }
  AllTable_->setColumnHidden(8, Source_.LastSweep().empty());
}

void TRunDetails::UseAsBaseline() {
  const TbufType* Shown = Source_.RunActive() ? nullptr : RecordOnShow();
  if (Shown == nullptr) {
    if (Source_.Beep) Source_.Beep();
    return;
  }
  TBaseline B = MakeBaseline(*Shown, Source_.StatusKind(Index_), System_.Host);
  if (B.Summary.All.Passes == 0) {
    if (Source_.Beep) Source_.Beep();
    return;
  }
  if (Source_.BenchmarkName) B.Summary.Name = Source_.BenchmarkName(Index_).toStdString();
  B.Setup = RunSetup(*Shown, B.Summary.All.Passes,
                     Source_.ConditionsOf ? Source_.ConditionsOf(Index_) : TRunConditions{}, Clock_, System_);
  Baseline_ = std::move(B);
  Refresh();
}

// An export read back replaces the baseline only when the whole of it reads well; the error names
// the file and what is wrong with it, and the baseline in use stays.
void TRunDetails::LoadBaseline() {
  if (RefuseWhenBusy()) return;
  const QString Path =
      Source_.AskOpenPath(this, tr("Load Baseline"), DefaultExportFolder(), tr("Velmora exports (*.json)"));
  if (Path.isEmpty() || RefuseWhenBusy()) return;
  try {
    TExport Read = ReadExport(QFile::encodeName(Path).toStdString());
    TBaseline& B = Read.Baseline;
    if (B.Summary.All.Passes == 0)
      throw EVelmoraError("Cannot use \"" + QFile::encodeName(Path).toStdString() +
                          "\" as a baseline: it has no passes.");
    B.Setup = std::move(Read.Setup);
    Baseline_ = std::move(B);
  } catch (const std::exception& E) {
    if (Source_.ErrorBox) Source_.ErrorBox(this, QString::fromLocal8Bit(E.what()));
    return;
  }
  Refresh();
}

void TRunDetails::Export() {
  if (RefuseWhenBusy()) return;
  if (RecordOnShow() == nullptr || Summary_.All.Passes == 0) {
    if (Source_.Beep) Source_.Beep();
    return;
  }
  const QString Suggested = DefaultExportFolder() + "/" +
                            DefaultExportName(QString::fromStdString(Summary_.Name), QDateTime::currentDateTime());
  const std::optional<QString> Base =
      AskSaveBase(Source_, this, tr("Export Run Details"), Suggested, tr("CSV and JSON (*.csv *.json)"),
                  {"csv", "json"}, [](const QString& B) {
                    return QStringList{B + ".csv", B + ".json"};
                  });
  // The dialogs' loops may have let a run start and end: export what the record holds now.
  if (!Base || RefuseWhenBusy()) return;
  Refresh();
  const TbufType* Shown = RecordOnShow();
  if (Summary_.All.Passes == 0 || Shown == nullptr) {
    if (Source_.Beep) Source_.Beep();
    return;
  }
  try {
    const TExportedRun Run{Shown, Summary_, Source_.ConditionsOf ? Source_.ConditionsOf(Index_) : TRunConditions{}};
    WriteExportFiles(ExportPathsOf(QFile::encodeName(*Base).toStdString()), Run, {},
                     ExportJson(Run, {}, Clock_, System_, ShownBaseline()));
    Message_->setText(tr("Exported to %1.csv and %1.json").arg(*Base));
  } catch (const std::exception& E) {
    if (Source_.ErrorBox) Source_.ErrorBox(this, QString::fromLocal8Bit(E.what()));
  }
}

// One JSON with every benchmark that has passes and every one the last sweep left out, and a CSV
// of the passes of each that has them.
void TRunDetails::ExportAll() {
  if (RefuseWhenBusy()) return;
  if (Rows_.empty()) {
    if (Source_.Beep) Source_.Beep();
    return;
  }
  const auto CsvFiles = [this](const QString& Base) {
    QStringList Files = {Base + ".json"};
    for (const TBenchmarkRow& Row : Rows_)
      if (Row.Summary.All.Passes > 0)
        Files << QFile::decodeName(
            SweepCsvPath(ExportPathsOf(QFile::encodeName(Base).toStdString()).Csv, Row.Summary.Name).c_str());
    return Files;
  };
  const QString Suggested =
      DefaultExportFolder() + "/" + DefaultExportName("All_Benchmarks", QDateTime::currentDateTime());
  QStringList Asked;
  const std::optional<QString> Base =
      AskSaveBase(Source_, this, tr("Export All Benchmarks"), Suggested, tr("JSON and CSV (*.json *.csv)"),
                  {"json", "csv"}, [&](const QString& B) { return Asked = CsvFiles(B); });
  if (!Base || RefuseWhenBusy()) return;
  // A run during a dialog may have given another benchmark passes, and so another file to write:
  // it is asked about too, until no dialog leaves one unasked.
  for (;;) {
    Refresh();
    QStringList Unasked;
    for (const QString& File : CsvFiles(*Base))
      if (!Asked.contains(File) && QFileInfo::exists(File)) Unasked << File;
    if (Unasked.isEmpty()) break;
    if (!Source_.ConfirmReplace(this, Unasked) || RefuseWhenBusy()) return;
    Asked << Unasked;
  }
  const std::vector<TbufType>& Records = Source_.Records();
  const std::vector<TSweepStep>& LastSweep = Source_.LastSweep();
  TSweepExport Sweep;
  for (const TBenchmarkRow& Row : Rows_) {
    if (Row.Summary.All.Passes > 0)
      Sweep.Ran.push_back({&Records[static_cast<std::size_t>(Row.Index)], Row.Summary,
                           Source_.ConditionsOf ? Source_.ConditionsOf(Row.Index) : TRunConditions{}});
    const bool LeftOut = Row.Index < static_cast<int>(LastSweep.size()) &&
                         LastSweep[static_cast<std::size_t>(Row.Index)] != TSweepStep::Ran;
    if (LeftOut) Sweep.LeftOut.push_back({Row.Name.toStdString(), Row.LastSweep.toStdString()});
  }
  if (Sweep.Ran.empty() && Sweep.LeftOut.empty()) {
    if (Source_.Beep) Source_.Beep();
    return;
  }
  try {
    WriteSweepFiles(ExportPathsOf(QFile::encodeName(*Base).toStdString()), Sweep,
                    ExportSweepJson(Sweep, Clock_, System_));
    AllMessage_->setText(tr("Exported to %1.json and %2 CSV files beside it").arg(*Base).arg(Sweep.Ran.size()));
  } catch (const std::exception& E) {
    if (Source_.ErrorBox) Source_.ErrorBox(this, QString::fromLocal8Bit(E.what()));
  }
}

QString TRunDetails::TableText() const { return TableAsText(Table_, true); }
QString TRunDetails::AllBenchmarksText() const { return TableAsText(AllTable_, false); }
void TRunDetails::CopyTable() { QApplication::clipboard()->setText(TableText()); }
void TRunDetails::CopyAllBenchmarks() { QApplication::clipboard()->setText(AllBenchmarksText()); }
