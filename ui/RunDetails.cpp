#include "RunDetails.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLocale>
#include <QSplitter>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

#include "ExportDefaults.h"
#include "engine/Engine.h"
#include "engine/FloatText.h"
#include "engine/RunExport.h"
#include "engine/TickText.h"

namespace {

constexpr int CurveSamples = 1024;

QLocale Locale() {
  QLocale L = QLocale::system();
  L.setNumberOptions(QLocale::OmitGroupSeparator);
  return L;
}

template <typename TAt>
std::vector<double> SampleCurve(double XEnd, int64_t N, const TAt& At) {
  std::vector<double> Y(CurveSamples);
  for (int I = 0; I < CurveSamples; ++I)
    Y[static_cast<std::size_t>(I)] = DurationAtSpectrumX(XEnd * I / (CurveSamples - 1), N, At);
  return Y;
}

// "Part (share %)" of a count.
QString Share(const QLocale& L, int64_t Part, int64_t Whole) {
  return QString::number(Part) + " (" + L.toString(Whole > 0 ? 100.0 * Part / Whole : 0.0, 'f', 2) + " %)";
}

// "+difference (×ratio)" of a figure against the baseline's; no ratio to a zero.
QString Change(double Now, double Then, int Decimals) {
  const char Separator = Engine.DecimalSeparator;
  QString Text = (Now - Then >= 0 ? "+" : "") + QString::fromStdString(FixedText(Now - Then, Decimals, Separator));
  if (Then != 0.0) Text += " (\u00D7" + QString::fromStdString(FixedText(Now / Then, 3, Separator)) + ")";
  return Text;
}

// The summary's times in the order of the table's rows from "Minimum" on.
std::vector<double> RowTimes(const TSummary& X) {
  std::vector<double> T = {X.Minimum};
  for (std::size_t I = 1; I + 1 < SummaryPercentiles.size(); ++I) T.push_back(X.Percentiles[I]);
  T.insert(T.end(), {X.Maximum, X.Mean, X.StdDev});
  return T;
}

constexpr int FirstTimeRow = 2;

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
  Pages_->addTab(BuildAllBenchmarksTable(), tr("All Benchmarks"));
  auto* Layout = new QVBoxLayout(this);
  Layout->addWidget(Pages_);
  resize(900, 520);
  Refresh();
}

// The benchmark on show: a message, its figures beside its plot, and the buttons below.
QWidget* TRunDetails::BuildSummaryPage() {
  auto* Page = new QWidget;
  Message_ = new QLabel(Page);
  Message_->setObjectName("DetailsMessage");
  Message_->setWordWrap(true);
  Plot_ = new TPercentilePlot(Page);
  auto* Split = new QSplitter(Qt::Horizontal, Page);
  Split->addWidget(BuildFigures(Page));
  Split->addWidget(Plot_);
  Split->setStretchFactor(1, 1);
  auto* Buttons = new QHBoxLayout;
  const auto Button = [&](const QString& Caption, const char* Name, void (TRunDetails::*Action)()) {
    auto* B = new QPushButton(Caption, Page);
    B->setObjectName(Name);
    connect(B, &QPushButton::clicked, this, [this, Action] { (this->*Action)(); });
    Buttons->addWidget(B);
    return B;
  };
  BaselineButton_ = Button(tr("Use as Baseline"), "BaselineButton", &TRunDetails::UseAsBaseline);
  ExportButton_ = Button(tr("Export..."), "ExportButton", &TRunDetails::Export);
  CopyButton_ = Button(tr("Copy"), "CopyButton", &TRunDetails::CopyTable);
  Buttons->addStretch(1);
  auto* PageLayout = new QVBoxLayout(Page);
  PageLayout->addWidget(Message_);
  PageLayout->addWidget(Split, 1);
  PageLayout->addLayout(Buttons);
  return Page;
}

