#pragma once
// The Run Details window: percentiles, failures, a baseline and an export of the benchmark on show
// in the chart. It lives beside the main window and changes nothing of it: it only reads the records
// when no run is active, and keeps copies of what it shows.
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/Baseline.h"
#include "engine/RunSummary.h"
#include "platform/SystemInfo.h"

// Duration against percentile on the latency-spectrum axis: x = log10(1 / (1 - p)).
class TPercentilePlot : public QWidget {
  Q_OBJECT
 public:
  struct TCurve {
    QString Label;
    QColor Color;
    std::vector<double> Y;  // µs at evenly spaced axis positions from 0 to XEnd
  };
  explicit TPercentilePlot(QWidget* Parent);
  void SetCurves(double XEnd, std::vector<TCurve> Curves);
  const std::vector<TCurve>& Curves() const { return Curves_; }
  double XEnd() const { return XEnd_; }
  // The axis label of decade K: 0 %, 90 %, 99 %, 99.9 %, ...
  static QString DecadeLabel(int K);

 protected:
  void paintEvent(QPaintEvent* Event) override;

 private:
  double XEnd_ = 1.0;
  std::vector<TCurve> Curves_;
};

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
  const TRunSummary& Summary() const { return Summary_; }
  const platform::TClockInfo& Clock() const { return Clock_; }

  static const QStringList RowNames;

 protected:
  void showEvent(QShowEvent* Event) override;

 private:
  void FillTable();
  void FillStatuses();
  void FillAllBenchmarks();
  void FillPlot();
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

class TForm1;

// Ties the details to the main window: the chart pane's double-click and context menu, the result
// pane's context menu, the tab on show, the end of a run and the window's close. Owns the one details
// window and the baseline.
class TRunDetailsLink : public QObject {
  Q_OBJECT
 public:
  explicit TRunDetailsLink(TForm1& Form);
  TRunDetails* Open();  // opens or raises the window
  TRunDetails* Window() const { return Window_; }
  void RecordsChanged() noexcept;  // a record may have changed; refreshes the open window
  void TabChanged();
  void FormClosing();  // closes the window with the main window
  void SaveChart();
  QMenu* ChartMenu(QWidget* Parent);   // the chart pane's context menu
  QMenu* ResultMenu(QWidget* Parent);  // the result pane's own items plus "Run Details..."
  // The chart pane as shown, pixel for pixel.
  QImage ChartImage() const;
  TDetailsSource Source;
  std::optional<TBaseline> Baseline;

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  TForm1& Form_;
  QPointer<TRunDetails> Window_;
};

// Default names of exported files: Velmora_<benchmark>_<yyyyMMdd-HHmmss>, the benchmark's name kept
// to letters, digits, '-' and '_' so that it can never change the folder.
QString DefaultExportName(const QString& Benchmark, const QDateTime& When);
// The desktop folder of the logs, or the home folder where there is none.
QString DefaultExportFolder();
