#pragma once
// Run Details' "Compare Interleaved" page: the benchmark on show (side A) against another benchmark of
// the list or against itself on a second file of its device library (side B, the baseline), run in
// alternating blocks as the window runs its runs, with the block pair under way and a Stop; then
// each percentile's values, change, ratio with its interval, p and verdict, both sides' curves, and
// an export of the same files as the command line's interleaved run.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QWidget>
#include <string>
#include <vector>

#include "DetailsSource.h"
#include "PercentilePlot.h"
#include "engine/stats/BenchmarkResult.h"
#include "engine/stats/ComparisonRecord.h"

class TComparePage : public QWidget {
  Q_OBJECT
 public:
  TComparePage(TDetailsSource& Source, QWidget* Parent);

  // Fills the list of benchmarks and says which one is side A (the one on show).
  void Refresh();
  // Runs the comparison; refused with a beep while a run or a render is under way.
  void Run();
  // Asks the run under way to stop at its next pass.
  void Stop();
  void Export();

 private:
  void BuildChoice();
  void BuildRunControls();
  void BuildResult();
  void BrowseLibrary();
  // What the last run left is gone: nothing is shown that this run does not measure.
  void Clear();
  void ShowProgress(int Side, int Pair, int Pairs, const std::string& Name);
  void ShowComparison();
  void FillTable();
  void SetTableHeaders();  // each column named, the sides by their benchmarks once compared
  void FillPlot();
  void EnableActions();

  TDetailsSource& Source_;
  int IndexA_ = -1;
  bool Running_ = false;
  bool* StopAsked_ = nullptr;            // the run's own flag while one runs: it outlives the page
  std::vector<TBenchmarkResult> Sides_;  // A and B of the last comparison that ran to its end; else none
  TComparisonRecord Comparison_;

  QLabel* SideA_;
  QRadioButton* AgainstBenchmark_;
  QComboBox* Benchmarks_;
  QRadioButton* AgainstLibrary_;
  QLineEdit* LibraryPath_;
  QPushButton* BrowseButton_;
  QLineEdit* Passes_;
  QSpinBox* BlockPasses_;
  QPushButton* RunButton_;
  QPushButton* StopButton_;
  QPushButton* ExportButton_;
  QLabel* Progress_;
  QProgressBar* ProgressBar_;
  QLabel* Message_;
  QTableWidget* Table_;
  TPercentilePlot* Plot_;
};
