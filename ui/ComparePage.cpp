/*
 * Runs an interleaved comparison of two sides and shows its outcome. The constructor builds the
 * choice, the run controls and the result widgets into one vertical layout. Run reads the choice,
 * hands both sides to MeasureInterleaved inside RunAsHandler, and sends block progress back to the
 * page through hooks. A comparison that ran to its end fills Sides_ and Comparison_, which
 * ShowComparison, FillTable, FillPlot and Export then read. Running_ and StopAsked_ tie Run to
 * Stop, and EnableActions keeps the buttons in step with both.
 */
#include "ComparePage.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPointer>
#include <QVBoxLayout>
#include <exception>
#include <memory>

#include "ExportDefaults.h"
#include "PercentileAxes.h"
#include "RunDetails.h"
#include "SaveTarget.h"
#include "devices/Devices.h"
#include "devices/LibraryFiles.h"
#include "devices/VersusLibrary.h"
#include "engine/Error.h"
#include "engine/InterleavedRun.h"
#include "engine/PassCount.h"
#include "engine/Run.h"
#include "engine/files/ExportSetup.h"
#include "engine/files/ResultExport.h"
#include "engine/stats/ComparisonCells.h"
#include "engine/stats/InterleavedResults.h"
#include "engine/stats/VersusComparison.h"
#include "platform/SystemInfo.h"

namespace {

// Decodes the engine's strings as UTF-8.
QString QText(const std::string& Text) { return QString::fromUtf8(Text.c_str()); }

// Puts the main window's runs back however the blocks end.
class TPutBack {
 public:
  explicit TPutBack(std::function<void()> Action) : Action_(std::move(Action)) {}
  ~TPutBack() {
    if (Action_) Action_();
  }
  // Not copyable, so the action cannot run twice.
  TPutBack(const TPutBack&) = delete;
  TPutBack& operator=(const TPutBack&) = delete;

 private:
  std::function<void()> Action_;
};

}  // namespace

TComparePage::TComparePage(TDetailsSource& Source, QWidget* Parent) : QWidget(Parent), Source_(Source) {
  setObjectName("ComparePage");
  // The Build methods reach this layout through layout() and append to it in the order they are
  // called, so it has to be set first.
  auto* Layout = new QVBoxLayout(this);
  SideA_ = new QLabel(this);
  SideA_->setObjectName("CompareSideA");
  SideA_->setWordWrap(true);
  Layout->addWidget(SideA_);
  BuildChoice();
  BuildRunControls();
  BuildResult();
  Refresh();
  EnableActions();
}

void TComparePage::BuildChoice() {
  auto* Form = new QFormLayout;
  // Both radio buttons share this parent, so Qt keeps only one of them checked.
  AgainstBenchmark_ = new QRadioButton(tr("Against another &benchmark:"), this);
  AgainstBenchmark_->setObjectName("CompareAgainstBenchmark");
  AgainstBenchmark_->setChecked(true);
  Benchmarks_ = new QComboBox(this);
  Benchmarks_->setObjectName("CompareBenchmark");
  Form->addRow(AgainstBenchmark_, Benchmarks_);
  AgainstLibrary_ = new QRadioButton(tr("A second &file of its device library (side A) against the one loaded:"), this);
  AgainstLibrary_->setObjectName("CompareAgainstLibrary");
  auto* PathRow = new QHBoxLayout;
  LibraryPath_ = new QLineEdit(this);
  LibraryPath_->setObjectName("CompareLibraryPath");
  BrowseButton_ = new QPushButton(tr("B&rowse..."), this);
  BrowseButton_->setObjectName("CompareBrowseButton");
  connect(BrowseButton_, &QPushButton::clicked, this, [this] { BrowseLibrary(); });
  PathRow->addWidget(LibraryPath_);
  PathRow->addWidget(BrowseButton_);
  Form->addRow(AgainstLibrary_, PathRow);
  Passes_ = new QLineEdit(this);
  Passes_->setObjectName("ComparePasses");
  Form->addRow(tr("&Passes a side:"), Passes_);
  BlockPasses_ = new QSpinBox(this);
  BlockPasses_->setObjectName("CompareBlockPasses");
  // At least one pass a block, so a block is never empty.
  BlockPasses_->setRange(1, 1000000000);
  BlockPasses_->setValue(DefaultBlockPasses);
  Form->addRow(tr("Passes a b&lock:"), BlockPasses_);
  qobject_cast<QVBoxLayout*>(layout())->addLayout(Form);
}

