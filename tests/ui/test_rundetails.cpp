// Guards the Run Details window as a person uses it beside the main window: opening both ways,
// figures that match the record on show, a baseline that survives later runs, a window that follows
// the tab and the runs, never reads a record during a run, and goes with the main window.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <filesystem>

#include "devices/Devices.h"
#include "engine/Engine.h"
#include "sim/SimControl.h"
#include "ui/MainUnit.h"
#include "ui/RunDetails.h"

namespace {

// Looks a function up in a shared library that is already loaded in the process: RTLD_NOLOAD makes
// dlopen return a handle only for a library that is already present, and never load one. If the
// library is not there, the result is nullptr; otherwise it is whatever dlsym finds, cast to the
// function type F.
template <class F>
F SimFunction(const char* Lib, const char* Name) {
  void* Handle = dlopen(Lib, RTLD_NOW | RTLD_NOLOAD);
  return Handle == nullptr ? nullptr : reinterpret_cast<F>(dlsym(Handle, Name));
}

// Index of the NOP benchmark in Engine.BenchRecords. The tab test below relies on it being NOP's
// tab index as well.
constexpr int Nop = 16;

// Each test gets fresh global engine and device state, reset simulated USB, Ethernet and WDM
// layers, and an empty folder of its own. It also gets a shown main window whose error box, beep
// and save dialog are captured instead of shown.
class RunDetailsTest : public ::testing::Test {
 protected:
  // The globals and simulators are reset before the form is built, so the form starts from them.
  // The busy time of the simulated USB layer is set to zero.
  void SetUp() override {
    Engine = {};
    Devices = {};
    SimFunction<TSimUsbReset>("libzarusb.so", "SimUsb_Reset")();
    SimFunction<TSimEthReset>("libzarethw.so", "SimEth_Reset")();
    SimFunction<TSimSetBusyNs>("libzarusb.so", "SimUsb_SetBusyNs")(0);
    SimWdm_Reset();
    // The process id keeps concurrent test processes out of each other's folders. Removing the
    // folder before creating it means it starts empty even after an earlier crashed run.
    Dir = std::filesystem::temp_directory_path() / ("velmora-details-" + std::to_string(getpid()));
    std::filesystem::remove_all(Dir);
    std::filesystem::create_directories(Dir);
    Form = std::make_unique<TForm1>(QString::fromStdString(Dir.string()));
    // Errors and beeps are collected instead of shown, so a test can check them and never blocks
    // on a dialog.
    Form->ErrorBox = [this](const QString& Text) { Errors << Text; };
    Form->BeepSound = [this] { ++Beeps; };
    Link = Form->DetailsLink;
    ASSERT_NE(Link, nullptr);
    // Stands in for the save dialog. It records the suggested path and returns whatever SavePath
    // holds at that moment, so each test picks where Export and Save Chart write.
    Link->Source.AskSavePath = [this](QWidget*, const QString&, const QString& Suggested, const QString&) {
      Suggestions << Suggested;
      return SavePath;
    };
    // The window must be exposed before mouse clicks on the chart pane and grabs of it mean
    // anything.
    Form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
  }
  // The form is destroyed first because it was given Dir. The folder is removed only after nothing
  // holds it.
  void TearDown() override {
    Form.reset();
    std::filesystem::remove_all(Dir);
  }
  // Selects the benchmark by its text in the list, sets the pass count and calls the click handler
  // directly. The tests read results right after this returns, so the run has ended by then.
  void Run(const QString& Name, const QString& Passes) {
    Form->cbBenchmarkList->setCurrentIndex(Form->cbBenchmarkList->findText(Name));
    Form->CtEdit->setText(Passes);
    Form->BenchButtonClick();
  }
  // The window is found by object name among the form's children. It is null when none is open,
  // which the close checks rely on.
  TRunDetails* Details() const { return Form->findChild<TRunDetails*>("RunDetails"); }
  QTableWidget* Table() const { return Details()->findChild<QTableWidget*>("SummaryTable"); }
  QStringList Columns() const {
    QStringList C;
    for (int I = 0; I < Table()->columnCount(); ++I) C << Table()->horizontalHeaderItem(I)->text();
    return C;
  }
  // Maps a row name to its index through RowNames. A missing cell item reads as an empty string,
  // as a failed-only column's Minimum does.
  QString Cell(const QString& Row, int Column) const {
    const int R = static_cast<int>(TRunDetails::RowNames.indexOf(Row));
    const QTableWidgetItem* Item = Table()->item(R, Column);
    return Item != nullptr ? Item->text() : QString();
  }
  QString Message() const { return Details()->findChild<QLabel*>("DetailsMessage")->text(); }
  // Formats a duration the way the table must: system locale, three decimals, no grouping. For
  // example, 1234.5 gives "1234.500" in the C locale and "1234,500" in German.
  static QString Us(double V) {
    QLocale L = QLocale::system();
    L.setNumberOptions(QLocale::OmitGroupSeparator);
    return L.toString(V, 'f', 3);
  }
  // Finds the action with exactly this text, or null, so a missing menu item fails the assertion
  // instead of crashing.
  static QAction* Item(QMenu* Menu, const QString& Text) {
    for (QAction* A : Menu->actions())
      if (A->text() == Text) return A;
    return nullptr;
  }

