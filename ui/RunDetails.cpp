#include "RunDetails.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSaveFile>
#include <QSplitter>
#include <QVBoxLayout>
#include <cmath>

#include "MainUnit.h"
#include "devices/Probes.h"
#include "engine/Engine.h"
#include "engine/FloatText.h"
#include "engine/RunExport.h"
#include "engine/TickText.h"
#include "platform/DesktopFolder.h"

namespace {

constexpr int CurveSamples = 1024;
const QColor CurrentColor(0, 90, 200);
const QColor BaselineColor(215, 95, 0);

QLocale Locale() {
  QLocale L = QLocale::system();
  L.setNumberOptions(QLocale::OmitGroupSeparator);
  return L;
}

// The axis end: whole decades enough for the largest record, at least one.
double AxisEnd(int64_t N) { return N > 1 ? std::max(1.0, std::ceil(std::log10(static_cast<double>(N)))) : 1.0; }

template <typename TAt>
std::vector<double> SampleCurve(double XEnd, int64_t N, const TAt& At) {
  std::vector<double> Y(CurveSamples);
  for (int I = 0; I < CurveSamples; ++I)
    Y[static_cast<std::size_t>(I)] = DurationAtSpectrumX(XEnd * I / (CurveSamples - 1), N, At);
  return Y;
}

// A nice step for about Count ticks over Range: 1, 2 or 5 times a power of ten.
double NiceStep(double Range, int Count) {
  const double Raw = Range / Count;
  const double Power = std::pow(10.0, std::floor(std::log10(Raw)));
  for (const double M : {1.0, 2.0, 5.0})
    if (M * Power >= Raw) return M * Power;
  return 10.0 * Power;
}

}  // namespace

TPercentilePlot::TPercentilePlot(QWidget* Parent) : QWidget(Parent) {
  setObjectName("PercentilePlot");
  setMinimumSize(320, 220);
  setAutoFillBackground(true);
  QPalette P = palette();
  P.setColor(QPalette::Window, Qt::white);
  setPalette(P);
}

void TPercentilePlot::SetCurves(double XEnd, std::vector<TCurve> Curves) {
  XEnd_ = XEnd;
  Curves_ = std::move(Curves);
  update();
}

QString TPercentilePlot::DecadeLabel(int K) {
  if (K <= 0) return QStringLiteral("0 %");
  if (K == 1) return QStringLiteral("90 %");
  const QString Nines(K, QLatin1Char('9'));
  QString Text = Nines.left(2);
  if (K > 2) Text += Locale().decimalPoint() + Nines.mid(2);
  return Text + QStringLiteral(" %");
}

