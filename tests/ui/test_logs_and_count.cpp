// Guards the two log files (lines, order, separators, errors) and the pass count that follows the
// chart's width.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QRegularExpression>
#include <QTest>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "ChartWait.h"
#include "devices/Devices.h"
#include "engine/Engine.h"
#include "engine/PassCount.h"
#include "engine/TickText.h"
#include "graphs/Graphs.h"
#include "tests/common/ChildRun.h"
#include "tests/common/CommaLocale.h"
#include "tests/common/FileBytes.h"
#include "ui/MainUnit.h"

namespace fs = std::filesystem;

namespace {

using velmora_test::FileText;

// Splits the text at each CR LF pair and keeps each line without its terminator. A final piece
// with no CR LF is kept with a "<no CR LF>" prefix, so a line-count or number check fails visibly
// instead of the piece being dropped. For example, "1\r\n2" gives {"1", "<no CR LF>2"}. A text
// that ends in CR LF gives no empty last line, because the loop stops once Pos reaches the end.
std::vector<std::string> CrLfLines(const std::string& Text) {
  std::vector<std::string> Out;
  std::size_t Pos = 0;
  while (Pos < Text.size()) {
    const std::size_t End = Text.find("\r\n", Pos);
    if (End == std::string::npos) {
      Out.push_back("<no CR LF>" + Text.substr(Pos));
      break;
    }
    Out.push_back(Text.substr(Pos, End - Pos));
    Pos = End + 2;
  }
  return Out;
}

// Each test gets fresh Engine and Devices globals, a HOME of its own under the temp folder named
// by the process id, and a shown window whose error box collects messages into Errors and whose
// beep is silent.
class LogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine = {};
    Devices = {};
    Home = fs::temp_directory_path() / ("velmora-home-" + std::to_string(getpid()));
    // Clearing first keeps log files left by an earlier process with the same id from being
    // counted by Logs().
    fs::remove_all(Home);
    fs::create_directories(Home / "Desktop");
    fs::create_directories(Home / "serial");
    // An unset HOME is stored as an empty string, so TearDown sets HOME to empty rather than
    // unsetting it.
    OldHome = std::getenv("HOME") != nullptr ? std::getenv("HOME") : "";
    setenv("HOME", Home.c_str(), 1);
    // The window is made only after HOME points at the test folder, so its desktop lookups land
    // there.
    Form = std::make_unique<TForm1>(QString::fromStdString((Home / "serial").string()));
    Form->ErrorBox = [this](const QString& Text) { Errors << Text; };
    Form->BeepSound = [] {};
    Form->show();
    // Waiting for exposure gives the pane its real width, which the pass-count checks depend on.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
  }
  void TearDown() override {
    // The window goes before HOME is restored and the folder removed.
    Form.reset();
    setenv("HOME", OldHome.c_str(), 1);
    fs::remove_all(Home);
  }
  void RunNop(int Passes) {
    // Index 16 is the benchmark whose record the tests read back as Engine.BenchRecords[16].
    Form->cbBenchmarkList->setCurrentIndex(16);
    Form->CtEdit->setText(QString::number(Passes));
    Form->BenchButton->click();
  }
  // Lists only the direct entries of the test desktop whose extension, dot included, equals
  // Ending.
  std::vector<fs::path> Logs(const std::string& Ending) const {
    std::vector<fs::path> Out;
    for (const auto& E : fs::directory_iterator(Home / "Desktop"))
      if (E.path().extension() == Ending) Out.push_back(E.path());
    return Out;
  }
  fs::path Home;
  std::string OldHome;
  std::unique_ptr<TForm1> Form;
  QStringList Errors;
};