  std::filesystem::path Dir;
  std::unique_ptr<TForm1> Form;
  TRunDetailsLink* Link = nullptr;
  QStringList Errors, Suggestions;
  QString SavePath;
  int Beeps = 0;
};

TEST_F(RunDetailsTest, OpensByDoubleClickAndFromBothContextMenusOneAtATime) {
  Run("NOP", "1000");
  QTest::mouseDClick(Form->drawPane, Qt::LeftButton);
  ASSERT_NE(Details(), nullptr);
  EXPECT_TRUE(Details()->isVisible());
  EXPECT_EQ(Details()->windowTitle(), "Run Details - NOP");
  EXPECT_FALSE(Details()->isModal());
  Details()->close();
  // Closing only schedules deletion. Events are processed and deferred deletes are flushed so the
  // window is really gone before Details() is asked again.
  QApplication::processEvents();
  QTest::qWait(0);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(Details(), nullptr);

  // ChartMenu and ResultMenu return new menus, so the test owns and deletes them.
  std::unique_ptr<QMenu> Chart(Link->ChartMenu(Form->drawPane));
  ASSERT_NE(Item(Chart.get(), "Run Details..."), nullptr);
  ASSERT_NE(Item(Chart.get(), "Save Chart..."), nullptr);
  Item(Chart.get(), "Run Details...")->trigger();
  ASSERT_NE(Details(), nullptr);
  std::unique_ptr<QMenu> Result(Link->ResultMenu(Form->ResultMemo));
  // The result pane keeps its usual items.
  std::unique_ptr<QMenu> Usual(Form->ResultMemo->createStandardContextMenu());
  for (QAction* A : Usual->actions())
    if (!A->isSeparator()) {
      EXPECT_NE(Item(Result.get(), A->text()), nullptr) << A->text().toStdString();
    }
  Item(Result.get(), "Run Details...")->trigger();
  // Opening again from the second menu while a window is open still leaves exactly one window.
  EXPECT_EQ(Form->findChildren<TRunDetails*>().size(), 1);
}

TEST_F(RunDetailsTest, TableRowsMatchTheRecord) {
  Run("NOP", "1000");
  Link->Open();
  ASSERT_EQ(Table()->rowCount(), 11);
  for (int R = 0; R < 11; ++R) EXPECT_EQ(Table()->verticalHeaderItem(R)->text(), TRunDetails::RowNames[R]);
  EXPECT_EQ(TRunDetails::RowNames, (QStringList{"Passes", "Failed passes", "Minimum", "p50", "p90", "p99", "p99.9",
                                                "p99.99", "Maximum", "Average", "Standard deviation"}));
  EXPECT_EQ(Columns(), QStringList{"All passes"});
  const TbufType& Rec = Engine.BenchRecords[Nop];
  EXPECT_EQ(Cell("Passes", 0), "1000");
  // The failure share is written with two decimals in the system locale, e.g. 0 of 1000 gives "0
  // (0.00 %)".
  EXPECT_EQ(Cell("Failed passes", 0), "0 (" + QLocale::system().toString(0.0, 'f', 2) + " %)");
  EXPECT_EQ(Cell("Minimum", 0), Us(Rec.MinTime));
  EXPECT_EQ(Cell("Maximum", 0), Us(Rec.MaxTime));
  EXPECT_EQ(Cell("Average", 0), Us(Rec.AvgTime));
  EXPECT_EQ(Cell("Standard deviation", 0), Us(Rec.StdDev));
  // With 1000 passes, p99.9 is the duration at rank 999 and p50 the one at rank 500.
  EXPECT_EQ(Cell("p99.9", 0), Us(DurationAtRank(Rec, 999)));
  EXPECT_EQ(Cell("p50", 0), Us(DurationAtRank(Rec, 500)));
  EXPECT_FALSE(Details()->findChild<QListWidget*>("StatusList")->isVisible());
  // Under a locale that writes a decimal comma (the run registered with LC_ALL=de_DE.UTF-8), so do the figures.
  if (QLocale::system().decimalPoint() == ",") {
    EXPECT_TRUE(Cell("Average", 0).contains(','));
  }
  // The table as text for a spreadsheet.
  Details()->findChild<QPushButton*>("CopyButton")->click();
  const QStringList Lines = QApplication::clipboard()->text().split('\n', Qt::SkipEmptyParts);
  // One header line plus the 11 rows. The header starts with a tab because the row-name column has
  // no title.
  ASSERT_EQ(Lines.size(), 12);
  EXPECT_EQ(Lines[0], "\tAll passes");
  EXPECT_EQ(Lines[1], "Passes\t1000");
  EXPECT_EQ(Lines[4], "p50\t" + Us(DurationAtRank(Rec, 500)));
}

TEST_F(RunDetailsTest, FailedPassesGetTheirOwnColumnAndStatusList) {
  Run("NOP", "100");
  TbufType& Rec = Engine.BenchRecords[Nop];
  // Passes 0, 10, …, 90 get status 7 (ten passes) and pass 5 gets status 3. That makes 11 failures
  // of 100 and leaves 89 successful passes.
  for (int I = 0; I < 100; I += 10) Rec.Results[static_cast<std::size_t>(I)] = 7;
  Rec.Results[5] = 3;
  Link->Open();
  EXPECT_EQ(Columns(), (QStringList{"All passes", "Successful passes"}));
  EXPECT_EQ(Cell("Failed passes", 0), "11 (" + QLocale::system().toString(11.0, 'f', 2) + " %)");
  EXPECT_EQ(Cell("Passes", 1), "89");
  auto* List = Details()->findChild<QListWidget*>("StatusList");
  ASSERT_EQ(List->count(), 3);
  EXPECT_EQ(List->item(0)->text(), "Status 0: 89 passes (success)");
  EXPECT_EQ(List->item(1)->text(), "Status 3: 1 passes (code 3)");
  EXPECT_EQ(List->item(2)->text(), "Status 7: 10 passes (code 7)");
  EXPECT_TRUE(List->isVisible());
  EXPECT_TRUE(Message().contains("11 of 100 passes failed"));

  // With every pass failed, RecordsChanged refreshes the open window without a run. The successful
  // column then counts 0 passes and has no minimum.
  for (uint32_t& S : Rec.Results) S = 9;
  Link->RecordsChanged();
  EXPECT_TRUE(Message().contains("Every pass failed"));
  EXPECT_EQ(Cell("Passes", 1), "0");
  EXPECT_EQ(Cell("Minimum", 1), "");
}

TEST_F(RunDetailsTest, BaselineAddsColumnsAndACurveAndSurvivesLaterRuns) {
  Run("NOP", "1000");
  Link->Open();
  Details()->findChild<QPushButton*>("BaselineButton")->click();
  EXPECT_EQ(Columns(), (QStringList{"All passes", "Baseline", "Change"}));
  // The Change column gives the difference and the ratio. For 1000 against 1000 that is "+0
  // (×1.000)"; after the 2000-pass run it is "+1000 (×2.000)".
  EXPECT_EQ(Cell("Passes", 2), "+0 (\u00D7" + QLocale::system().toString(1.0, 'f', 3) + ")");
  EXPECT_EQ(Cell("p50", 1), Cell("p50", 0));
  Run("NOP", "2000");  // the open window refreshes as the run ends
  EXPECT_EQ(Cell("Passes", 0), "2000");
  EXPECT_EQ(Cell("Passes", 1), "1000");
  EXPECT_EQ(Cell("Passes", 2), "+1000 (\u00D7" + QLocale::system().toString(2.0, 'f', 3) + ")");
  const auto* Plot = Details()->findChild<TPercentilePlot*>("PercentilePlot");
  ASSERT_EQ(Plot->Curves().size(), 2u);
  EXPECT_EQ(Plot->Curves()[1].Label, "Baseline: NOP");
  EXPECT_EQ(Plot->XEnd(), 4.0);  // 2000 passes reach the 99.99 % decade
  EXPECT_EQ(TPercentilePlot::DecadeLabel(0), "0 %");
  EXPECT_EQ(TPercentilePlot::DecadeLabel(1), "90 %");
  EXPECT_EQ(TPercentilePlot::DecadeLabel(2), "99 %");
  EXPECT_EQ(TPercentilePlot::DecadeLabel(4), "99" + QString(QLocale::system().decimalPoint()) + "99 %");
  // The baseline outlives the window.
  Details()->close();
  // The closed window is actually deleted before reopening, so the baseline columns must come from
  // state outside the window.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  Link->Open();
  EXPECT_EQ(Columns(), (QStringList{"All passes", "Baseline", "Change"}));
}

TEST_F(RunDetailsTest, FollowsTheTabAndListsEveryBenchmarkWithPasses) {
  Run("NOP", "50");
  // Without a serial port this run is refused, so it adds no row to the all-benchmarks table.
  Run("Serial Write", "20");  // no serial port: refused with a beep, no passes
  Run("DIO_WriteAll()", "30");
  Link->Open();
  EXPECT_EQ(Details()->windowTitle(), "Run Details - DIO_WriteAll()");
  EXPECT_EQ(Cell("Passes", 0), "30");
  Form->TabControl1->Tabs()->setCurrentIndex(Nop);
  EXPECT_EQ(Details()->windowTitle(), "Run Details - NOP");
  EXPECT_EQ(Cell("Passes", 0), "50");
  // Tab 15 is neither NOP nor DIO_WriteAll(), so it has no passes. Export and baseline are
  // disabled for it.
  Form->TabControl1->Tabs()->setCurrentIndex(15);
  EXPECT_TRUE(Message().contains("has no passes"));
  EXPECT_FALSE(Details()->findChild<QPushButton*>("ExportButton")->isEnabled());
  EXPECT_FALSE(Details()->findChild<QPushButton*>("BaselineButton")->isEnabled());

  auto* All = Details()->findChild<QTableWidget*>("AllBenchmarksTable");
  ASSERT_EQ(All->rowCount(), 2);
  EXPECT_EQ(All->item(0, 0)->text(), "DIO_WriteAll()");
  EXPECT_EQ(All->item(0, 1)->text(), "30");
  EXPECT_EQ(All->item(1, 0)->text(), "NOP");
  EXPECT_EQ(All->item(1, 1)->text(), "50");
  // Column 6 of the all-benchmarks table holds the record's maximum, formatted like the summary.
  EXPECT_EQ(All->item(1, 6)->text(), Us(Engine.BenchRecords[Nop].MaxTime));
}

TEST_F(RunDetailsTest, RunAllFillsTheSecondPage) {
  Form->CtEdit->setText("5");
  // The window is opened before Run All, so its second page must fill as the runs end. Five passes
  // each is enough for every benchmark that can run to record some.
  Link->Open();
  Form->BenchAllButtonClick();
  auto* All = Details()->findChild<QTableWidget*>("AllBenchmarksTable");
  int WithPasses = 0;
  for (const TbufType& Rec : Engine.BenchRecords) WithPasses += Rec.Passes.empty() ? 0 : 1;
  EXPECT_GT(WithPasses, 1);
  EXPECT_EQ(All->rowCount(), WithPasses);
}

TEST_F(RunDetailsTest, NoRecordIsReadDuringARunAndAReplacedRecordIsShownAfterIt) {
  Run("NOP", "100");
  Link->Open();
  // Marks a run as active and clears the record, as a run's start does. The window must keep its
  // last figures (100 passes) and refuse to export: no save dialog is asked for.
  Engine.RunActive = true;
  Engine.BenchRecords[Nop] = {};  // what a run's start does to the arrays
  Link->RecordsChanged();
  EXPECT_TRUE(Message().contains("run is in progress"));
  EXPECT_EQ(Cell("Passes", 0), "100");
  EXPECT_FALSE(Details()->findChild<QPushButton*>("ExportButton")->isEnabled());
  Details()->Export();
  EXPECT_EQ(Suggestions.size(), 0);
  Engine.RunActive = false;
  // Once the run is no longer active, the cleared record is read and shown as having no passes. A
  // later real run clears the message again.
  Link->RecordsChanged();
  EXPECT_TRUE(Message().contains("has no passes"));
  EXPECT_EQ(Cell("Passes", 0), "0");
  Run("NOP", "7");
  EXPECT_EQ(Cell("Passes", 0), "7");
  EXPECT_TRUE(Message().isEmpty());
}

TEST_F(RunDetailsTest, ClosesWithTheMainWindow) {
  Run("NOP", "10");
  // The QPointer becomes null when the window is deleted. The second Open returns the same,
  // already visible window.
  QPointer<TRunDetails> Window = Link->Open();
  ASSERT_TRUE(Link->Open()->isVisible());
  Form->close();
  const TRunDetails* Still = Window.data();
  // Right after the main window closes, the details window is either already deleted or hidden.
  // Flushing deferred deletes must then remove it.
  EXPECT_TRUE(Still == nullptr || !Still->isVisible());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(Window.isNull());
  Form.reset();
}

TEST_F(RunDetailsTest, ExportWritesBothFilesAndDropsATypedExtension) {
  Run("NOP", "100");
  Link->Open();
  // The typed ".csv" is dropped from the name. Both mine.csv and mine.json are then written beside
  // each other.
  SavePath = QString::fromStdString((Dir / "mine.csv").string());
  Details()->findChild<QPushButton*>("ExportButton")->click();
  ASSERT_EQ(Suggestions.size(), 1);
  EXPECT_TRUE(QFileInfo(Suggestions[0]).fileName().startsWith("Velmora_NOP_"));
  ASSERT_TRUE(Errors.isEmpty()) << Errors.join("; ").toStdString();
  QFile Csv(QString::fromStdString((Dir / "mine.csv").string()));
  ASSERT_TRUE(Csv.open(QIODevice::ReadOnly));
  const QList<QByteArray> Rows = Csv.readAll().split('\n');
  ASSERT_GE(Rows.size(), 2);
  EXPECT_EQ(Rows[0], "pass,start_us,end_us,duration_ns,status");
  // The user's locale never reaches the file: five fields, decimal points.
  EXPECT_EQ(Rows[1].split(',').size(), 5);
  // The start time keeps a decimal point and the row keeps five fields whatever the system locale,
  // so a decimal comma never splits a field.
  EXPECT_TRUE(Rows[1].split(',')[1].contains('.'));
  QFile Json(QString::fromStdString((Dir / "mine.json").string()));
  ASSERT_TRUE(Json.open(QIODevice::ReadOnly));
  const QJsonObject O = QJsonDocument::fromJson(Json.readAll()).object();
  EXPECT_EQ(O["benchmark"].toString(), "NOP");
  EXPECT_EQ(O["passes"].toInteger(), 100);
  EXPECT_TRUE(O["baseline"].isNull());
  EXPECT_GE(O["clock"].toObject()["floor_ns"].toDouble(), 0.0);
  EXPECT_TRUE(O["run"].toObject()["minor_page_faults"].isDouble());

  // A folder that is not there: the error names the file, nothing is left behind.
  SavePath = QString::fromStdString((Dir / "gone" / "x").string());
  // The folder does not exist. The single error must name the CSV path it tried, SavePath plus
  // ".csv".
  Details()->Export();
  ASSERT_EQ(Errors.size(), 1);
  EXPECT_TRUE(Errors[0].contains(SavePath + ".csv")) << Errors[0].toStdString();
}

TEST_F(RunDetailsTest, SaveChartWritesWhatThePaneShows) {
  Run("NOP", "100");
  // Gives the chart pane time to paint before it is saved and grabbed.
  QTest::qWait(100);
  SavePath = QString::fromStdString((Dir / "chart").string());
  Link->SaveChart();
  ASSERT_TRUE(Errors.isEmpty()) << Errors.join("; ").toStdString();
  QImage Saved(SavePath + ".png");
  ASSERT_FALSE(Saved.isNull());
  EXPECT_EQ(Saved.size(), Form->drawPane->size());
  // Both images are converted to one format so the comparison is of pixels, not of how each image
  // stores them.
  EXPECT_EQ(Saved.convertToFormat(QImage::Format_RGB32),
            Form->drawPane->grab().toImage().convertToFormat(QImage::Format_RGB32));
}

}  // namespace