void TPercentilePlot::paintEvent(QPaintEvent*) {
  QPainter P(this);
  P.setRenderHint(QPainter::Antialiasing);
  QFont F = font();
  F.setPixelSize(11);  // fixed: labels stay readable however the window is sized
  P.setFont(F);
  const QFontMetrics M(F);
  double YMax = 0.0, YMin = 0.0;
  for (const TCurve& C : Curves_)
    for (const double V : C.Y) {
      YMax = std::max(YMax, V);
      if (V > 0.0 && (YMin == 0.0 || V < YMin)) YMin = V;
    }
  if (Curves_.empty() || YMax <= 0.0) YMax = 1.0;
  // A tail that spans decades goes on a logarithmic scale, so that the body stays visible.
  const bool Log = YMin > 0.0 && YMax / YMin >= 20.0;
  const QLocale L = Locale();
  std::vector<std::pair<double, QString>> Ticks;  // position in axis units, label
  double Lo = 0.0, Hi = 1.0;
  if (Log) {
    Lo = std::floor(std::log10(YMin));
    Hi = std::ceil(std::log10(YMax));
    for (double K = Lo; K <= Hi; ++K)
      Ticks.emplace_back(K, L.toString(std::pow(10.0, K), 'f', K < 0 ? static_cast<int>(-K) : 0));
  } else {
    const double Step = NiceStep(YMax, 5);
    Hi = std::ceil(YMax / Step) * Step;
    const int Decimals = Step >= 1.0 ? 0 : static_cast<int>(std::ceil(-std::log10(Step)));
    for (double V = 0; V <= Hi + Step / 2; V += Step) Ticks.emplace_back(V, L.toString(V, 'f', Decimals));
  }
  int LabelWidth = 0;
  for (const auto& Tick : Ticks) LabelWidth = std::max(LabelWidth, M.horizontalAdvance(Tick.second));
  const int Left = LabelWidth + 10;
  const QRect Area(Left, 2 * M.height() + 4,
                   width() - Left - M.horizontalAdvance(DecadeLabel(static_cast<int>(XEnd_))) / 2 - 4,
                   height() - 4 * M.height() - 12);
  if (Area.width() < 20 || Area.height() < 20) return;
  auto Px = [&](double X) { return Area.left() + X / XEnd_ * Area.width(); };
  auto Axis = [&](double Units) { return Area.bottom() - (Units - Lo) / (Hi - Lo) * Area.height(); };
  auto Py = [&](double Us) { return Axis(Log ? std::log10(std::max(Us, std::pow(10.0, Lo))) : Us); };

  P.setPen(QColor(225, 225, 225));
  for (int K = 0; K <= static_cast<int>(XEnd_); ++K)
    P.drawLine(QPointF(Px(K), Area.top()), QPointF(Px(K), Area.bottom()));
  for (const auto& Tick : Ticks)
    P.drawLine(QPointF(Area.left(), Axis(Tick.first)), QPointF(Area.right(), Axis(Tick.first)));
  P.setPen(Qt::black);
  P.drawRect(Area);
  for (int K = 0; K <= static_cast<int>(XEnd_); ++K) {
    const QString T = DecadeLabel(K);
    P.drawText(QPointF(Px(K) - M.horizontalAdvance(T) / 2.0, Area.bottom() + 4 + M.ascent()), T);
  }
  for (const auto& [Units, T] : Ticks)
    P.drawText(QPointF(Area.left() - 6 - M.horizontalAdvance(T), Axis(Units) + M.ascent() / 2.0 - 1), T);
  const QString XTitle = tr("Percentile");
  P.drawText(QPointF(Area.center().x() - M.horizontalAdvance(XTitle) / 2.0, height() - 6), XTitle);
  // Upright: the design's bitmap fonts do not rotate.
  const QString YTitle = Log ? tr("Duration (\u00B5s, logarithmic)") : tr("Duration (\u00B5s)");
  P.drawText(QPointF(4, M.ascent() + 2), YTitle);

  P.setClipRect(Area.adjusted(0, -2, 1, 2));
  for (const TCurve& C : Curves_) {
    QPainterPath Path;
    for (std::size_t I = 0; I < C.Y.size(); ++I) {
      const QPointF Pt(Px(XEnd_ * static_cast<double>(I) / static_cast<double>(C.Y.size() - 1)), Py(C.Y[I]));
      if (I == 0)
        Path.moveTo(Pt);
      else
        Path.lineTo(Pt);
    }
    P.setPen(QPen(C.Color, 1.6));
    P.drawPath(Path);
  }
  P.setClipping(false);
  if (!Curves_.empty()) {
    int Y = Area.top() + 6;
    for (const TCurve& C : Curves_) {
      P.setPen(QPen(C.Color, 2));
      P.drawLine(Area.left() + 8, Y + M.height() / 2, Area.left() + 28, Y + M.height() / 2);
      P.setPen(Qt::black);
      P.drawText(QPointF(Area.left() + 34, Y + M.ascent()), C.Label);
      Y += M.height() + 2;
    }
  }
}

const QStringList TRunDetails::RowNames = {
    "Passes",  "Failed passes", "Minimum",           "p50", "p90", "p99", "p99.9", "p99.99",
    "Maximum", "Average",       "Standard deviation"};

