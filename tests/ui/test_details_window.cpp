// Guards the Run Details window as a person uses it beside the main window: opening both ways,
// figures that match the record on show (in a decimal-comma locale too), a plot that draws them, a
// baseline that survives later runs, a window that follows the tab and the runs, never reads a
// record during a run, and goes with the main window; and a saved chart that holds the chart.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <algorithm>
#include <filesystem>

#include "ChartWait.h"
#include "DetailsFixture.h"
#include "engine/stats/PercentileInterval.h"
#include "graphs/Graphs.h"
#include "tests/common/ChildRun.h"
#include "tests/common/CommaLocale.h"

namespace {

using velmora_test::Nop;
using velmora_test::RunDetailsTest;

TEST_F(RunDetailsTest, OpensByDoubleClickAndFromBothContextMenusOneAtATime) {
  Run("NOP", "1000");
  QTest::mouseDClick(Form->drawPane, Qt::LeftButton);
  ASSERT_NE(Details(), nullptr);
  EXPECT_TRUE(Details()->isVisible());
  EXPECT_EQ(Details()->windowTitle(), "Run Details - NOP");
  EXPECT_FALSE(Details()->isModal());
  Details()->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(Details(), nullptr);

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
  EXPECT_EQ(Form->findChildren<TRunDetails*>().size(), 1);
}

struct TLocaleCase {
  const char* Name;
  bool Comma;  // started in a generated locale that writes a decimal comma, as a user of one starts it
};

class RunDetailsLocaleTest : public RunDetailsTest, public ::testing::WithParamInterface<TLocaleCase> {
 protected:
  // The comma case runs again in a child process started in the generated locale.
  void RunInCommaLocaleChild() {
    std::string Why;
    const std::string Folder = velmora_test::CommaLocaleFolder(Why);
    if (Folder.empty()) GTEST_SKIP() << "no comma locale to start in: " << Why;
    const std::string Name = velmora_test::CommaLocaleName;
    const velmora_test::TChildRun Child =
        velmora_test::RunThisTestInChild({}, {"LOCPATH=" + Folder, "LANG=" + Name, "LC_ALL=" + Name});
    if (Child.Skipped()) GTEST_SKIP() << Child.Output;
    EXPECT_TRUE(Child.Passed()) << Child.Output;
  }
  bool InParent() const { return GetParam().Comma && !velmora_test::InChildRun(); }
};

TEST_P(RunDetailsLocaleTest, TableRowsMatchTheRecord) {
  if (InParent()) return RunInCommaLocaleChild();
  if (GetParam().Comma) {
    ASSERT_EQ(QLocale::system().decimalPoint(), ",");
  }
  Run("NOP", "1000");
  Link->Open();
  ASSERT_EQ(Table()->rowCount(), 11);
  for (int R = 0; R < 11; ++R) EXPECT_EQ(Table()->verticalHeaderItem(R)->text(), TRunDetails::RowNames[R]);
  EXPECT_EQ(TRunDetails::RowNames, (QStringList{"Passes", "Failed passes", "Minimum", "p50", "p90", "p99", "p99.9",
                                                "p99.99", "Maximum", "Average", "Standard deviation"}));
  EXPECT_EQ(Columns(), (QStringList{"All passes", "95 % interval"}));
  const TbufType& Rec = Engine.BenchRecords[Nop];
  // Percentiles by nearest rank over the durations sorted here: rank ceil(p / 100 x 1000).
  std::vector<double> Sorted;
  for (const TTimedPass& P : Rec.Passes) Sorted.push_back(P.End - P.Start);
  std::sort(Sorted.begin(), Sorted.end());
  ASSERT_EQ(Sorted.size(), 1000u);
  EXPECT_EQ(Cell("Passes", 0), "1000");
  EXPECT_EQ(Cell("Failed passes", 0), "0 (" + QLocale::system().toString(0.0, 'f', 2) + " %)");
  EXPECT_EQ(Cell("Minimum", 0), Us(Sorted.front()));
  EXPECT_EQ(Cell("p50", 0), Us(Sorted[499]));
  EXPECT_EQ(Cell("p90", 0), Us(Sorted[899]));
  EXPECT_EQ(Cell("p99", 0), Us(Sorted[989]));
  EXPECT_EQ(Cell("p99.9", 0), Us(Sorted[998]));
  EXPECT_EQ(Cell("p99.99", 0), Us(Sorted[999]));
  EXPECT_EQ(Cell("Maximum", 0), Us(Sorted.back()));
  // Each percentile's interval between the passes of the ranks that bound it.
  const TRankInterval Median = PercentileRankInterval(5000, 1000);
  EXPECT_EQ(Cell("p50", 1), Us(Sorted[Median.Low - 1]) + " to " + Us(Sorted[Median.High - 1]));
  const TRankInterval Last = PercentileRankInterval(9999, 1000);
  EXPECT_EQ(Cell("p99.99", 1), "the maximum: from " + Us(Sorted[Last.Low - 1]) + ", open above: needs 36887 passes");
  EXPECT_EQ(Cell("Average", 1), "");
  // The window's own figures.
  EXPECT_EQ(Cell("Average", 0), Us(Rec.AvgTime));
  EXPECT_EQ(Cell("Standard deviation", 0), Us(Rec.StdDev));
  EXPECT_FALSE(Details()->findChild<QListWidget*>("StatusList")->isVisible());
  if (GetParam().Comma) {
    EXPECT_TRUE(Cell("Average", 0).contains(','));
  }
  // The table as text for a spreadsheet.
  Details()->findChild<QPushButton*>("CopyButton")->click();
  const QStringList Lines = QApplication::clipboard()->text().split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(Lines.size(), 12);
  EXPECT_EQ(Lines[0], "\tAll passes\t95 % interval");
  EXPECT_EQ(Lines[1], "Passes\t1000\t");
  EXPECT_EQ(Lines[4], "p50\t" + Us(Sorted[499]) + "\t" + Cell("p50", 1));
}

TEST_F(RunDetailsTest, FailedPassesGetTheirOwnColumnAndStatusList) {
  Run("NOP", "100");
  TbufType& Rec = Engine.BenchRecords[Nop];
  for (int I = 0; I < 100; I += 10) Rec.Results[static_cast<std::size_t>(I)] = 7;
  Rec.Results[5] = 3;
  Link->Open();
  EXPECT_EQ(Columns(), (QStringList{"All passes", "95 % interval", "Successful passes"}));
  EXPECT_EQ(Cell("Failed passes", 0), "11 (" + QLocale::system().toString(11.0, 'f', 2) + " %)");
  EXPECT_EQ(Cell("Passes", 2), "89");
  auto* List = Details()->findChild<QListWidget*>("StatusList");
  ASSERT_EQ(List->count(), 3);
  EXPECT_EQ(List->item(0)->text(), "Status 0, success: 89 passes");
  EXPECT_EQ(List->item(1)->text(), "Status 3, code 3: 1 pass");
  EXPECT_EQ(List->item(2)->text(), "Status 7, code 7: 10 passes");
  EXPECT_TRUE(List->isVisible());
  EXPECT_TRUE(Message().contains("11 of 100 passes failed"));

  for (uint32_t& S : Rec.Results) S = 9;
  Link->RecordsChanged();
  EXPECT_TRUE(Message().contains("Every pass failed"));
  EXPECT_EQ(Cell("Passes", 2), "0");
  EXPECT_EQ(Cell("Minimum", 2), "");
}

// A device library's code reads as one sentence with its meaning, parentheses and all.
TEST_F(RunDetailsTest, AStatusReadsWithItsMeaning) {
  ASSERT_NE(velmora_test::SimFunction<TSimUsbSetStatus>("libzarusb.so", "SimUsb_SetStatus")("DIO_ReadAll", 127), 0);
  Run("DIO_ReadAll()", "20");
  Link->Open();
  auto* List = Details()->findChild<QListWidget*>("StatusList");
  ASSERT_EQ(List->count(), 1);
  EXPECT_EQ(List->item(0)->text(),
            "Status 127, the device library lacks the call (or the device's code 127): 20 passes");
  EXPECT_TRUE(Message().contains("Every pass failed"));
}

TEST_F(RunDetailsTest, BaselineAddsColumnsAndACurveAndSurvivesLaterRuns) {
  Run("NOP", "1000");
  Link->Open();
  const int Width = Details()->findChild<QWidget*>("PercentilePlot")->width();
  EXPECT_GT(ColumnsShowing(TRunDetails::CurrentColor), Width / 2);
  EXPECT_EQ(ColumnsShowing(TRunDetails::BaselineColor), 0);
  Details()->findChild<QPushButton*>("BaselineButton")->click();
  ASSERT_EQ(Columns().size(), 4);
  EXPECT_EQ(Columns()[0], "All passes");
  EXPECT_TRUE(Columns()[2].startsWith("Baseline\nNOP\n")) << Columns()[2].toStdString();
  EXPECT_TRUE(Columns()[2].contains("\n1000 passes")) << Columns()[2].toStdString();
  EXPECT_EQ(Columns()[3], "Change");
  EXPECT_EQ(Cell("Passes", 3), "+0 (\u00D71)");
  EXPECT_EQ(Cell("p50", 2), Cell("p50", 0));
  Run("NOP", "2000");  // the open window refreshes as the run ends
  EXPECT_EQ(Cell("Passes", 0), "2000");
  EXPECT_EQ(Cell("Passes", 2), "1000");
  EXPECT_EQ(Cell("Passes", 3), "+1000 (\u00D72)");
  // The plot draws the baseline's curve across its width beside the run's.
  EXPECT_GT(ColumnsShowing(TRunDetails::BaselineColor), Width / 2);
  // The baseline outlives the window.
  Details()->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  Link->Open();
  ASSERT_EQ(Columns().size(), 4);
  EXPECT_TRUE(Columns()[2].startsWith("Baseline\nNOP\n"));
}

TEST_F(RunDetailsTest, FollowsTheTabAndListsEveryBenchmarkWithPasses) {
  Run("NOP", "50");
  Run("Serial Write", "20");  // no serial port: refused with a beep, no passes
  Run("DIO_WriteAll()", "30");
  Link->Open();
  EXPECT_EQ(Details()->windowTitle(), "Run Details - DIO_WriteAll()");
  EXPECT_EQ(Cell("Passes", 0), "30");
  Form->TabControl1->Tabs()->setCurrentIndex(Nop);
  EXPECT_EQ(Details()->windowTitle(), "Run Details - NOP");
  EXPECT_EQ(Cell("Passes", 0), "50");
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
  EXPECT_EQ(All->item(1, 6)->text(), Us(Engine.BenchRecords[Nop].MaxTime));
}

// The sweep's page lists what ran and what did not: a refused benchmark names the device it lacked.
TEST_F(RunDetailsTest, RunAllFillsTheSecondPage) {
  Form->CtEdit->setText("5");
  Link->Open();
  Form->BenchAllButtonClick();
  auto* All = Details()->findChild<QTableWidget*>("AllBenchmarksTable");
  ASSERT_EQ(Engine.LastSweep.size(), Engine.BenchRecords.size());
  int Listed = 0, WithPasses = 0;
  for (std::size_t I = 0; I < Engine.BenchRecords.size(); ++I) {
    WithPasses += Engine.BenchRecords[I].Passes.empty() ? 0 : 1;
    Listed += !Engine.BenchRecords[I].Passes.empty() || Engine.LastSweep[I] != TSweepStep::Ran ? 1 : 0;
  }
  EXPECT_GT(WithPasses, 1);
  ASSERT_EQ(All->rowCount(), Listed);
  const int Note = All->columnCount() - 1;
  EXPECT_EQ(All->horizontalHeaderItem(Note)->text(), "Last Run All Benchmarks");
  bool SawSerial = false;
  for (int R = 0; R < All->rowCount(); ++R) {
    const QString Name = All->item(R, 0)->text();
    const int Index = Form->cbBenchmarkList->findText(Name);
    ASSERT_GE(Index, 0) << Name.toStdString();
    const TSweepStep Step = Engine.LastSweep[static_cast<std::size_t>(Index)];
    if (Step == TSweepStep::Ran) {
      EXPECT_EQ(All->item(R, Note)->text(), "ran") << Name.toStdString();
      EXPECT_EQ(All->item(R, 1)->text(), "5") << Name.toStdString();
      EXPECT_FALSE(All->item(R, 7)->text().isEmpty()) << Name.toStdString();
    } else {
      EXPECT_EQ(Step, TSweepStep::Refused) << Name.toStdString();
      EXPECT_EQ(All->item(R, Note)->text(),
                QString("refused: needs %1, which was missing").arg(DeviceText(DeviceOf(Name.toStdString()))));
      EXPECT_EQ(All->item(R, 1)->text(), "0");
    }
    SawSerial = SawSerial || Name == "Serial Write";
  }
  EXPECT_TRUE(SawSerial);
  // Units in the header.
  EXPECT_EQ(All->horizontalHeaderItem(3)->text(), "p50 (\u00B5s)");
}

TEST_F(RunDetailsTest, NoRecordIsReadDuringARunAndAReplacedRecordIsShownAfterIt) {
  Run("NOP", "100");
  Link->Open();
  Engine.RunActive = true;
  Engine.BenchRecords[Nop] = {};  // what a run's start does to the arrays
  Link->RecordsChanged();
  EXPECT_TRUE(Message().contains("run is in progress"));
  EXPECT_EQ(Cell("Passes", 0), "100");
  EXPECT_FALSE(Details()->findChild<QPushButton*>("ExportButton")->isEnabled());
  Details()->Export();
  EXPECT_EQ(Suggestions.size(), 0);
  Engine.RunActive = false;
  Link->RecordsChanged();
  EXPECT_TRUE(Message().contains("has no passes"));
  EXPECT_EQ(Cell("Passes", 0), "0");
  Run("NOP", "7");
  EXPECT_EQ(Cell("Passes", 0), "7");
  EXPECT_FALSE(Message().contains("has no passes")) << Message().toStdString();
  EXPECT_FALSE(Message().contains("A run is in progress")) << Message().toStdString();
}

TEST_F(RunDetailsTest, ClosesWithTheMainWindow) {
  Run("NOP", "10");
  QPointer<TRunDetails> Window = Link->Open();
  ASSERT_TRUE(Link->Open()->isVisible());
  Form->close();
  const TRunDetails* Still = Window.data();
  EXPECT_TRUE(Still == nullptr || !Still->isVisible());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(Window.isNull());
  Form.reset();
}

TEST_P(RunDetailsLocaleTest, ExportWritesBothFilesAndDropsATypedExtension) {
  if (InParent()) return RunInCommaLocaleChild();
  if (GetParam().Comma) {
    ASSERT_EQ(QLocale::system().decimalPoint(), ",");
  }
  Run("NOP", "100");
  Link->Open();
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
  Details()->Export();
  ASSERT_EQ(Errors.size(), 1);
  EXPECT_TRUE(Errors[0].contains(SavePath + ".csv")) << Errors[0].toStdString();
}

// The saved image is the chart as the pane shows it: the chart's own pixels, not an empty pane.
TEST_F(RunDetailsTest, SaveChartWritesWhatThePaneShows) {
  Run("NOP", "100");
  WaitForTheChart();
  SavePath = QString::fromStdString((Dir / "chart").string());
  Link->SaveChart();
  ASSERT_TRUE(Errors.isEmpty()) << Errors.join("; ").toStdString();
  const QImage Saved = QImage(SavePath + ".png").convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(Saved.isNull());
  EXPECT_EQ(Saved.size(), Form->drawPane->size());
  EXPECT_EQ(Saved, Form->drawPane->grab().toImage().convertToFormat(QImage::Format_RGB32));
  // The chart's bitmap, as drawn, fills the saved image from its top-left corner.
  const QImage& Chart = Graph.ChartBitmap->Image();
  ASSERT_FALSE(Chart.isNull());
  ASSERT_EQ(Chart.size(), Saved.size());
  for (int Y = 0; Y < Chart.height(); ++Y)
    for (int X = 0; X < Chart.width(); ++X) ASSERT_EQ(Saved.pixel(X, Y), Chart.pixel(X, Y)) << X << "," << Y;
  // And it is a chart: its background, its frame and a title.
  EXPECT_EQ(Saved.pixelColor(2, 2), ToQColor(ChartBackground));
  const TbufType& Rec = Engine.BenchRecords[Nop];
  EXPECT_EQ(Saved.pixelColor(Rec.FrameLeft + Rec.FrameWidth / 2, Rec.FrameTop), ToQColor(FrameColor));
  int Title = 0;
  for (int X = 0; X < Saved.width(); ++X) Title += Saved.pixelColor(X, 6) == ToQColor(TitleColor) ? 1 : 0;
  EXPECT_GT(Title, 0);
}

INSTANTIATE_TEST_SUITE_P(Locales, RunDetailsLocaleTest,
                         ::testing::Values(TLocaleCase{"SystemLocale", false}, TLocaleCase{"CommaLocale", true}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

}  // namespace
