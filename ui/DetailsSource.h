#pragma once
// What the Run Details window needs of the main window, and the dialogs it opens: each a hook, so
// that tests answer them instead of a person.
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <vector>

#include "engine/Engine.h"
#include "engine/Host.h"
#include "engine/RunConditions.h"
#include "engine/StatusMeanings.h"

struct TDetailsSource {
  // A run handler is between its start and its end: the run owns the records until then.
  std::function<bool()> RunActive;
  // The records, one per benchmark in list order; read only while no run is active.
  std::function<const std::vector<TbufType>&()> Records;
  // What the last "Run All Benchmarks" did with each benchmark, by list index; empty before one.
  std::function<const std::vector<TSweepStep>&()> LastSweep;
  std::function<int()> IndexOnShow;            // the benchmark on show in the chart, -1 for none
  std::function<QString(int)> BenchmarkName;   // the list's name of a benchmark
  std::function<int()> BenchmarkCount;         // how many the list holds
  std::function<TStatusKind(int)> StatusKind;  // where a benchmark's statuses come from
  // Lines the window adds to a benchmark's conditions (what it noted of its last run).
  std::function<QStringList(int)> WindowConditionLines;
  // The conditions a benchmark's last run asked for beyond the design's options, for its export.
  std::function<TRunConditions(int)> ConditionsOf;
  std::function<void()> OpenConditions;  // opens the Run Conditions window
  // The window's run host, for runs made from here (the blocks of a comparison).
  std::function<TRunHost&()> RunHost;
  // Keeps the last run of each benchmark of Indices (its record and what the window noted of it)
  // aside, and gives what puts them back: runs made from here leave the main window's as they were.
  std::function<std::function<void()>(const std::vector<int>& Indices)> SetAside;
  // The error box over the window the error belongs to, so that it stays in front after the box.
  std::function<void(QWidget* Over, const QString&)> ErrorBox;
  std::function<void()> Beep;
  // A run or a chart render is under way: a modal save dialog opened now would hold it up.
  std::function<bool()> Busy;
  // Asks where to save, starting from a suggested path; empty when cancelled. The dialog does not
  // ask about replacing files itself: a save may write several, and ConfirmReplace names them all.
  std::function<QString(QWidget* Parent, const QString& Title, const QString& Suggested, const QString& Filter)>
      AskSavePath;
  // Asks which file to open, starting in Folder; empty when cancelled.
  std::function<QString(QWidget* Parent, const QString& Title, const QString& Folder, const QString& Filter)>
      AskOpenPath;
  // Asks once whether the files named, which exist, may be replaced.
  std::function<bool(QWidget* Parent, const QStringList& Files)> ConfirmReplace;
};