TRunDetails::TRunDetails(TDetailsSource& Source, std::optional<TBaseline>& Baseline, QWidget* Parent)
    : QWidget(Parent, Qt::Window), Source_(Source), Baseline_(Baseline) {
  setObjectName("RunDetails");
  setAttribute(Qt::WA_DeleteOnClose);
  Clock_ = platform::MeasureClock();
  System_ = platform::ReadSystemInfo();

  Pages_ = new QTabWidget(this);
  Pages_->setObjectName("DetailsPages");
  auto* Page = new QWidget;
  Message_ = new QLabel(Page);
  Message_->setObjectName("DetailsMessage");
  Message_->setWordWrap(true);
  Table_ = new QTableWidget(Page);
  Table_->setObjectName("SummaryTable");
  Table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Table_->setRowCount(static_cast<int>(RowNames.size()));
  Table_->setVerticalHeaderLabels(RowNames);
  Table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  StatusCaption_ = new QLabel(tr("Statuses seen (failed passes count in \"All passes\" with their durations):"), Page);
  StatusCaption_->setWordWrap(true);
  StatusList_ = new QListWidget(Page);
  StatusList_->setObjectName("StatusList");
  StatusList_->setMaximumHeight(90);
  Plot_ = new TPercentilePlot(Page);
  BaselineButton_ = new QPushButton(tr("Use as Baseline"), Page);
  BaselineButton_->setObjectName("BaselineButton");
  ExportButton_ = new QPushButton(tr("Export..."), Page);
  ExportButton_->setObjectName("ExportButton");
  CopyButton_ = new QPushButton(tr("Copy"), Page);
  CopyButton_->setObjectName("CopyButton");

  auto* Left = new QWidget;
  auto* LeftLayout = new QVBoxLayout(Left);
  LeftLayout->setContentsMargins(0, 0, 0, 0);
  LeftLayout->addWidget(new QLabel(tr("Times in \u00B5s; percentiles by nearest rank."), Left));
  LeftLayout->addWidget(Table_, 1);
  LeftLayout->addWidget(StatusCaption_);
  LeftLayout->addWidget(StatusList_);
  auto* Split = new QSplitter(Qt::Horizontal, Page);
  Split->addWidget(Left);
  Split->addWidget(Plot_);
  Split->setStretchFactor(1, 1);
  auto* Buttons = new QHBoxLayout;
  Buttons->addWidget(BaselineButton_);
  Buttons->addWidget(ExportButton_);
  Buttons->addWidget(CopyButton_);
  Buttons->addStretch(1);
  auto* PageLayout = new QVBoxLayout(Page);
  PageLayout->addWidget(Message_);
  PageLayout->addWidget(Split, 1);
  PageLayout->addLayout(Buttons);
  Pages_->addTab(Page, tr("This Benchmark"));

  AllTable_ = new QTableWidget;
  AllTable_->setObjectName("AllBenchmarksTable");
  AllTable_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  AllTable_->setColumnCount(7);
  AllTable_->setHorizontalHeaderLabels(
      {tr("Benchmark"), tr("Passes"), tr("Failed"), "p50", "p99", "p99.9", tr("Maximum")});
  AllTable_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  AllTable_->verticalHeader()->hide();
  Pages_->addTab(AllTable_, tr("All Benchmarks"));

  auto* Layout = new QVBoxLayout(this);
  Layout->addWidget(Pages_);
  resize(900, 520);

  connect(BaselineButton_, &QPushButton::clicked, this, [this] { UseAsBaseline(); });
  connect(ExportButton_, &QPushButton::clicked, this, [this] { Export(); });
  connect(CopyButton_, &QPushButton::clicked, this, [this] { CopyTable(); });
  Refresh();
}

void TRunDetails::showEvent(QShowEvent* Event) {
  QWidget::showEvent(Event);
  if (Stale_) Refresh();
}