// The summary table over the statuses seen.
QWidget* TRunDetails::BuildFigures(QWidget* Parent) {
  auto* Figures = new QWidget(Parent);
  Table_ = new QTableWidget(Figures);
  Table_->setObjectName("SummaryTable");
  Table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Table_->setRowCount(static_cast<int>(RowNames.size()));
  Table_->setVerticalHeaderLabels(RowNames);
  Table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  StatusCaption_ =
      new QLabel(tr("Statuses seen (failed passes count in \"All passes\" with their durations):"), Figures);
  StatusCaption_->setWordWrap(true);
  StatusList_ = new QListWidget(Figures);
  StatusList_->setObjectName("StatusList");
  StatusList_->setMaximumHeight(90);
  auto* Layout = new QVBoxLayout(Figures);
  Layout->setContentsMargins(0, 0, 0, 0);
  Layout->addWidget(new QLabel(tr("Times in \u00B5s; percentiles by nearest rank."), Figures));
  Layout->addWidget(Table_, 1);
  Layout->addWidget(StatusCaption_);
  Layout->addWidget(StatusList_);
  return Figures;
}

QTableWidget* TRunDetails::BuildAllBenchmarksTable() {
  AllTable_ = new QTableWidget;
  AllTable_->setObjectName("AllBenchmarksTable");
  AllTable_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  AllTable_->setColumnCount(7);
  AllTable_->setHorizontalHeaderLabels(
      {tr("Benchmark"), tr("Passes"), tr("Failed"), "p50", "p99", "p99.9", tr("Maximum")});
  AllTable_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  AllTable_->verticalHeader()->hide();
  return AllTable_;
}

void TRunDetails::showEvent(QShowEvent* Event) {
  QWidget::showEvent(Event);
  if (Stale_) Refresh();
}

// Three decimals: from the whole ticks of a counter where the figure is a duration of it, by the
// number text's rule where it is not (TicksPerSecond 0: a mean, a spread).
QString TRunDetails::Time(double Us, int64_t TicksPerSecond) const {
  return QString::fromStdString(DurationText(Us, TicksPerSecond, 3, Engine.DecimalSeparator));
}

const TBaseline* TRunDetails::ShownBaseline() const {
  return Baseline_ && Baseline_->Summary.All.Passes > 0 ? &*Baseline_ : nullptr;
}

double TRunDetails::PlotEnd(int64_t Passes) const {
  double XEnd = PercentileAxisEnd(Passes);
  if (const TBaseline* B = ShownBaseline()) XEnd = std::max(XEnd, PercentileAxisEnd(B->Summary.All.Passes));
  return XEnd;
}

void TRunDetails::Refresh() {
  const int Index = Source_.IndexOnShow ? Source_.IndexOnShow() : -1;
  const QString Name = Index >= 0 && Source_.BenchmarkName ? Source_.BenchmarkName(Index) : QString();
  setWindowTitle(tr("Run Details - %1").arg(Name));
  // A run owns the records from its start to its end; the window shows its copies until then.
  if (Engine.RunActive) {
    Stale_ = true;
    Message_->setText(tr("A run is in progress: the details are refreshed when it ends."));
    BaselineButton_->setEnabled(false);
    ExportButton_->setEnabled(false);
    return;
  }
  Stale_ = false;
  Index_ = Index;
  ReadRecords(Name);
  ShowMessage(Name);
  const bool Has = Summary_.All.Passes > 0;
  BaselineButton_->setEnabled(Has);
  ExportButton_->setEnabled(Has);
  FillTable();
  FillStatuses();
  FillPlot();
  FillAllBenchmarks();
}

void TRunDetails::ReadRecords(const QString& Name) {
  All_.clear();
  Summary_ = {};
  CurrentCurve_.clear();
  for (std::size_t I = 0; I < Engine.BenchRecords.size(); ++I) {
    const TbufType& Rec = Engine.BenchRecords[I];
    const bool OnShow = static_cast<int>(I) == Index_;
    if (Rec.Passes.empty()) {
      if (OnShow) Summary_.Name = Name.toStdString();
      continue;
    }
    TRunSummary S = SummarizeRecord(Rec, Source_.StatusKind(static_cast<int>(I)));
    if (S.All.Passes == 0) continue;
    if (OnShow) {
      Summary_ = S;
      const int64_t N = S.All.Passes;
      CurrentCurve_.push_back({QString::fromStdString(S.Name), CurrentColor,
                               SampleCurve(PlotEnd(N), N, [&Rec](int64_t Rank) { return DurationAtRank(Rec, Rank); })});
    }
    const QString RowName =
        Source_.BenchmarkName ? Source_.BenchmarkName(static_cast<int>(I)) : QString::fromStdString(S.Name);
    All_.emplace_back(RowName, std::move(S));
  }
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
}