void TComparePage::BuildRunControls() {
  auto* Row = new QHBoxLayout;
  // Each button calls its member function through a pointer to member, e.g. Run for "Run
  // Comparison".
  const auto Button = [this, Row](const QString& Caption, const char* Name, void (TComparePage::*Action)()) {
    auto* B = new QPushButton(Caption, this);
    B->setObjectName(Name);
    // Enter presses the button while it has the focus.
    B->setAutoDefault(true);
    connect(B, &QPushButton::clicked, this, [this, Action] { (this->*Action)(); });
    Row->addWidget(B);
    return B;
  };
  RunButton_ = Button(tr("Run &Comparison"), "CompareRunButton", &TComparePage::Run);
  StopButton_ = Button(tr("&Stop"), "CompareStopButton", &TComparePage::Stop);
  ExportButton_ = Button(tr("&Export..."), "CompareExportButton", &TComparePage::Export);
  Row->addStretch();
  auto* Layout = qobject_cast<QVBoxLayout*>(layout());
  Layout->addLayout(Row);
  Progress_ = new QLabel(this);
  Progress_->setObjectName("CompareProgress");
  Layout->addWidget(Progress_);
  ProgressBar_ = new QProgressBar(this);
  ProgressBar_->setObjectName("CompareProgressBar");
  // A range of 0 to 1 at 0 shows an empty bar; a range of 0 to 0 would show a busy indicator.
  ProgressBar_->setRange(0, 1);
  ProgressBar_->setValue(0);
  Layout->addWidget(ProgressBar_);
}

void TComparePage::BuildResult() {
  auto* Layout = qobject_cast<QVBoxLayout*>(layout());
  Message_ = new QLabel(this);
  Message_->setObjectName("CompareMessage");
  Message_->setWordWrap(true);
  Message_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  Layout->addWidget(Message_);
  Table_ = new QTableWidget(this);
  Table_->setObjectName("CompareTable");
  Table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Seven columns, matching the seven headers of SetTableHeaders and the seven cells that
  // FillTable writes per row.
  Table_->setColumnCount(7);
  SetTableHeaders();  // headed by its columns' names before the first comparison too
  Table_->verticalHeader()->setVisible(false);
  Layout->addWidget(Table_);
  Plot_ = new TPercentilePlot(this);
  Plot_->setObjectName("ComparePlot");
  // Stretch factor 1: the plot takes the spare height.
  Layout->addWidget(Plot_, 1);
}

void TComparePage::Refresh() {
  // During a run the list and side A stay as they were when the run began.
  if (Running_) return;
  const int Count = Source_.BenchmarkCount ? Source_.BenchmarkCount() : 0;
  // The list is rebuilt only when the count changes, and the choice is kept when it still fits,
  // e.g. choice 4 of 5 survives a rebuild to 6 items, while with 3 items the combo box falls back
  // to its first item.
  if (Benchmarks_->count() != Count) {
    const int Chosen = Benchmarks_->currentIndex();
    Benchmarks_->clear();
    for (int I = 0; I < Count; ++I) Benchmarks_->addItem(Source_.BenchmarkName(I));
    if (Chosen >= 0 && Chosen < Count) Benchmarks_->setCurrentIndex(Chosen);
  }
  // -1 when the source cannot say which benchmark is on show; Run then refuses.
  IndexA_ = Source_.IndexOnShow ? Source_.IndexOnShow() : -1;
  SideA_->setText(
      IndexA_ >= 0
          ? tr("Side A: %1, the benchmark on show (bound to the second file, where one is chosen); side B is the "
               "baseline (another benchmark, or the library loaded).")
                .arg(Source_.BenchmarkName(IndexA_))
          : tr("Side A is the benchmark on show in the chart, and none is on show."));
  // Fills in the host's pass count only while the field is empty, so text typed by the user stays.
  if (Passes_->text().isEmpty() && Source_.RunHost) Passes_->setText(QText(Source_.RunHost().PassCountText()));
}