TEST_F(LogsTest, BothLogsHoldOneCrLfLinePerPass) {
  RunNop(300);
  Form->ButtonDumpTabular->click();
  ASSERT_TRUE(Errors.isEmpty()) << Errors.join("|").toStdString();
  ASSERT_EQ(Logs(".sortedlog").size(), 1u);
  ASSERT_EQ(Logs(".rawlog").size(), 1u);
  const auto Sorted = CrLfLines(FileText(Logs(".sortedlog")[0].string()));
  const auto Raw = CrLfLines(FileText(Logs(".rawlog")[0].string()));
  ASSERT_EQ(Sorted.size(), 300u);
  ASSERT_EQ(Raw.size(), 300u);
  // The sorted log runs from longest to shortest, so each line is no larger than the one before
  // it.
  for (std::size_t I = 1; I < Sorted.size(); ++I) EXPECT_GE(std::stod(Sorted[I - 1]), std::stod(Sorted[I]));
  const TbufType& Rec = Engine.BenchRecords[16];
  EXPECT_EQ(Sorted.front(), DurationText(Rec.MaxTime));
  EXPECT_EQ(Sorted.back(), DurationText(Rec.MinTime));
  // The raw log keeps the passes in run order, one line per pass.
  for (std::size_t I = 0; I < Raw.size(); ++I) EXPECT_EQ(Raw[I], DurationText(Duration(Rec.Passes[I])));
  // The file name carries the date-time number: days since 1899-12-30, then its fraction.
  const std::string Name = Logs(".rawlog")[0].filename().string();
  // rfind with position 0 only matches at the start, so this checks for the prefix.
  EXPECT_EQ(Name.rfind("Velmora_", 0), 0u);
  // The name's first 8 characters are "Velmora_". stod then reads the leading number and stops at
  // the extension.
  EXPECT_GT(std::stod(Name.substr(8)), 46000.0);
}

TEST_F(LogsTest, ACommaLocalePutsCommasInNumbersAndNames) {
  RunNop(20);
  // The separator is set after the run, so only the saving sees the comma.
  Engine.DecimalSeparator = ',';
  Form->ButtonDumpTabular->click();
  ASSERT_EQ(Logs(".sortedlog").size(), 1u);
  EXPECT_NE(Logs(".sortedlog")[0].filename().string().find(','), std::string::npos);
  for (const std::string& Line : CrLfLines(FileText(Logs(".sortedlog")[0].string()))) {
    EXPECT_NE(Line.find(','), std::string::npos);
    EXPECT_EQ(Line.find('.'), std::string::npos);
  }
}

// Started in a real comma locale, as a user of one starts it: the application object switches the
// C library to that locale too. Every figure of a DIO_ReadAll() run then carries one comma, in the
// panes and in both logs, and the chart draws the very labels it draws with the C library in "C".
TEST_F(LogsTest, ACommaLocaleGivesWellFormedFiguresInThePanesTheLogsAndTheChart) {
  // In the parent, this test is started again in a child process with the comma locale's
  // environment, and only the child's result is reported. The test is skipped when no such locale
  // can be prepared.
  if (!velmora_test::InChildRun()) {
    std::string Why;
    const std::string Folder = velmora_test::CommaLocaleFolder(Why);
    if (Folder.empty()) GTEST_SKIP() << "no comma locale to start the window in: " << Why;
    const std::string Name = velmora_test::CommaLocaleName;
    const velmora_test::TChildRun Child =
        velmora_test::RunThisTestInChild({}, {"LOCPATH=" + Folder, "LANG=" + Name, "LC_ALL=" + Name});
    if (Child.Skipped()) GTEST_SKIP() << Child.Output;
    EXPECT_TRUE(Child.Passed()) << Child.Output;
    return;
  }
  // The child first checks that the application object switched the C library to the comma locale.
  ASSERT_STREQ(std::localeconv()->decimal_point, ",") << "the application object did not take the locale";
  ASSERT_EQ(Engine.DecimalSeparator, ',');
  // Each log line must be one figure: an optional minus, digits, one comma and exactly two
  // decimals.
  const QRegularExpression Figure(QStringLiteral("^-?[0-9]+,[0-9][0-9]$"));
  // A mismatch reports the line but does not stop the test.
  const auto Figures = [](const QString& Line, const QString& Pattern) {
    const QRegularExpressionMatch Match = QRegularExpression(Pattern).match(Line);
    EXPECT_TRUE(Match.hasMatch()) << Line.toStdString();
  };
  const QStringList Status = Form->StatusMemo->toPlainText().split('\n');
  Figures(Status.value(0), QStringLiteral("^tps=[0-9]+ max res = [0-9]+,[0-9][0-9] usec$"));

  Form->cbBenchmarkList->setCurrentIndex(Form->cbBenchmarkList->findText("DIO_ReadAll()"));
  Form->CtEdit->setText("200");
  Form->BenchButton->click();
  // Empty lines are dropped, so the figures sit in the third and second lines from the end.
  const QStringList Result = Form->ResultMemo->toPlainText().split('\n', Qt::SkipEmptyParts);
  ASSERT_GE(Result.size(), 4);
  const QString Us = QStringLiteral("\u00B5s");
  const QString Number = QStringLiteral("-?[0-9]+,[0-9][0-9]");
  Figures(Result[Result.size() - 3],
          "^Shortest call took " + Number + Us + ", Longest took " + Number + Us + ", Average was " + Number + "$");
  Figures(Result[Result.size() - 2], "^Standard Deviation: " + Number + Us + "$");

  Form->ButtonDumpTabular->click();
  ASSERT_TRUE(Errors.isEmpty()) << Errors.join("|").toStdString();
  for (const char* Ending : {".sortedlog", ".rawlog"}) {
    ASSERT_EQ(Logs(Ending).size(), 1u) << Ending;
    Figures(QString::fromStdString(Logs(Ending)[0].filename().string()),
            QStringLiteral("^Velmora_[0-9]+(,[0-9]+)?\\.") + (Ending + 1) + "$");
    const auto Lines = CrLfLines(FileText(Logs(Ending)[0].string()));
    ASSERT_EQ(Lines.size(), 200u);
    for (const std::string& Line : Lines) ASSERT_TRUE(Figure.match(QString::fromStdString(Line)).hasMatch()) << Line;
  }

  // The chart, drawn again for the same record with the C library in "C", is the same to the pixel.
  const auto Render = [this] {
    // Marks the chart to be drawn again. The copy keeps the next render from changing the image
    // already held.
    Form->RunHost().ChartStale();
    WaitForTheChart();  // the chart renders when the event loop is about to wait
    return Form->drawPane->Image().copy();
  };
  const QImage Comma = Render();
  // Only the C library's locale changes here, not Qt's.
  std::setlocale(LC_ALL, "C");
  const QImage Plain = Render();
  EXPECT_FALSE(Comma.isNull());
  EXPECT_TRUE(Comma == Plain) << "the chart's labels depend on the C library's locale";
}

