#pragma once
// The Run Details window: percentiles with their intervals, failures, the run's conditions, a
// baseline taken here or loaded from an export, exports of the benchmark on show in the chart and of
// every benchmark, and a page that compares it with another side in interleaved blocks. It lives
// beside the main window and changes nothing of it: it only reads the records when no run is
// active, and keeps copies of what it shows.
#include <QBoxLayout>
#include <QColor>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableWidget>
#include <QWidget>
#include <optional>
#include <vector>

#include "BenchmarkRows.h"
#include "ComparePage.h"
#include "CurveSamples.h"
#include "DetailsCells.h"
#include "DetailsSource.h"
#include "PercentilePlot.h"
#include "engine/stats/Baseline.h"
#include "engine/stats/RunSummary.h"
#include "platform/SystemInfo.h"

class TRunDetails : public QWidget {
  Q_OBJECT
 public:
  // Baseline is kept by the owner so that it outlives the window.
  TRunDetails(TDetailsSource& Source, std::optional<TBaseline>& Baseline, QWidget* Parent);

  // Reads the records again, unless a run is active: then the window says so, keeps what it shows
  // and refuses what would read the records or hold the run up.
  void Refresh();
  void UseAsBaseline();
  void LoadBaseline();
  void Export();
  void ExportAll();
  void CopyTable();
  void CopyAllBenchmarks();
  // The summary table as tab-separated text, one line per row with a header line.
  QString TableText() const;
  // The All Benchmarks table the same way.
  QString AllBenchmarksText() const;
  int Index() const { return Index_; }

  static const QStringList RowNames;
  // The plot's colours of the benchmark on show and of the baseline.
  static const QColor CurrentColor;
  static const QColor BaselineColor;

 protected:
  void showEvent(QShowEvent* Event) override;
  // A comparison under way stops: its page goes with the window.
  void closeEvent(QCloseEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  QWidget* BuildSummaryPage();
  // The steps of the summary page: the table of figures, the run's conditions beside the statuses
  // seen, the buttons, and the scroll area that holds the page.
  void BuildSummaryTable(QWidget* Page);
  QWidget* BuildConditionsAndStatuses(QWidget* Page);
  QHBoxLayout* BuildSummaryButtons();
  QScrollArea* ScrolledSummary(QWidget* Page);
  QWidget* BuildAllBenchmarksPage();
  QScrollArea* BuildComparePage();
  QPushButton* AddButton(QLayout* Row, const QString& Caption, const char* Name, void (TRunDetails::*Action)());
  // A size that fits the screen the window opens on.
  void FitToScreen();
  // Everything on the page but the table as wide as the page's view at most: the texts wrap there
  // and the conditions stand above the statuses where they do not fit beside them.
  void FitTextsToView();
  // How wide a line of the Baseline column's caption may be: its column beside the row names fits
  // the page's view at the window's least size on this screen.
  int CaptionRoom() const;
  // The screen's area for windows, and the room in it for this one's frame.
  QRect ScreenArea() const;
  QSize ScreenRoom() const;
  // Summarises the record on show and every record with passes.
  void ReadRecords(const QString& Name);
  void ShowMessage(const QString& Name);
  void EnableActions(bool RunActive);
  void FillTable();
  void FillColumn(int Column, const TSummary& Summary, int64_t Failed, int64_t TicksPerSecond);
  void FillIntervalColumn(int Column);
  void FillBaselineColumn(int Column, const TBaseline& B);
  void FillChangeColumn(int Column, const TBaseline& B);
  void FitTable();
  void FillStatuses();
  void FillPlot();
  void FillAllBenchmarks();
  // The record of the benchmark on show, or null when none is; read only while no run is active.
  const TbufType* RecordOnShow() const;
  // The baseline when one with passes is kept, else null.
  const TBaseline* ShownBaseline() const;
  // How the run on show and the baseline were measured differently, by velmora-run's check.
  std::vector<TSetupDifference> ShownDifferences(const QString& Name) const;
  std::vector<TSetupDifference> Differences_;
  QString Disturbance_;  // the run on show's readings of the rest of the machine
  // What the baseline's percentile I is compared by: its value, or the median and range of repeats.
  TBaselineFigure BaselineFigure(const TBaseline& B, std::size_t I) const;
  QString Time(double Us, int64_t TicksPerSecond) const;
  // Refuses (with a beep) while a run or a render is under way.
  bool RefuseWhenBusy();

  TDetailsSource& Source_;
  std::optional<TBaseline>& Baseline_;
  platform::TClockInfo Clock_;
  platform::TSystemInfo System_;
  int Index_ = -1;
  TRunSummary Summary_;
  TSampledCurve CurrentCurve_;
  QStringList Conditions_;
  std::vector<TBenchmarkRow> Rows_;
  bool Stale_ = false;

  QTabWidget* Pages_;
  QScrollArea* Scroll_ = nullptr;
  QLabel* Message_;
  QLabel* TimesNote_;
  QTableWidget* Table_;
  QWidget* Below_;  // the conditions and the statuses
  QBoxLayout* BelowLayout_;
  QGroupBox* ConditionsBox_;
  QLabel* ConditionsLabel_;
  QWidget* Statuses_;
  QLabel* StatusCaption_;
  QListWidget* StatusList_;
  TPercentilePlot* Plot_;
  QPushButton* BaselineButton_;
  QPushButton* LoadBaselineButton_;
  QPushButton* ExportButton_;
  QPushButton* CopyButton_;
  QLabel* AllMessage_;
  QTableWidget* AllTable_;
  QPushButton* CopyAllButton_;
  QPushButton* ExportAllButton_;
  TComparePage* Compare_ = nullptr;
};