void TComparePage::BrowseLibrary() {
  if (!Source_.AskOpenPath) return;
  // Opens in the folder of the path already typed.
  const QString Path = Source_.AskOpenPath(this, tr("Second Library File"), QFileInfo(LibraryPath_->text()).path(),
                                           tr("Shared libraries (*.so *.dll);;All files (*)"));
  // A cancelled dialog returns an empty path and leaves the choice as it was.
  if (Path.isEmpty()) return;
  LibraryPath_->setText(Path);
  // Choosing a file also selects the library mode.
  AgainstLibrary_->setChecked(true);
}

void TComparePage::Clear() {
  Sides_.clear();
  Comparison_ = {};
  Message_->clear();
  Progress_->clear();
  // Back to an empty bar, as built.
  ProgressBar_->setRange(0, 1);
  ProgressBar_->setValue(0);
  Table_->setRowCount(0);
  Plot_->SetCurves(1.0, {});
}

void TComparePage::Run() {
  if (Running_ || (Source_.Busy && Source_.Busy())) {
    if (Source_.Beep) Source_.Beep();
    return;
  }
  // Refresh first, so side A is the benchmark on show now, not when the page was last refreshed.
  Refresh();
  Clear();
  const int IndexA = IndexA_;
  if (IndexA < 0) {
    if (Source_.Beep) Source_.Beep();
    Message_->setText(tr("Not run: no benchmark is on show in the chart to be side A."));
    return;
  }
  const std::string NameA = Source_.BenchmarkName(IndexA).toStdString();
  int IndexB = Benchmarks_->currentIndex();
  std::unique_ptr<TVersusLibrary> Library;
  std::optional<platform::TFileIdentity> FileA, FileB;
  std::vector<int32_t> Lengths;
  try {
    // A pass count that cannot be parsed throws here and ends in "Not run" below, like the other
    // choice errors.
    Lengths = BlockLengths(ParsePassCount(Passes_->text().trimmed().toStdString()), BlockPasses_->value());
    if (AgainstLibrary_->isChecked()) {
      const QString Path = LibraryPath_->text().trimmed();
      if (Path.isEmpty()) throw EVelmoraError("Choose the second file of the device library to compare with.");
      Library = std::make_unique<TVersusLibrary>(DeviceOf(NameA), QFile::encodeName(Path).toStdString());
      // In library mode both sides are the same benchmark; the second file is bound to side A
      // through Enter and Leave around its blocks.
      IndexB = IndexA;
      // The file chosen is the one tried: side A, against the library loaded (side B, the baseline).
      FileA = LibraryFileAt(Library->FilePath(), Library->Path());
      FileB = DeviceLibraryFile(DeviceOf(NameA));
    } else {
      if (IndexB < 0) throw EVelmoraError("Choose the benchmark to compare with.");
      FileA = DeviceLibraryFile(DeviceOf(NameA));
      FileB = DeviceLibraryFile(DeviceOf(Source_.BenchmarkName(IndexB).toStdString()));
    }
  } catch (const std::exception& E) {
    Message_->setText(tr("Not run: %1").arg(QText(E.what())));
    return;
  }
  TInterleavedSide A{IndexA, {}, {}}, B{IndexB, {}, {}};
  // Only side A gets Enter and Leave hooks; Library stays alive until Run returns, so L outlives
  // every block.
  if (Library) {
    TVersusLibrary* L = Library.get();
    A = {IndexA, [L] { L->Enter(); }, [L] { L->Leave(); }};
  }
  const std::string NameB = Source_.BenchmarkName(IndexB).toStdString();
  // Whenever both sides are the same benchmark, including the same one chosen from the list, each
  // side is named with its library file's path so the two can be told apart.
  const std::string ShownA = FileA && IndexB == IndexA ? NameA + " with " + FileA->Path : NameA;
  const std::string ShownB = FileB && IndexB == IndexA ? NameB + " with " + FileB->Path : NameB;
  // Closing the window deletes the page once the event loop runs again, which a run's messages can
  // let happen: nothing below reaches the page but through Self until the run has ended.
  const QPointer<TComparePage> Self(this);
  TDetailsSource& Source = Source_;
  const int Pairs = static_cast<int>(Lengths.size());
  TInterleavedHooks Hooks;
  // ShownA and ShownB are captured by reference; they live until Run returns and the hooks are
  // called only during the measurement.
  Hooks.BlockStarting = [Self, Pairs, &ShownA, &ShownB](int Side, int Pair) {
    if (Self != nullptr) Self->ShowProgress(Side, Pair, Pairs, Side == 0 ? ShownA : ShownB);
  };
  Hooks.Granted = [&Source](int Index, const TbufType&) {
    // Without a ConditionsOf callback a benchmark runs with no conditions.
    return Source.ConditionsOf ? Source.ConditionsOf(Index) : TRunConditions{};
  };
  bool StopAsked = false;
  StopAsked_ = &StopAsked;
  // Running_ turns Run and Export off and Stop on, and makes Refresh leave the choice alone until
  // the run ends.
  Running_ = true;
  EnableActions();
  std::optional<TInterleavedResults> Measured;
  QString Failure;
  TRunHost& Host = Source.RunHost();
  try {
    const bool Ran = RunAsHandler(Host.Window(), [&] {
      // SetAside returns what puts the window's runs back; PutBack calls it as the measurement
      // ends, even when it throws.
      const TPutBack PutBack(Source.SetAside({IndexA, IndexB}));
      Measured = MeasureInterleaved(Host, HostBlockRunner(Host), {A, B},
                                    {Source.StatusKind(IndexA), Source.StatusKind(IndexB)}, Lengths, Hooks);
    });
    // RunAsHandler ran nothing, because another run or a render holds the window.
    if (!Ran) Failure = tr("a run or a chart render is in progress.");
  } catch (const std::exception& E) {
    Failure = QText(E.what());
  }
  // The stop was this page's: the window goes on, and its next runs must not stop at once.
  const bool Stopped = StopAsked;
  if (Stopped) Engine.StopRequested = false;
  if (Self == nullptr) return;  // the window closed during the run
  // The run's stack flag is about to go out of scope, so the page must stop pointing at it.
  StopAsked_ = nullptr;
  Running_ = false;
  // A stopped run is never compared, even when all its blocks finished; only a full measurement
  // gives a verdict.
  if (Stopped || !Measured) {
    Progress_->setText(Stopped ? tr("Stopped.") : tr("Not compared."));
    const QString Why = !Measured ? Failure : tr("The run was stopped after its passes, before they were compared.");
    Message_->setText(
        Stopped ? tr("Stopped: %1 No verdict: a comparison judges only what all its block pairs measured.").arg(Why)
                : tr("Not compared: %1").arg(Why));
    EnableActions();
    return;
  }
  // Each side records the library file it ran with, read before the run.
  Measured->A.Library = FileA;
  Measured->B.Library = FileB;
  Sides_.push_back(std::move(Measured->A));
  Sides_.push_back(std::move(Measured->B));
  // The logical CPU count of this machine goes into the comparison.
  Comparison_ = CompareVersus(Sides_[0], Sides_[1], ResultSetup(Sides_[0]), ResultSetup(Sides_[1]), false,
                              platform::ReadSystemInfo().LogicalCpus);
  ShowComparison();
}

