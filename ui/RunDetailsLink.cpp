/*
 * Connects the main form to the Run Details window. The constructor fills the shared Source with
 * callbacks that read the form's tabs, pass notes and run host and the engine's records, and that
 * ask for paths or a confirmation, so the window reaches the program only through them.
 * ConnectPanes hooks the chart pane and the result memo for context menus and a double-click, and
 * the tab bar for tab changes. The details and conditions windows are built on first open and
 * reused after that, while run starts, record changes and tab changes only refresh a details
 * window that already exists. SetAside takes records out of the engine and returns a callback that
 * puts them back.
 */
#include "RunDetailsLink.h"

#include <QBuffer>
#include <QDateTime>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <exception>
#include <memory>
#include <optional>
#include <string_view>

#include "ExportDefaults.h"
#include "MainUnit.h"
#include "SaveTarget.h"
#include "devices/Probes.h"
#include "engine/Engine.h"
#include "engine/files/FileSet.h"

TRunDetailsLink::TRunDetailsLink(TForm1& Form) : QObject(&Form), Form_(Form) {
  setObjectName("RunDetailsLink");
  // An empty tab bar gives -1, so the window shows no benchmark instead of whatever the selection
  // reports with no tabs.
  Source.IndexOnShow = [this] { return Form_.TabControl1->Tabs()->count() > 0 ? Form_.SelectedTabIndex() : -1; };
  Source.BenchmarkName = [this](int Index) {
    // An index out of range, such as the -1 above, gives an empty name rather than a call to
    // ItemName.
    return Index >= 0 && Index < Form_.RunHost().ItemCount() ? QString::fromStdString(Form_.RunHost().ItemName(Index))
                                                             : QString();
  };
  Source.BenchmarkCount = [this] { return Form_.RunHost().ItemCount(); };
  Source.RunHost = [this]() -> TRunHost& { return Form_.RunHost(); };
  Source.SetAside = [this](const std::vector<int>& Indices) { return SetAside(Indices); };
  // Indices outside Registrations count as DeviceCall.
  Source.StatusKind = [](int Index) {
    return Index >= 0 && Index < static_cast<int>(Registrations.size())
               ? Registrations[static_cast<std::size_t>(Index)].Kind
               : TStatusKind::DeviceCall;
  };
  // A benchmark with no pass notes gives no lines here and default conditions below.
  Source.WindowConditionLines = [this](int Index) {
    const auto Notes = Form_.PassNotes.find(Index);
    return Notes == Form_.PassNotes.end() ? QStringList() : PassNoteLines(Notes->second);
  };
  Source.ConditionsOf = [this](int Index) {
    const auto Notes = Form_.PassNotes.find(Index);
    return Notes == Form_.PassNotes.end() ? TRunConditions() : Notes->second.Conditions;
  };
  Source.OpenConditions = [this] { OpenConditions(); };
  Source.ErrorBox = [this](QWidget* Over, const QString& Text) { Form_.ErrorBoxOver(Over, Text); };
  Source.Beep = [this] { Form_.Beep(); };
  Source.RunActive = [] { return Engine.RunActive; };
  Source.Records = []() -> const std::vector<TbufType>& { return Engine.BenchRecords; };
  Source.LastSweep = []() -> const std::vector<TSweepStep>& { return Engine.LastSweep; };
  // Wider than RunActive: a chart render also counts as busy.
  Source.Busy = [this] { return Source.RunActive() || Form_.RunHost().RenderActive(); };
  Source.AskSavePath = [](QWidget* Parent, const QString& Title, const QString& Suggested, const QString& Filter) {
    // The dialog itself asks nothing about an existing file; ConfirmReplace is the callback that
    // lists such files.
    return QFileDialog::getSaveFileName(Parent, Title, Suggested, Filter, nullptr, QFileDialog::DontConfirmOverwrite);
  };
  Source.AskOpenPath = [](QWidget* Parent, const QString& Title, const QString& Folder, const QString& Filter) {
    return QFileDialog::getOpenFileName(Parent, Title, Folder, Filter);
  };
  Source.ConfirmReplace = [](QWidget* Parent, const QStringList& Files) {
    // The text is singular for one file and plural for more, and No is the default button, so
    // pressing Enter replaces nothing.
    const QString Text = (Files.size() == 1 ? tr("This file exists already and would be replaced:")
                                            : tr("These files exist already and would be replaced:")) +
                         "\n\n" + Files.join('\n') + "\n\n" + tr("Replace?");
    return QMessageBox::question(Parent, tr("Replace Files"), Text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
  };
  ConnectPanes();
}

void TRunDetailsLink::ConnectPanes() {
  QWidget* Pane = Form_.drawPane;
  // Lets eventFilter below catch a double-click on the chart.
  Pane->installEventFilter(this);
  Pane->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(Pane, &QWidget::customContextMenuRequested, this, [this, Pane](const QPoint& At) {
    QMenu* Menu = ChartMenu(Pane);
    // Each request builds a new menu, and the menu is freed when it closes.
    Menu->setAttribute(Qt::WA_DeleteOnClose);
    Menu->popup(Pane->mapToGlobal(At));
  });
  QPlainTextEdit* Memo = Form_.ResultMemo;
  Memo->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(Memo, &QWidget::customContextMenuRequested, this, [this, Memo](const QPoint& At) {
    QMenu* Menu = ResultMenu(Memo);
    Menu->setAttribute(Qt::WA_DeleteOnClose);
    // The memo's position is in viewport coordinates, so it is mapped through the viewport.
    Menu->popup(Memo->viewport()->mapToGlobal(At));
  });
  connect(Form_.TabControl1->Tabs(), &QTabBar::currentChanged, this, [this] { TabChanged(); });
}

TRunDetails* TRunDetailsLink::Open() {
  if (Window_ == nullptr) {
    Window_ = new TRunDetails(Source, Baseline, &Form_);
  } else {
    // An open window reads the records again before it is brought to the front.
    Window_->Refresh();
  }
  Window_->show();
  Window_->raise();
  Window_->activateWindow();
  return Window_;
}

std::function<void()> TRunDetailsLink::SetAside(const std::vector<int>& Indices) {
  struct TKept {
    int Index;
    TbufType Record;
    std::optional<TPassNotes> Notes;
  };
  auto Kept = std::make_shared<std::vector<TKept>>();
  const int Tab = Form_.SelectedTabIndex();
  for (const int Index : Indices) {
    // A repeated index is skipped, so a record already moved out is not moved a second time and
    // later restored as an empty one.
    if (std::any_of(Kept->begin(), Kept->end(), [Index](const TKept& K) { return K.Index == Index; })) continue;
    TKept K{Index, std::move(Engine.BenchRecords.at(static_cast<std::size_t>(Index))), std::nullopt};
    // The slot is reset to an empty record, so the engine never holds a moved-from one.
    Engine.BenchRecords[static_cast<std::size_t>(Index)] = TbufType{};
    const auto Notes = Form_.PassNotes.find(Index);
    if (Notes != Form_.PassNotes.end()) K.Notes = Notes->second;
    Kept->push_back(std::move(K));
  }
  // Kept is shared, so copies of the callback all see the same list, and clearing it after
  // restoring makes a second call do nothing.
  return [this, Kept, Tab] {
    for (TKept& K : *Kept) {
      // The notes go back as they were: an index that had no notes loses any notes added since.
      Engine.BenchRecords.at(static_cast<std::size_t>(K.Index)) = std::move(K.Record);
      if (K.Notes)
        Form_.PassNotes[K.Index] = *K.Notes;
      else
        Form_.PassNotes.erase(K.Index);
    }
    Kept->clear();
    // The blocks chose their own tabs and painted over the chart: it shows again what it showed.
    if (Tab >= 0) Form_.RunHost().SelectTab(Tab);
    Form_.RunHost().ChartStale();
  };
}

void TRunDetailsLink::RunStarted() noexcept {
  TRunDetails* W = Window_.data();
  if (W == nullptr) return;
  try {
    // The window shows a note and disables its buttons, and may still throw for lack of memory.
    W->Refresh();  // with the run flag set: a note and disabled buttons, nothing read
  } catch (const std::exception&) {
    W->close();
  }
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
  // Refreshes only when the selected tab differs from the benchmark on show.
  if (W != nullptr && (W->Index() != Source.IndexOnShow())) W->Refresh();
}

void TRunDetailsLink::FormClosing() {
  if (Window_ != nullptr) Window_->close();
  if (ConditionsWindow_ != nullptr) ConditionsWindow_->close();
}

QImage TRunDetailsLink::ChartImage() const {
  const TChartPane* Pane = Form_.drawPane;
  // The pane's background is filled first, so any part of the pane that the chart image does not
  // cover shows that colour rather than undefined pixels.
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
  const std::optional<QString> Base = AskSaveBase(Source, &Form_, tr("Save Chart"), Suggested, tr("PNG images (*.png)"),
                                                  {"png"}, [](const QString& B) { return QStringList{B + ".png"}; });
  if (!Base) return;
  const QString Path = *Base + ".png";
  // Encoded whole first, then written with every write and the flush checked: a full disk is an
  // error, and leaves no file.
  QByteArray Png;
  QBuffer Buffer(&Png);
  // The encoding fails if either the buffer cannot open or the PNG encoder fails, and then nothing
  // is written.
  if (!Buffer.open(QIODevice::WriteOnly) || !Image.save(&Buffer, "PNG")) {
    Source.ErrorBox(&Form_, tr("Cannot write file \"%1\". The chart could not be encoded as PNG.").arg(Path));
    return;
  }
  try {
    // A single file is written through its sink as one block of the encoded bytes, and any
    // exception is shown in the error box.
    WriteFilesTogether({{QFile::encodeName(Path).toStdString(), [&Png](const auto& Sink) {
                           Sink(std::string_view(Png.constData(), static_cast<std::size_t>(Png.size())));
                         }}});
  } catch (const std::exception& E) {
    Source.ErrorBox(&Form_, QString::fromLocal8Bit(E.what()));
  }
}

TConditionsWindow* TRunDetailsLink::OpenConditions() {
  // Built once with the form's conditions and parented to the form; each later call refreshes what
  // it shows.
  if (ConditionsWindow_ == nullptr) ConditionsWindow_ = new TConditionsWindow(Form_.Conditions, &Form_);
  ConditionsWindow_->ShowConditions();
  ConditionsWindow_->show();
  ConditionsWindow_->raise();
  ConditionsWindow_->activateWindow();
  return ConditionsWindow_;
}

QMenu* TRunDetailsLink::ChartMenu(QWidget* Parent) {
  auto* Menu = new QMenu(Parent);
  Menu->addAction(tr("Run &Details..."), this, [this] { Open(); });
  Menu->addAction(tr("&Save Chart..."), this, [this] { SaveChart(); });
  Menu->addAction(tr("Run &Conditions..."), this, [this] { OpenConditions(); });
  return Menu;
}

QMenu* TRunDetailsLink::ResultMenu(QWidget* Parent) {
  QMenu* Menu = Form_.ResultMemo->createStandardContextMenu();
  // Passing the menu's own window flags keeps it a popup while it joins the memo as parent.
  Menu->setParent(Parent, Menu->windowFlags());
  Menu->addSeparator();
  Menu->addAction(tr("Run Details..."), this, [this] { Open(); });
  return Menu;
}

bool TRunDetailsLink::eventFilter(QObject* Watched, QEvent* Event) {
  // Only a left double-click on the chart pane is taken; every other event goes on to the pane.
  if (Event->type() == QEvent::MouseButtonDblClick && Watched == Form_.drawPane &&
      static_cast<QMouseEvent*>(Event)->button() == Qt::LeftButton) {
    Open();
    return true;
  }
  return false;
}
