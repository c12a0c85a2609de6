#pragma once
// Ties the Run Details window to the main window: the chart pane's double-click and context menu,
// the result pane's context menu, the tab on show, the runs and the window's close. Owns the one
// details window and the baseline.
#include <QImage>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>
#include <vector>

#include "ConditionsWindow.h"
#include "RunDetails.h"

class TForm1;

class TRunDetailsLink : public QObject {
  Q_OBJECT
 public:
  explicit TRunDetailsLink(TForm1& Form);
  TRunDetails* Open();  // opens or raises the window
  TRunDetails* Window() const { return Window_; }
  TConditionsWindow* OpenConditions();  // opens or raises the Run Conditions window
  // A run handler has started: the open window says so at once, keeps what it shows and refuses
  // what would read the records, until the handler ends.
  void RunStarted() noexcept;
  void RecordsChanged() noexcept;  // a record may have changed; refreshes the open window
  // Source.SetAside: the records and notes of Indices moved aside, and what moves them back.
  std::function<void()> SetAside(const std::vector<int>& Indices);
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
  void ConnectPanes();

  TForm1& Form_;
  QPointer<TRunDetails> Window_;
  QPointer<TConditionsWindow> ConditionsWindow_;
};