void TComparePage::Stop() {
  // Does nothing unless a run is under way and its flag is set.
  if (!Running_ || StopAsked_ == nullptr) return;
  *StopAsked_ = true;
  // The engine's flag stops the passes; the page's own flag tells Run afterwards that the stop was
  // asked here.
  Engine.StopRequested = true;
  Progress_->setText(tr("Stopping..."));
}

void TComparePage::ShowProgress(int Side, int Pair, int Pairs, const std::string& Name) {
  Progress_->setText(tr("Block pair %1 of %2: %3 (%4)")
                         .arg(Pair + 1)
                         .arg(Pairs)
                         .arg(QText(Name))
                         .arg(Side == 0 ? QStringLiteral("A") : QStringLiteral("B")));
  // Two steps per pair, e.g. with 4 pairs, pair 2 shows 4 of 8 while the side that FirstSide names
  // for it runs and 5 of 8 while the other side runs.
  ProgressBar_->setRange(0, 2 * Pairs);
  ProgressBar_->setValue(2 * Pair + (Side == FirstSide(Pair) ? 0 : 1));
}

void TComparePage::ShowComparison() {
  const TComparisonRecord& C = Comparison_;
  QStringList Lines;
  Lines << tr("%1 against %2 (%3):").arg(QText(C.Now), QText(C.Then), QText(ComparisonModeName(C.Mode)));
  for (const std::string& Line : SideLines(C)) Lines << QText(Line);
  if (!C.Rows.empty())
    Lines << tr("p50: %1").arg(QText(SidesVerdictText(C, C.Rows[std::min<std::size_t>(1, C.Rows.size() - 1)])));
  if (!C.Differences.empty()) {
    Lines << (C.DifferencesAllowed ? tr("Measured differently (allowed):")
                                   : tr("Measured differently, so not judged:"));
    for (const TSetupDifference& D : C.Differences)
      Lines << tr("  %1: %2 against %3").arg(QText(D.What), QText(D.Now), QText(D.Then));
  }
  for (const std::string& Note : C.Notes) Lines << QText(Note);
  // The rows share their blocks: the p50 row's test says how many pairs there were and how they leaned.
  if (!C.Rows.empty()) Lines << tr("p50: %1").arg(QText(C.Rows[std::min<std::size_t>(1, C.Rows.size() - 1)].Test));
  Message_->setText(Lines.join('\n'));
  // Counts side A's runs, one per block pair.
  Progress_->setText(tr("Compared: %1 block pairs a side.").arg(Sides_.front().Runs.size()));
  ProgressBar_->setValue(ProgressBar_->maximum());
  FillTable();
  FillPlot();
  EnableActions();
}