void TRunDetails::FillTable() {
  const TRunSummary& S = Summary_;
  const bool Has = S.All.Passes > 0;
  const bool Successful = Has && S.Failed > 0;
  const TBaseline* B = ShownBaseline();
  QStringList Headers = {tr("All passes")};
  if (Successful) Headers << tr("Successful passes");
  if (B != nullptr) Headers << tr("Baseline") << tr("Change");
  Table_->clearContents();
  Table_->setColumnCount(static_cast<int>(Headers.size()));
  Table_->setHorizontalHeaderLabels(Headers);
  if (!Has) {
    Table_->setItem(0, 0, new QTableWidgetItem("0"));
  } else {
    FillColumn(0, S.All, S.Failed, S.TicksPerSecond);
    if (Successful) FillColumn(1, S.Successful, 0, S.TicksPerSecond);
  }
  if (B != nullptr) {
    const int Column = static_cast<int>(Headers.size()) - 2;
    Table_->horizontalHeaderItem(Column)->setToolTip(QString::fromStdString(B->Summary.Name));
    FillColumn(Column, B->Summary.All, B->Summary.Failed, B->Summary.TicksPerSecond);
    if (Has) FillChangeColumn(Column + 1, S, B->Summary);
  }
  FitTable();
}

void TRunDetails::FillColumn(int Column, const TSummary& Summary, int64_t Failed, int64_t TicksPerSecond) {
  Table_->setItem(0, Column, new QTableWidgetItem(QString::number(Summary.Passes)));
  Table_->setItem(1, Column, new QTableWidgetItem(Share(Locale(), Failed, Summary.Passes)));
  if (Summary.Passes == 0) return;
  const std::vector<double> T = RowTimes(Summary);
  // The last two, the mean and the standard deviation, are no whole ticks.
  for (std::size_t I = 0; I < T.size(); ++I)
    Table_->setItem(static_cast<int>(I) + FirstTimeRow, Column,
                    new QTableWidgetItem(Time(T[I], I + 2 < T.size() ? TicksPerSecond : 0)));
}

void TRunDetails::FillChangeColumn(int Column, const TRunSummary& Now, const TRunSummary& Then) {
  const auto Put = [&](int Row, double N, double T, int Decimals) {
    Table_->setItem(Row, Column, new QTableWidgetItem(Change(N, T, Decimals)));
  };
  Put(0, static_cast<double>(Now.All.Passes), static_cast<double>(Then.All.Passes), 0);
  Put(1, static_cast<double>(Now.Failed), static_cast<double>(Then.Failed), 0);
  const std::vector<double> N = RowTimes(Now.All), T = RowTimes(Then.All);
  for (std::size_t I = 0; I < N.size(); ++I) Put(static_cast<int>(I) + FirstTimeRow, N[I], T[I], 3);
}

// Figures right-aligned, and the whole table in view where the screen allows: its columns decide,
// not the plot.
void TRunDetails::FitTable() {
  for (int R = 0; R < Table_->rowCount(); ++R)
    for (int C = 0; C < Table_->columnCount(); ++C)
      if (QTableWidgetItem* Item = Table_->item(R, C)) Item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  Table_->resizeColumnsToContents();
  int Width = Table_->verticalHeader()->sizeHint().width() + 2 * Table_->frameWidth() + 4;
  for (int C = 0; C < Table_->columnCount(); ++C) Width += Table_->columnWidth(C);
  Table_->setMinimumWidth(std::min(Width, 720));
}

void TRunDetails::FillStatuses() {
  StatusList_->clear();
  for (const TStatusCount& C : Summary_.Statuses)
    StatusList_->addItem(
        tr("Status %1: %2 passes (%3)").arg(C.Status).arg(C.Count).arg(QString::fromStdString(C.Meaning)));
  const bool Show = Summary_.Failed > 0;
  StatusCaption_->setVisible(Show);
  StatusList_->setVisible(Show);
}

void TRunDetails::FillPlot() {
  std::vector<TPercentilePlot::TCurve> Curves = CurrentCurve_;
  const double XEnd = PlotEnd(Summary_.All.Passes);
  if (const TBaseline* B = ShownBaseline()) {
    const std::vector<double>& D = B->Durations;
    Curves.push_back({tr("Baseline: %1").arg(QString::fromStdString(B->Summary.Name)), BaselineColor,
                      SampleCurve(XEnd, B->Summary.All.Passes,
                                  [&D](int64_t Rank) { return D[static_cast<std::size_t>(Rank - 1)]; })});
  }
  Plot_->SetCurves(XEnd, std::move(Curves));
}

