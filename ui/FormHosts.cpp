/*
 * Implements the window's run host and graph host as thin forwards to TForm1's controls and to the
 * shared Engine and Graph state. The run host also builds each run request from the check boxes
 * and the window's conditions, and tells the details link when run handlers start and end. Between
 * PassesStarting and PassesEnded it records the progress strip's counts in the window's pass
 * notes. The graph host maps the selected tab to its record and hands the chart the pane's image
 * and repaint calls.
 */
#include "FormHosts.h"

#include <QLocale>
#include <QRegularExpression>
#include <QTime>

#include "MainUnit.h"
#include "RunDetailsLink.h"
#include "devices/Devices.h"
#include "engine/Engine.h"
#include "graphs/Graphs.h"

void TFormRunHost::ShowStage(const std::string& Text, TColor Color, float Fraction) {
  Form_.ShowStage(Text, Color, Fraction);
}
void TFormRunHost::ShowProgress(double Fraction) { Form_.ShowProgress(Fraction); }
int TFormRunHost::ProgressWidth() const { return Form_.ProgressWidth(); }
void TFormRunHost::AppendStatus(const std::string& Line) { Form_.AppendStatus(Line); }
void TFormRunHost::AppendResult(const std::string& Line) { Form_.AppendResult(Line); }
void TFormRunHost::ProcessMessages() { Form_.ProcessMessages(); }
const TStopFlag& TFormRunHost::StopFlag() const { return Engine.StopRequested; }

std::string TFormRunHost::LongTimeText() {
  // The locale's long time format without its time-zone name, as a clock shows it.
  QString Format = QLocale::system().timeFormat(QLocale::LongFormat);
  // Removes runs of the zone letter together with the whitespace before them, so a format like
  // "HH:mm:ss t" becomes "HH:mm:ss".
  Format.remove(QRegularExpression(QStringLiteral("\\s*t+")));
  return QLocale::system().toString(QTime::currentTime(), Format.trimmed()).toStdString();
}

void TFormRunHost::Beep() { Form_.Beep(); }
int TFormRunHost::ItemCount() const { return Form_.cbBenchmarkList->count(); }
std::string TFormRunHost::ItemName(int Index) const { return Form_.cbBenchmarkList->itemText(Index).toStdString(); }

TProbeProc TFormRunHost::ItemProbe(int Index) const {
  // The item data holds the probe's address as a quintptr, stored by AppendBenchmark; an item
  // without data gives a null probe.
  return reinterpret_cast<TProbeProc>(Form_.cbBenchmarkList->itemData(Index).value<quintptr>());
}

int TFormRunHost::SelectedListIndex() const { return Form_.cbBenchmarkList->currentIndex(); }
int TFormRunHost::SelectedTabIndex() const { return Form_.SelectedTabIndex(); }

void TFormRunHost::SelectTab(int Index) {
  // With the flag set, the tab bar's currentChanged handler skips TabControl1Change, so a tab
  // selected in code does not act as a user's change of page.
  Form_.InCodeTabChange_ = true;
  Form_.TabControl1->Tabs()->setCurrentIndex(Index);
  Form_.InCodeTabChange_ = false;
}

std::string TFormRunHost::PassCountText() const { return Form_.CtEdit->text().toStdString(); }

TRunRequest TFormRunHost::Request(int Index) {
  TRunRequest Request;
  Request.Name = ItemName(Index);
  Request.Probe = ItemProbe(Index);
  Request.Options.RandomDelays = Form_.RandomDelaysCheck->isChecked();
  Request.Options.ProcessMessages = Form_.MessageCheck->isChecked();
  Request.Options.HighPriority = Form_.HighPriority->isChecked();
  // The warm-up is copied into the request, but the conditions are passed by pointer to the
  // window's own object.
  Request.Warmup = Form_.Conditions.Warmup;
  Request.Conditions = &Form_.Conditions;
  Request.Device = this;
  Request.PerSecond = Engine.PerfFrequency;
  Request.DecimalSeparator = Engine.DecimalSeparator;
  return Request;
}

void TFormRunHost::SetRunButtonsEnabled(bool Enabled) {
  Form_.BenchButton->setEnabled(Enabled);
  Form_.BenchAllButton->setEnabled(Enabled);
}

// DetailsLink is created only after FormCreate has run, so it may still be null here.
void TFormRunHost::RunHandlerStarted() {
  if (Form_.DetailsLink != nullptr) Form_.DetailsLink->RunStarted();
}