void TComparePage::SetTableHeaders() {
  const auto Side = [this](const char* Letter, const std::string& Name) {
    // Before the first comparison the names are empty and a header reads "A (µs)".
    return Name.empty() ? tr("%1 (µs)").arg(Letter) : tr("%1: %2 (µs)").arg(Letter, QText(Name));
  };
  Table_->setHorizontalHeaderLabels({tr("percentile"), Side("A", Comparison_.Now), Side("B", Comparison_.Then),
                                     tr("change"), tr("ratio (95 % interval)"), tr("p"), tr("verdict")});
}

void TComparePage::FillTable() {
  SetTableHeaders();
  Table_->setRowCount(static_cast<int>(Comparison_.Rows.size()));
  for (int R = 0; R < Table_->rowCount(); ++R) {
    const TComparisonCells X =
        ComparisonCellsOf(Comparison_.Rows[static_cast<std::size_t>(R)], Engine.DecimalSeparator);
    const std::string* Cells[] = {&X.Percentile, &X.Now, &X.Then, &X.Change, &X.Ratio, &X.P, &X.Verdict};
    for (int Column = 0; Column < 7; ++Column) {
      auto* Item = new QTableWidgetItem(QText(*Cells[Column]));
      // The number columns, A, B and change, align right.
      if (Column >= 1 && Column <= 3) Item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      Table_->setItem(R, Column, Item);
    }
  }
  Table_->resizeColumnsToContents();
}

