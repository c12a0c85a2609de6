#pragma once
// The Run Details window: percentiles, failures, a baseline and an export of the benchmark on show
// in the chart. It lives beside the main window and changes nothing of it: it only reads the records
// when no run is active, and keeps copies of what it shows.
#include <QColor>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QWidget>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "PercentilePlot.h"
#include "engine/Baseline.h"
#include "engine/RunSummary.h"
#include "platform/SystemInfo.h"

// What the details need of the main window.
struct TDetailsSource {
  std::function<int()> IndexOnShow;            // the benchmark on show in the chart, -1 for none
  std::function<QString(int)> BenchmarkName;   // the list's name of a benchmark
  std::function<TStatusKind(int)> StatusKind;  // where a benchmark's statuses come from
  std::function<void(const QString&)> ErrorBox;
  std::function<void()> Beep;
  // A run or a chart render is under way: a modal save dialog opened now would hold it up.
  std::function<bool()> Busy;
  // Asks where to save, starting from a suggested path; empty when cancelled. Tests replace it.
  std::function<QString(QWidget* Parent, const QString& Title, const QString& Suggested, const QString& Filter)>
      AskSavePath;
};

class TRunDetails : public QWidget {
  Q_OBJECT
 public:
  // Baseline is kept by the owner so that it outlives the window.
  TRunDetails(TDetailsSource& Source, std::optional<TBaseline>& Baseline, QWidget* Parent);

  // Reads the records again, unless a run is active: then the window says so and keeps what it shows.
  void Refresh();
  void UseAsBaseline();
  void Export();
  void CopyTable();
  // The summary table as tab-separated text, one line per row with a header line.
  QString TableText() const;
  int Index() const { return Index_; }

  static const QStringList RowNames;
  // The plot's colours of the benchmark on show and of the baseline.
  static const QColor CurrentColor;
  static const QColor BaselineColor;

 protected:
  void showEvent(QShowEvent* Event) override;

 private:
  QWidget* BuildSummaryPage();
  QWidget* BuildFigures(QWidget* Parent);
  QTableWidget* BuildAllBenchmarksTable();
  // Summarises the record on show and every record with passes.
  void ReadRecords(const QString& Name);
  void ShowMessage(const QString& Name);
  void FillTable();
  void FillColumn(int Column, const TSummary& Summary, int64_t Failed, int64_t TicksPerSecond);
  void FillChangeColumn(int Column, const TRunSummary& Now, const TRunSummary& Then);
  void FitTable();
  void FillStatuses();
  void FillAllBenchmarks();
  void FillPlot();
  // The baseline when one with passes is kept, else null.
  const TBaseline* ShownBaseline() const;
  // The percentile axis's end for a benchmark of Passes passes and the baseline.
  double PlotEnd(int64_t Passes) const;
  QString Time(double Us, int64_t TicksPerSecond) const;

  TDetailsSource& Source_;
  std::optional<TBaseline>& Baseline_;
  platform::TClockInfo Clock_;
  platform::TSystemInfo System_;
  int Index_ = -1;
  TRunSummary Summary_;
  std::vector<TPercentilePlot::TCurve> CurrentCurve_;
  std::vector<std::pair<QString, TRunSummary>> All_;
  bool Stale_ = false;

  QTabWidget* Pages_;
  QLabel* Message_;
  QTableWidget* Table_;
  QLabel* StatusCaption_;
  QListWidget* StatusList_;
  TPercentilePlot* Plot_;
  QPushButton* BaselineButton_;
  QPushButton* ExportButton_;
  QPushButton* CopyButton_;
  QTableWidget* AllTable_;
};