TEST_F(LogsTest, ATabThatNeverRanSavesNothing) {
  RunNop(20);
  // Tab 3 was never run, so dumping it must write nothing and raise no error.
  Form->TabControl1->Tabs()->setCurrentIndex(3);
  Form->ButtonDumpTabular->click();
  EXPECT_TRUE(Logs(".sortedlog").empty());
  EXPECT_TRUE(Errors.isEmpty());
}

TEST_F(LogsTest, AMissingDesktopIsAClearError) {
  RunNop(20);
  // The desktop is removed after the run, so only the saving can fail.
  fs::remove_all(Home / "Desktop");
  Form->ButtonDumpTabular->click();
  ASSERT_EQ(Errors.size(), 1);
  EXPECT_TRUE(Errors[0].contains("does not exist")) << Errors[0].toStdString();
}

// A desktop where no file can be made (root may write anywhere but /proc): one error, and the raw
// log is not attempted after the sorted log failed.
TEST_F(LogsTest, AnUnwritableDesktopStopsAtTheSortedLog) {
  RunNop(20);
  fs::create_directories(Home / ".config");
  // Points the XDG desktop at /proc, where no file can be made.
  std::ofstream(Home / ".config" / "user-dirs.dirs") << "XDG_DESKTOP_DIR=\"/proc\"\n";
  Form->ButtonDumpTabular->click();
  ASSERT_EQ(Errors.size(), 1);
  EXPECT_TRUE(Errors[0].contains(".sortedlog")) << Errors[0].toStdString();
  // After the failure the run button is still usable.
  EXPECT_TRUE(Form->BenchButton->isEnabled());
}