// Three decimals: from the whole ticks of a counter where the figure is a duration of it, by the
// number text's rule where it is not (TicksPerSecond 0: a mean, a spread, a difference).
QString TRunDetails::Time(double Us, int64_t TicksPerSecond) const {
  return QString::fromStdString(DurationText(Us, TicksPerSecond, 3, Engine.DecimalSeparator));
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
  All_.clear();
  Summary_ = {};
  for (std::size_t I = 0; I < Engine.BenchRecords.size(); ++I) {
    const TbufType& Rec = Engine.BenchRecords[I];
    if (Rec.Passes.empty()) {
      if (static_cast<int>(I) == Index) Summary_.Name = Name.toStdString();
      continue;
    }
    TRunSummary S = SummarizeRecord(Rec, Source_.StatusKind(static_cast<int>(I)));
    if (S.All.Passes == 0) continue;
    const QString RowName =
        Source_.BenchmarkName ? Source_.BenchmarkName(static_cast<int>(I)) : QString::fromStdString(S.Name);
    if (static_cast<int>(I) == Index) {
      Summary_ = S;
      CurrentCurve_.clear();
      const int64_t N = S.All.Passes;
      double XEnd = AxisEnd(N);
      if (Baseline_ && Baseline_->Summary.All.Passes > 0) XEnd = std::max(XEnd, AxisEnd(Baseline_->Summary.All.Passes));
      CurrentCurve_.push_back({QString::fromStdString(S.Name), CurrentColor,
                               SampleCurve(XEnd, N, [&Rec](int64_t Rank) { return DurationAtRank(Rec, Rank); })});
    }
    All_.emplace_back(RowName, std::move(S));
  }
  if (Summary_.All.Passes == 0) CurrentCurve_.clear();
  const bool Has = Summary_.All.Passes > 0;
  if (Index < 0)
    Message_->setText(tr("No benchmark is on show."));
  else if (!Has)
    Message_->setText(tr("%1 has no passes: run it to see its details.").arg(Name));
  else if (Summary_.Failed == Summary_.All.Passes)
    Message_->setText(tr("Every pass failed: the figures are the durations of failed calls."));
  else if (Summary_.Failed > 0)
    Message_->setText(tr("%1 of %2 passes failed: their durations count in \"All passes\".")
                          .arg(Summary_.Failed)
                          .arg(Summary_.All.Passes));
  else
    Message_->setText(Summary_.All.Passes == 1 ? tr("One pass: every percentile is that pass.") : QString());
  BaselineButton_->setEnabled(Has);
  ExportButton_->setEnabled(Has);
  FillTable();
  FillStatuses();
  FillPlot();
  FillAllBenchmarks();
}