void TFormRunHost::RunHandlerEnded() noexcept {
  if (Form_.DetailsLink != nullptr) Form_.DetailsLink->RecordsChanged();
}

void TFormRunHost::SetHighContrastVisible(bool Visible) { Form_.cbHighContrast->setVisible(Visible); }
void TFormRunHost::FocusWindow() { Form_.FocusWindow(); }
void TFormRunHost::PaintBackground(TbufType& Rec) { ClearChartForRun(Form_.GraphHost_, Rec); }

void TFormRunHost::ChartStale() {
  // Marks the chart stale and queues a repaint rather than painting at once.
  Graph.GraphStale = true;
  Form_.drawPane->update();
}

bool TFormRunHost::RenderActive() const { return Graph.Rendering; }
bool TFormRunHost::DeviceAvailable(const std::string& Name) { return ::DeviceAvailable(Name); }
// Item 0 is "Binary"; with no item checked (-1) the ASCII mode is used.
bool TFormRunHost::XmitBinary() const { return Form_.rgXmitMode->ItemIndex() == 0; }

void TFormRunHost::PassesStarting(const TbufType& Rec, const TRunConditions& Granted) {
  // Rec must be an element of Engine.BenchRecords, since its index comes from its distance to the
  // vector's start.
  PassesIndex_ = static_cast<int>(&Rec - Engine.BenchRecords.data());
  TPassNotes& Notes = Form_.PassNotes[PassesIndex_];
  // operator[] creates the notes if they are missing; they are reset so that no counts from an
  // earlier run survive.
  Notes = {};
  Notes.Conditions = Granted;
  // The strip's counts start from zero, so the counts read in PassesEnded cover these passes
  // alone.
  Form_.pbProgressBar->StartCounting();
}

void TFormRunHost::PassesEnded() noexcept {
  // find is used rather than operator[], so no entry is created in this noexcept path; if there
  // are no notes for the index, nothing is recorded.
  const auto Notes = Form_.PassNotes.find(PassesIndex_);
  if (Notes == Form_.PassNotes.end()) return;
  // Marks the strip figures that follow as measured for this run.
  Notes->second.StripCounted = true;
  Notes->second.StripFills = Form_.pbProgressBar->Fills();
  Notes->second.StripPaints = Form_.pbProgressBar->Paints();
  Notes->second.StripNanoseconds = Form_.pbProgressBar->Nanoseconds();
}

void TFormGraphHost::ShowStage(const std::string& Text, TColor Color, float Fraction) {
  Form_.ShowStage(Text, Color, Fraction);
}
void TFormGraphHost::ShowProgress(double Fraction) { Form_.ShowProgress(Fraction); }
int TFormGraphHost::ProgressWidth() const { return Form_.ProgressWidth(); }
void TFormGraphHost::AppendStatus(const std::string& Line) { Form_.AppendStatus(Line); }
void TFormGraphHost::AppendResult(const std::string& Line) { Form_.AppendResult(Line); }
QSize TFormGraphHost::PaneClientSize() const { return Form_.drawPane->size(); }
QSize TFormGraphHost::WindowSize() const { return Form_.frameGeometry().size(); }
bool TFormGraphHost::ShowStdRegionChecked() const { return Form_.cbShowStdRegion->isChecked(); }
bool TFormGraphHost::HighContrastChecked() const { return Form_.cbHighContrast->isChecked(); }

TbufType* TFormGraphHost::RecordOnShow() {
  // Tabs and records are added in pairs by AppendBenchmark, so a tab index is also a record index;
  // -1 or an index out of range gives no record.
  const int Index = Form_.SelectedTabIndex();
  if (Index < 0 || static_cast<std::size_t>(Index) >= Engine.BenchRecords.size()) return nullptr;
  return &Engine.BenchRecords[static_cast<std::size_t>(Index)];
}

QImage& TFormGraphHost::PaneImage() { return Form_.drawPane->Image(); }
// Paints the pane at once, whereas InvalidatePane only queues a paint.
void TFormGraphHost::RepaintPane() { Form_.drawPane->ShowImageNow(); }
void TFormGraphHost::InvalidatePane() { Form_.drawPane->update(); }
void TFormGraphHost::ShowError(const std::string& Text) { Form_.ErrorBox(QString::fromUtf8(Text.c_str())); }
void TFormGraphHost::RenderEnded() { Form_.RenderEnded(); }