void TComparePage::FillPlot() {
  std::vector<TPercentilePlot::TCurve> Curves;
  double XEnd = 1.0;
  const QColor Colors[] = {TRunDetails::CurrentColor, TRunDetails::BaselineColor};
  const QString Labels[] = {tr("A: %1").arg(QText(Comparison_.Now)), tr("B: %1").arg(QText(Comparison_.Then))};
  // B, the baseline, wider and below, as This Benchmark draws a baseline.
  for (const int Side : {1, 0}) {
    const TBenchmarkResult& R = Sides_[static_cast<std::size_t>(Side)];
    const TbufType& Rec = R.Record();
    const int64_t N = R.PooledSummary.All.Passes;
    // A side without passes draws no curve; XEnd stays at least 1.0 and grows to the larger side's
    // axis end.
    if (N <= 0) continue;
    XEnd = std::max(XEnd, PercentileAxisEnd(N));
    Curves.push_back({Labels[Side],
                      Colors[Side],
                      Side == 0 ? 1.6 : 3.5,
                      SampleCurve(
                          N, [&Rec](int64_t Rank) { return DurationAtRank(Rec, Rank); }, false),
                      {}});
  }
  Plot_->SetCurves(XEnd, std::move(Curves));
}

void TComparePage::EnableActions() {
  RunButton_->setEnabled(!Running_);
  StopButton_->setEnabled(Running_);
  // Export needs a finished comparison and no run under way.
  ExportButton_->setEnabled(!Running_ && !Sides_.empty());
}

// The files of the command line's interleaved run: the JSON of both sides with the comparison, a
// CSV of each side's blocks and the comparison's summary.
void TComparePage::Export() {
  // Refused with a beep during a run, before any comparison, or while the source is busy.
  if (Running_ || Sides_.empty() || (Source_.Busy && Source_.Busy())) {
    if (Source_.Beep) Source_.Beep();
    return;
  }
  const QString Suggested =
      DefaultExportFolder() + "/" +
      DefaultExportName(QText(Sides_[0].PooledSummary.Name + " vs " + Sides_[1].PooledSummary.Name),
                        QDateTime::currentDateTime());
  const TSweepExport Sweep = SweepOf(Sides_);
  // Lists every file that the export would write under a base name: the JSON, one CSV path per
  // entry of SweepCsvPaths and the Markdown.
  const auto Files = [&Sweep](const QString& Base) {
    const TExportPaths Paths = ExportPathsOf(QFile::encodeName(Base).toStdString());
    QStringList List{Base + ".json"};
    for (const std::string& Csv : SweepCsvPaths(Paths.Csv, Sweep)) List << QFile::decodeName(Csv.c_str());
    List << Base + ".md";
    return List;
  };
  const std::optional<QString> Base =
      AskSaveBase(Source_, this, tr("Export Comparison"), Suggested, tr("JSON, CSV and Markdown (*.json *.csv *.md)"),
                  {"json", "csv", "md"}, Files);
  // A cancelled dialog gives no base; Sides_ is checked again because the dialog returns to the
  // event loop before this line runs.
  if (!Base || Sides_.empty()) return;
  try {
    const std::string B = QFile::encodeName(*Base).toStdString();
    const TComparisonTexts Texts = ComparisonTexts(Comparison_, Engine.DecimalSeparator);
    const std::vector<std::string> Written =
        WriteSweepExport(ExportPathsOf(B), B + ".md", Sweep, SweepJsonWith(Sweep, Texts.Json), Texts.Markdown);
    QStringList Names;
    for (const std::string& W : Written) Names << QFile::decodeName(W.c_str());
    Progress_->setText(tr("Exported to %1").arg(Names.join(", ")));
  } catch (const std::exception& E) {
    // A failed write is reported in an error box, when the source has one, and the progress line
    // keeps its text.
    if (Source_.ErrorBox) Source_.ErrorBox(this, QString::fromLocal8Bit(E.what()));
  }
}