void TRunDetails::FillTable() {
  const TRunSummary& S = Summary_;
  const bool Has = S.All.Passes > 0;
  const bool Successful = Has && S.Failed > 0;
  const TBaseline* B = Baseline_ && Baseline_->Summary.All.Passes > 0 ? &*Baseline_ : nullptr;
  QStringList Headers = {tr("All passes")};
  if (Successful) Headers << tr("Successful passes");
  if (B != nullptr) Headers << tr("Baseline") << tr("Change");
  Table_->clearContents();
  Table_->setColumnCount(static_cast<int>(Headers.size()));
  Table_->setHorizontalHeaderLabels(Headers);
  if (B != nullptr)
    Table_->horizontalHeaderItem(static_cast<int>(Headers.size()) - 2)
        ->setToolTip(QString::fromStdString(B->Summary.Name));
  const QLocale L = Locale();
  auto Share = [&L](int64_t Part, int64_t Whole) {
    return QString::number(Part) + " (" + L.toString(Whole > 0 ? 100.0 * Part / Whole : 0.0, 'f', 2) + " %)";
  };
  auto Times = [](const TSummary& X) {
    std::vector<double> T = {X.Minimum};
    for (std::size_t I = 1; I + 1 < SummaryPercentiles.size(); ++I) T.push_back(X.Percentiles[I]);
    T.insert(T.end(), {X.Maximum, X.Mean, X.StdDev});
    return T;
  };
  auto Column = [&](int Col, const TSummary& X, int64_t Failed, int64_t TicksPerSecond) {
    Table_->setItem(0, Col, new QTableWidgetItem(QString::number(X.Passes)));
    Table_->setItem(1, Col, new QTableWidgetItem(Share(Failed, X.Passes)));
    if (X.Passes == 0) return;
    const std::vector<double> T = Times(X);
    // The last two, the mean and the standard deviation, are no whole ticks.
    for (std::size_t I = 0; I < T.size(); ++I)
      Table_->setItem(static_cast<int>(I) + 2, Col,
                      new QTableWidgetItem(Time(T[I], I + 2 < T.size() ? TicksPerSecond : 0)));
  };
  if (!Has) {
    Table_->setItem(0, 0, new QTableWidgetItem("0"));
  } else {
    Column(0, S.All, S.Failed, S.TicksPerSecond);
    if (Successful) Column(1, S.Successful, 0, S.TicksPerSecond);
  }
  if (B != nullptr) {
    const int Col = static_cast<int>(Headers.size()) - 2;
    Column(Col, B->Summary.All, B->Summary.Failed, B->Summary.TicksPerSecond);
    if (Has) {
      auto Change = [](double Now, double Then, int Decimals) {
        const char Separator = Engine.DecimalSeparator;
        QString Text =
            (Now - Then >= 0 ? "+" : "") + QString::fromStdString(FixedText(Now - Then, Decimals, Separator));
        if (Then != 0.0) Text += " (\u00D7" + QString::fromStdString(FixedText(Now / Then, 3, Separator)) + ")";
        return Text;
      };
      Table_->setItem(0, Col + 1,
                      new QTableWidgetItem(
                          Change(static_cast<double>(S.All.Passes), static_cast<double>(B->Summary.All.Passes), 0)));
      Table_->setItem(
          1, Col + 1,
          new QTableWidgetItem(Change(static_cast<double>(S.Failed), static_cast<double>(B->Summary.Failed), 0)));
      const std::vector<double> Now = Times(S.All), Then = Times(B->Summary.All);
      for (std::size_t I = 0; I < Now.size(); ++I)
        Table_->setItem(static_cast<int>(I) + 2, Col + 1, new QTableWidgetItem(Change(Now[I], Then[I], 3)));
    }
  }
  for (int R = 0; R < Table_->rowCount(); ++R)
    for (int C = 0; C < Table_->columnCount(); ++C)
      if (QTableWidgetItem* Item = Table_->item(R, C)) Item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // The whole table in view where the screen allows: its columns decide, not the plot.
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
  double XEnd = AxisEnd(Summary_.All.Passes);
  if (Baseline_ && Baseline_->Summary.All.Passes > 0) {
    const TBaseline& B = *Baseline_;
    XEnd = std::max(XEnd, AxisEnd(B.Summary.All.Passes));
    const std::vector<double>& D = B.Durations;
    Curves.push_back({tr("Baseline: %1").arg(QString::fromStdString(B.Summary.Name)), BaselineColor,
                      SampleCurve(XEnd, B.Summary.All.Passes,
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
  const TBaseline* B = Baseline_ && Baseline_->Summary.All.Passes > 0 ? &*Baseline_ : nullptr;
  try {
    WriteExportFiles(QFile::encodeName(Base).toStdString(), Rec, ExportJson(Rec, Summary_, Clock_, System_, B));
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

QString DefaultExportName(const QString& Benchmark, const QDateTime& When) {
  QString Safe;
  for (const QChar C : Benchmark) Safe += C.isLetterOrNumber() || C == '-' || C == '_' ? C : QChar('_');
  return "Velmora_" + Safe + "_" + When.toString("yyyyMMdd-HHmmss");
}

QString DefaultExportFolder() {
  try {
    return QString::fromStdString(platform::DesktopPath());
  } catch (const std::exception&) {
    return QDir::homePath();
  }
}

TRunDetailsLink::TRunDetailsLink(TForm1& Form) : QObject(&Form), Form_(Form) {
  setObjectName("RunDetailsLink");
  Source.IndexOnShow = [this] { return Form_.TabControl1->Tabs()->count() > 0 ? Form_.SelectedTabIndex() : -1; };
  Source.BenchmarkName = [this](int Index) {
    return Index >= 0 && Index < Form_.RunHost().ItemCount() ? QString::fromStdString(Form_.RunHost().ItemName(Index))
                                                             : QString();
  };
  Source.StatusKind = [](int Index) {
    return Index >= 0 && Index < static_cast<int>(Registrations.size())
               ? Registrations[static_cast<std::size_t>(Index)].Kind
               : TStatusKind::DeviceCall;
  };
  Source.ErrorBox = [this](const QString& Text) { Form_.ErrorBox(Text); };
  Source.Beep = [this] { Form_.Beep(); };
  Source.Busy = [this] { return Engine.RunActive || Form_.RunHost().RenderActive(); };
  Source.AskSavePath = [](QWidget* Parent, const QString& Title, const QString& Suggested, const QString& Filter) {
    return QFileDialog::getSaveFileName(Parent, Title, Suggested, Filter);
  };
  QWidget* Pane = Form_.drawPane;
  Pane->installEventFilter(this);
  Pane->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(Pane, &QWidget::customContextMenuRequested, this, [this, Pane](const QPoint& At) {
    QMenu* Menu = ChartMenu(Pane);
    Menu->setAttribute(Qt::WA_DeleteOnClose);
    Menu->popup(Pane->mapToGlobal(At));
  });
  QPlainTextEdit* Memo = Form_.ResultMemo;
  Memo->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(Memo, &QWidget::customContextMenuRequested, this, [this, Memo](const QPoint& At) {
    QMenu* Menu = ResultMenu(Memo);
    Menu->setAttribute(Qt::WA_DeleteOnClose);
    Menu->popup(Memo->viewport()->mapToGlobal(At));
  });
  connect(Form_.TabControl1->Tabs(), &QTabBar::currentChanged, this, [this] { TabChanged(); });
}

TRunDetails* TRunDetailsLink::Open() {
  if (Window_ == nullptr) {
    Window_ = new TRunDetails(Source, Baseline, &Form_);
  } else {
    Window_->Refresh();
  }
  Window_->show();
  Window_->raise();
  Window_->activateWindow();
  return Window_;
}

// Called as a run handler ends, an error possibly on its way to the error box: nothing may leave.
void TRunDetailsLink::RecordsChanged() noexcept {
  TRunDetails* W = Window_.data();
  if (W == nullptr) return;
  try {
    W->Refresh();
  } catch (const std::exception&) {
    W->close();  // out of memory for the figures: the window goes rather than show stale ones
  }
}

void TRunDetailsLink::TabChanged() {
  TRunDetails* W = Window_.data();
  if (W != nullptr && (W->Index() != Source.IndexOnShow())) W->Refresh();
}

void TRunDetailsLink::FormClosing() {
  if (Window_ != nullptr) Window_->close();
}

QImage TRunDetailsLink::ChartImage() const {
  const TChartPane* Pane = Form_.drawPane;
  QImage Shown(Pane->size(), QImage::Format_RGB32);
  Shown.fill(Pane->palette().color(Pane->backgroundRole()));
  QPainter P(&Shown);
  P.drawImage(0, 0, Form_.drawPane->Image());
  return Shown;
}

void TRunDetailsLink::SaveChart() {
  // A save dialog inside a run's message processing would hold the run until it closes.
  if (Source.Busy()) {
    Source.Beep();
    return;
  }
  const QImage Image = ChartImage();
  const int Index = Source.IndexOnShow();
  const QString Suggested = DefaultExportFolder() + "/" +
                            DefaultExportName(Source.BenchmarkName(Index), QDateTime::currentDateTime()) + ".png";
  QString Path = Source.AskSavePath(&Form_, tr("Save Chart"), Suggested, tr("PNG images (*.png)"));
  if (Path.isEmpty()) return;
  if (QFileInfo(Path).suffix().compare("png", Qt::CaseInsensitive) != 0) Path += ".png";
  QSaveFile File(Path);
  if (!File.open(QIODevice::WriteOnly) || !Image.save(&File, "PNG") || !File.commit())
    Source.ErrorBox(tr("Cannot write file \"%1\". %2").arg(Path, File.errorString()));
}

QMenu* TRunDetailsLink::ChartMenu(QWidget* Parent) {
  auto* Menu = new QMenu(Parent);
  Menu->addAction(tr("Run Details..."), this, [this] { Open(); });
  Menu->addAction(tr("Save Chart..."), this, [this] { SaveChart(); });
  return Menu;
}

QMenu* TRunDetailsLink::ResultMenu(QWidget* Parent) {
  QMenu* Menu = Form_.ResultMemo->createStandardContextMenu();
  Menu->setParent(Parent, Menu->windowFlags());
  Menu->addSeparator();
  Menu->addAction(tr("Run Details..."), this, [this] { Open(); });
  return Menu;
}

bool TRunDetailsLink::eventFilter(QObject* Watched, QEvent* Event) {
  if (Event->type() == QEvent::MouseButtonDblClick && Watched == Form_.drawPane &&
      static_cast<QMouseEvent*>(Event)->button() == Qt::LeftButton) {
    Open();
    return true;
  }
  return false;
}