TEST_F(LogsTest, PassCountFollowsTheMultiplierAndTheLabelWidth) {
  // With label width 60 the chart is 968 - 50 - 60 = 858 wide. SpeedButton1 then gives 858 x 100 =
  // 85800, and sbx1 gives 858 x 1.
  ASSERT_EQ(Form->drawPane->width(), 968);
  Engine.BenchRecords[0].LabelWidth = 60;
  QTest::mouseClick(Form->SpeedButton1, Qt::LeftButton);
  EXPECT_EQ(Form->CtEdit->text(), "85800");
  QTest::mouseClick(Form->sbx1, Qt::LeftButton);
  EXPECT_EQ(Form->CtEdit->text(), "858");
  EXPECT_TRUE(Form->sbx1->isChecked());
  EXPECT_FALSE(Form->SpeedButton1->isChecked());
  // The button already down stays down and rewrites a typed number.
  Form->CtEdit->setText("7");
  QTest::mouseClick(Form->sbx1, Qt::LeftButton);
  EXPECT_TRUE(Form->sbx1->isChecked());
  EXPECT_EQ(Form->CtEdit->text(), "858");
  EXPECT_DOUBLE_EQ(Form->PassMultiplier(), 1.0);
}

TEST_F(LogsTest, ResizeFollowsOnlyWhileAdjustIsChecked) {
  Form->CtEdit->setText("5");
  // With tracking off, a resize leaves the typed count alone.
  Form->cbTrackWidth->setChecked(false);
  Form->resize(Form->width() - 100, Form->height());
  EXPECT_EQ(Form->CtEdit->text(), "5");
  Form->cbTrackWidth->setChecked(true);
  Engine.BenchRecords[0].LabelWidth = 80;
  Form->resize(Form->width() - 100, Form->height());
  const int Pane = Form->drawPane->width();
  // With tracking on, the count is the chart width times ten: pane width minus 50 minus the label
  // width of 80.
  EXPECT_EQ(Form->CtEdit->text(), QString::number((Pane - 50 - 80) * 10));
}

TEST(PassCountText, ANarrowPaneGivesANegativeCount) {
  TbufType Rec;
  Rec.LabelWidth = 80;
  // 100 - 50 - 80 = -30, which is passed on as it is, and ten times that gives "-300". With no
  // label width, (968 - 50) x 10 = 9180.
  EXPECT_EQ(ChartWidth(100, Rec), -30);
  EXPECT_EQ(PassCountFor(ChartWidth(100, Rec), 10.0), "-300");
  Rec.LabelWidth = 0;
  EXPECT_EQ(PassCountFor(ChartWidth(968, Rec), 10.0), "9180");
}

TEST_F(LogsTest, IncludeEthernetRunsTheWholeDetectionEitherWay) {
  Form->USBDetectLabel->setText("x");
  Form->PCIDetectLabel->setText("x");
  Form->SerialCombo->addItem("stale");
  // Checking the box reruns every detection: the USB and PCI labels are rewritten and the stale
  // serial entry is replaced.
  Form->ETHCheck->click();
  EXPECT_EQ(Form->ETHDetectLabel->text(), "127.0.0.1");
  EXPECT_EQ(Form->USBDetectLabel->text(), "USB @ 0");
  EXPECT_EQ(Form->PCIDetectLabel->text(), "PCI @ 0");
  EXPECT_EQ(Form->SerialCombo->count(), 1);
  Form->USBDetectLabel->setText("x");
  // Unchecking it also reruns the USB detection, while Ethernet reads "ETH Skipped".
  Form->ETHCheck->click();
  EXPECT_EQ(Form->ETHDetectLabel->text(), "ETH Skipped");
  EXPECT_EQ(Form->USBDetectLabel->text(), "USB @ 0");
  EXPECT_NE(Devices.EthHandle, 0u);
}

}  // namespace

namespace {

// Saving from inside a run's message processing would write the zeroed passes of the run in
// progress: it is refused with a beep.
TEST_F(LogsTest, NoLogsAreSavedDuringARun) {
  RunNop(20);
  int Beeps = 0;
  Form->BeepSound = [&Beeps] { ++Beeps; };
  // The queued click is delivered only while the next run processes messages, so it arrives
  // mid-run and must beep. The direct click after that run saves normally.
  QMetaObject::invokeMethod(
      Form.get(), [this] { Form->ButtonDumpTabular->click(); }, Qt::QueuedConnection);
  RunNop(50);
  EXPECT_EQ(Beeps, 1);
  EXPECT_TRUE(Logs(".sortedlog").empty());
  Form->ButtonDumpTabular->click();
  EXPECT_EQ(Logs(".sortedlog").size(), 1u);
}

}  // namespace