void TRunDetails::FillAllBenchmarks() {
  AllTable_->setRowCount(static_cast<int>(All_.size()));
  for (int R = 0; R < static_cast<int>(All_.size()); ++R) {
    const auto& [Name, S] = All_[static_cast<std::size_t>(R)];
    const QStringList Cells = {Name,
                               QString::number(S.All.Passes),
                               QString::number(S.Failed),
                               Time(S.All.Percentiles[1], S.TicksPerSecond),
                               Time(S.All.Percentiles[3], S.TicksPerSecond),
                               Time(S.All.Percentiles[4], S.TicksPerSecond),
                               Time(S.All.Maximum, S.TicksPerSecond)};
    for (int C = 0; C < Cells.size(); ++C) {
      auto* Item = new QTableWidgetItem(Cells[C]);
      if (C > 0) Item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      AllTable_->setItem(R, C, Item);
    }
  }
}

void TRunDetails::UseAsBaseline() {
  if (Engine.RunActive || Index_ < 0 || Index_ >= static_cast<int>(Engine.BenchRecords.size())) {
    if (Source_.Beep) Source_.Beep();
    return;
  }
  TBaseline B =
      MakeBaseline(Engine.BenchRecords[static_cast<std::size_t>(Index_)], Source_.StatusKind(Index_), System_.Host);
  if (B.Summary.All.Passes == 0) {
    if (Source_.Beep) Source_.Beep();
    return;
  }
  if (Source_.BenchmarkName) B.Summary.Name = Source_.BenchmarkName(Index_).toStdString();
  Baseline_ = std::move(B);
  Refresh();
}

void TRunDetails::Export() {
  const bool Busy = Engine.RunActive || (Source_.Busy && Source_.Busy());
  if (Busy || Index_ < 0 || Index_ >= static_cast<int>(Engine.BenchRecords.size()) || Summary_.All.Passes == 0) {
    if (Source_.Beep) Source_.Beep();
    return;
  }
  const QString Suggested = DefaultExportFolder() + "/" +
                            DefaultExportName(QString::fromStdString(Summary_.Name), QDateTime::currentDateTime());
  const QString Chosen =
      Source_.AskSavePath(this, tr("Export Run Details"), Suggested, tr("CSV and JSON (*.csv *.json)"));
  if (Chosen.isEmpty()) return;
  // The dialog's loop may have let a run start and end: export what the record holds now.
  if (Engine.RunActive || (Source_.Busy && Source_.Busy())) {
    if (Source_.Beep) Source_.Beep();
    return;
  }
  Refresh();
  if (Summary_.All.Passes == 0 || Index_ < 0) {
    if (Source_.Beep) Source_.Beep();
    return;
  }
  const QFileInfo Info(Chosen);
  const QString Base = Info.dir().filePath(Info.suffix().isEmpty() ? Info.fileName() : Info.completeBaseName());
  const TbufType& Rec = Engine.BenchRecords[static_cast<std::size_t>(Index_)];
  try {
    WriteExportFiles(QFile::encodeName(Base).toStdString(), Rec,
                     ExportJson(Rec, Summary_, Clock_, System_, ShownBaseline()));
    Message_->setText(tr("Exported to %1.csv and %1.json").arg(Base));
  } catch (const std::exception& E) {
    if (Source_.ErrorBox) Source_.ErrorBox(QString::fromLocal8Bit(E.what()));
  }
}

QString TRunDetails::TableText() const {
  QString Text;
  for (int C = 0; C < Table_->columnCount(); ++C) Text += "\t" + Table_->horizontalHeaderItem(C)->text();
  Text += "\n";
  for (int R = 0; R < Table_->rowCount(); ++R) {
    Text += Table_->verticalHeaderItem(R)->text();
    for (int C = 0; C < Table_->columnCount(); ++C) {
      const QTableWidgetItem* Item = Table_->item(R, C);
      Text += "\t" + (Item != nullptr ? Item->text() : QString());
    }
    Text += "\n";
  }
  return Text;
}

void TRunDetails::CopyTable() { QApplication::clipboard()->setText(TableText()); }
