// Guards the window as a person drives it: start-up states, runs from the buttons and Enter,
// errors that must leave it usable, runs that must never nest, and the shut-down calls.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "ChartWait.h"
#include "common/CatalogueNames.h"
#include "devices/Devices.h"
#include "devices/Probes.h"
#include "engine/Engine.h"
#include "graphs/Graphs.h"
#include "sim/SimControl.h"
#include "tests/common/ChildRun.h"
#include "ui/MainUnit.h"

namespace {

template <class F>
F SimFunction(const char* Lib, const char* Name) {
  void* Handle = dlopen(Lib, RTLD_NOW | RTLD_NOLOAD);
  return Handle == nullptr ? nullptr : reinterpret_cast<F>(dlsym(Handle, Name));
}

QStringList Lines(const QPlainTextEdit* Memo) { return Memo->toPlainText().split('\n', Qt::SkipEmptyParts); }

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine = {};
    Devices = {};
    SimFunction<TSimUsbReset>("libzarusb.so", "SimUsb_Reset")();
    SimFunction<TSimEthReset>("libzarethw.so", "SimEth_Reset")();
    SimFunction<TSimSetBusyNs>("libzarusb.so", "SimUsb_SetBusyNs")(0);
    SimWdm_Reset();
    SerialDir = std::filesystem::temp_directory_path() / ("velmora-ui-" + std::to_string(getpid()));
    std::filesystem::create_directories(SerialDir);
    Form = std::make_unique<TForm1>(QString::fromStdString(SerialDir.string()));
    Form->ErrorBox = [this](const QString& Text) { Errors << Text; };
    Form->BeepSound = [this] { ++Beeps; };
    Form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
  }
  void TearDown() override {
    Form.reset();
    std::filesystem::remove_all(SerialDir);
  }
  int CountLines(const QPlainTextEdit* Memo, const QString& Part) const {
    int N = 0;
    for (const QString& L : Lines(Memo)) N += L.contains(Part) ? 1 : 0;
    return N;
  }
  void SelectBenchmark(const QString& Name) {
    Form->cbBenchmarkList->setCurrentIndex(Form->cbBenchmarkList->findText(Name));
  }

  std::filesystem::path SerialDir;
  std::unique_ptr<TForm1> Form;
  QStringList Errors;
  int Beeps = 0;
};

using velmora_test::CatalogueNames;

TEST_F(WindowTest, StartsUpWithTheCatalogueAndTheCounterLine) {
  EXPECT_EQ(Form->windowTitle(), "Velmora");
  EXPECT_EQ(Form->objectName(), "Form1");
  ASSERT_EQ(Form->cbBenchmarkList->count(), 17);
  ASSERT_EQ(Form->TabControl1->Tabs()->count(), 17);
  for (int I = 0; I < 17; ++I) {
    EXPECT_EQ(Form->cbBenchmarkList->itemText(I), CatalogueNames[I]);
    EXPECT_EQ(Form->TabControl1->Tabs()->tabText(I), CatalogueNames[I]);
  }
  EXPECT_EQ(Form->cbBenchmarkList->currentText(), "DIO_WriteAll()");
  EXPECT_EQ(Form->TabControl1->Tabs()->currentIndex(), 0);
  EXPECT_EQ(Lines(Form->StatusMemo).value(0), "tps=1000000000 max res = 0.00 usec");
  EXPECT_EQ(Engine.BenchRecords.size(), 17u);
  // The list holds each benchmark's probe: a run reads it back from there.
  for (int I = 0; I < 17; ++I)
    EXPECT_EQ(Form->RunHost().ItemProbe(I), Registrations[static_cast<std::size_t>(I)].Probe) << CatalogueNames[I];
  // Detection replaced the design captions; Ethernet is skipped until the box is checked.
  EXPECT_EQ(Form->USBDetectLabel->text(), "USB @ 0");
  EXPECT_EQ(Form->ETHDetectLabel->text(), "ETH Skipped");
  EXPECT_EQ(Form->PCIDetectLabel->text(), "PCI @ 0");
  EXPECT_EQ(Devices.EthHandle, 0u);
}

TEST_F(WindowTest, ControlsHaveTheirDesignStartStates) {
  EXPECT_EQ(QApplication::focusWidget(), Form->CtEdit);
  EXPECT_TRUE(Form->sbx10->isChecked());
  EXPECT_FALSE(Form->sbx1->isChecked());
  EXPECT_FALSE(Form->SpeedButton1->isChecked());
  EXPECT_TRUE(Form->cbTrackWidth->isChecked());
  for (QCheckBox* Box : {Form->ETHCheck, Form->HighPriority, Form->MessageCheck, Form->RandomDelaysCheck,
                         Form->cbShowStdRegion, Form->cbHighContrast})
    EXPECT_FALSE(Box->isChecked()) << Box->objectName().toStdString();
  EXPECT_EQ(Form->rgXmitMode->ItemIndex(), -1);
  EXPECT_EQ(Form->rgBaud->ItemIndex(), -1);
  EXPECT_EQ(Form->SerialCombo->currentText(), "No Serial Port");
  EXPECT_TRUE(Lines(Form->ResultMemo).isEmpty());
}

TEST_F(WindowTest, NopRunFromTheButtonWritesBothPanes) {
  SelectBenchmark("NOP");
  Form->CtEdit->setText("500");
  const int StatusBefore = static_cast<int>(Lines(Form->StatusMemo).size());
  QTest::mouseClick(Form->BenchButton, Qt::LeftButton);
  const QStringList R = Lines(Form->ResultMemo);
  ASSERT_EQ(R.size(), 5);
  EXPECT_EQ(R[1], "NOP benchmark started, 500 passes");
  EXPECT_TRUE(R[2].startsWith(QString::fromUtf8("Shortest call took ")));
  EXPECT_TRUE(R[3].startsWith("Standard Deviation: "));
  EXPECT_TRUE(R[4].endsWith(" Ended"));
  const QStringList S = Lines(Form->StatusMemo).mid(StatusBefore);
  ASSERT_GE(S.size(), 7);
  EXPECT_EQ(S[0], "Process Priority set to NORMAL_PRIORITY_CLASS");
  EXPECT_EQ(S[3], "Acquiring...");
  EXPECT_EQ(S[6], "Sorting");
  EXPECT_EQ(Form->TabControl1->Tabs()->currentIndex(), 16);
  EXPECT_TRUE(Form->BenchButton->isEnabled());
  EXPECT_TRUE(Form->BenchAllButton->isEnabled());
  // The sort reports no progress: the strip keeps the copy's fill until the chart is drawn.
  EXPECT_EQ(Form->pbProgressBar->grab().toImage().pixelColor(0, 0), QColor(0x00, 0x80, 0x00));
  WaitForTheChart();
  EXPECT_EQ(Lines(Form->StatusMemo).last(), "Done");
}

TEST_F(WindowTest, EnterInThePassCountRunsTheTabOnShow) {
  Form->TabControl1->Tabs()->setCurrentIndex(16);
  SelectBenchmark("DIO_ReadAll()");
  Form->CtEdit->setFocus();
  Form->CtEdit->setText("20");
  QTest::keyClick(Form->CtEdit, Qt::Key_Return);
  EXPECT_EQ(CountLines(Form->ResultMemo, "NOP benchmark started, 20 passes"), 1);
}

TEST_F(WindowTest, BadPassCountShowsTheErrorAndLeavesTheWindowUsable) {
  SelectBenchmark("NOP");
  Form->CtEdit->setText("abc");
  QTest::mouseClick(Form->BenchButton, Qt::LeftButton);
  ASSERT_EQ(Errors.size(), 1);
  EXPECT_EQ(Errors[0], "'abc' is not a valid integer value");
  EXPECT_TRUE(Form->BenchButton->isEnabled());
  Form->CtEdit->setText("10");
  QTest::mouseClick(Form->BenchButton, Qt::LeftButton);
  EXPECT_EQ(CountLines(Form->ResultMemo, "benchmark started"), 1);
}

TEST_F(WindowTest, MissingDeviceBeepsOnce) {
  SelectBenchmark("ZUK_DIO_ReadAll()");
  QTest::mouseClick(Form->BenchButton, Qt::LeftButton);
  EXPECT_EQ(Beeps, 1);
  EXPECT_EQ(Lines(Form->ResultMemo).size(), 1);
}

// During a run that pumps messages the buttons that stay enabled, Enter and "Redetect" reach
// their handlers; none may start a second run.
TEST_F(WindowTest, NoRunStartsInsideARunThatPumpsMessages) {
  SimFunction<TSimSetBusyNs>("libzarusb.so", "SimUsb_SetBusyNs")(100000);  // 0.1 ms a call
  SelectBenchmark("DIO_ReadAll()");
  Form->MessageCheck->setChecked(true);
  Form->CtEdit->setText("2500");
  int Fired = 0;
  QMetaObject::invokeMethod(
      Form.get(),
      [&] {
        ++Fired;
        QTest::keyClick(Form->CtEdit, Qt::Key_Return);
        Form->ButtonRunThisOne->click();
        Form->RedetectButton->click();
      },
      Qt::QueuedConnection);
  QTest::mouseClick(Form->BenchButton, Qt::LeftButton);
  EXPECT_EQ(Fired, 1);
  EXPECT_EQ(CountLines(Form->ResultMemo, "benchmark started"), 1);
  EXPECT_EQ(Beeps, 2);
  EXPECT_EQ(Engine.BenchRecords[1].Passes.size(), 2500u);
  EXPECT_TRUE(Form->BenchButton->isEnabled());
  EXPECT_TRUE(Form->cbHighContrast->isVisible());
}

TEST_F(WindowTest, EscActsOnlyWhenNoControlHasTheFocus) {
  Graph.GraphBusy = true;
  Form->CtEdit->setFocus();
  QTest::keyClick(Form->CtEdit, Qt::Key_Escape);
  EXPECT_FALSE(Graph.GraphAbort);
  Graph.GraphBusy = false;
  SelectBenchmark("NOP");
  Form->CtEdit->setText("10");
  QTest::mouseClick(Form->BenchButton, Qt::LeftButton);  // disabled for its run: the window takes the focus
  ASSERT_EQ(QApplication::focusWidget(), Form.get());
  Graph.GraphBusy = true;
  QTest::keyClick(Form.get(), Qt::Key_Escape);
  EXPECT_TRUE(Graph.GraphAbort);
  Graph.GraphBusy = false;
  Graph.GraphAbort = false;
}

TEST_F(WindowTest, ClosingWhileConnectedDisconnectsOnce) {
  Form->ETHCheck->click();
  ASSERT_NE(Devices.EthHandle, 0u);
  EXPECT_EQ(Form->ETHDetectLabel->text(), "127.0.0.1");
  ASSERT_EQ(SimFunction<TSimEthOpenCount>("libzarethw.so", "SimEth_OpenCount")(), 1);
  Form.reset();
  EXPECT_EQ(SimFunction<TSimEthOpenCount>("libzarethw.so", "SimEth_OpenCount")(), 0);
}

TEST_F(WindowTest, ClosingWithoutAConnectionCallsNoEthernetEntry) {
  auto Clear = SimFunction<TSimClearLog>("libzarethw.so", "SimEth_ClearLog");
  auto Count = SimFunction<TSimCallCount>("libzarethw.so", "SimEth_CallCount");
  Clear();
  Form.reset();
  EXPECT_EQ(Count(), 0);
}

}  // namespace

namespace {

// Closing the window while a run pumps messages stops the run at its next pass, without an error
// box, and the window can then be destroyed as at the end of the program.
TEST_F(WindowTest, ClosingDuringAPumpingRunStopsTheRun) {
  SimFunction<TSimSetBusyNs>("libzarusb.so", "SimUsb_SetBusyNs")(100000);
  SelectBenchmark("DIO_ReadAll()");
  Form->MessageCheck->setChecked(true);
  Form->CtEdit->setText("100000");  // ten seconds if it were not stopped
  QMetaObject::invokeMethod(
      Form.get(), [&] { Form->close(); }, Qt::QueuedConnection);
  QTest::mouseClick(Form->BenchButton, Qt::LeftButton);
  EXPECT_FALSE(Form->isVisible());
  EXPECT_TRUE(Errors.isEmpty());
  EXPECT_TRUE(Engine.BenchRecords[1].Passes.empty());
  EXPECT_EQ(CountLines(Form->ResultMemo, "Ended"), 0);
  EXPECT_FALSE(Engine.RunActive);
  Form.reset();
}

}  // namespace

namespace {

// Runs Action once, from inside the message processing of the render's stage report Stage.
void AtStage(TForm1& Form, const QString& Stage, std::function<void()> Action) {
  auto Fired = std::make_shared<bool>(false);
  QObject::connect(Form.StatusMemo, &QPlainTextEdit::textChanged, &Form, [&Form, Stage, Action, Fired] {
    if (*Fired || Lines(Form.StatusMemo).value(Lines(Form.StatusMemo).size() - 1) != Stage) return;
    *Fired = true;
    QMetaObject::invokeMethod(&Form, Action, Qt::QueuedConnection);
  });
}

// A run asked for from a render's stage report waits for the render's end and then starts, once,
// whatever number of clicks and Enters arrived; the render ends normally first.
TEST_F(WindowTest, ARunAskedForDuringARenderStartsOnceWhenTheRenderHasEnded) {
  SelectBenchmark("NOP");
  Form->CtEdit->setText("3000");
  QTest::mouseClick(Form->BenchButton, Qt::LeftButton);
  Form->CtEdit->setText("10");
  bool AskedInsideTheRender = false;
  AtStage(*Form, "Histogram Graphing...", [this, &AskedInsideTheRender] {
    AskedInsideTheRender = Graph.Rendering;
    Form->BenchButton->click();
    QTest::keyClick(Form->CtEdit, Qt::Key_Return);
    Form->BenchAllButton->click();
    Form->BenchButton->click();
  });
  WaitForTheChart();
  EXPECT_TRUE(AskedInsideTheRender);
  EXPECT_EQ(Beeps, 0);
  EXPECT_EQ(CountLines(Form->ResultMemo, "benchmark started"), 2);
  EXPECT_EQ(CountLines(Form->ResultMemo, "NOP benchmark started, 10 passes"), 1);
  EXPECT_EQ(Engine.BenchRecords[16].Passes.size(), 10u);
  const QStringList S = Lines(Form->StatusMemo);
  const qsizetype Histogram = S.indexOf("Histogram Graphing...");
  const qsizetype Done = S.indexOf("Done", Histogram);
  const qsizetype SecondRun =
      S.indexOf("Message Queue IGNORED in loop.", S.indexOf("Message Queue IGNORED in loop.") + 1);
  EXPECT_LT(Histogram, Done);
  EXPECT_LT(Done, SecondRun) << "the run started before the render ended";
  EXPECT_EQ(CountLines(Form->StatusMemo, "Graphing aborted by user."), 0);
  EXPECT_TRUE(Errors.isEmpty());
}

// A run waiting for the render's end is dropped when the window closes during the render.
TEST_F(WindowTest, ARunWaitingForARenderIsDroppedWhenTheWindowCloses) {
  SelectBenchmark("NOP");
  Form->CtEdit->setText("3000");
  QTest::mouseClick(Form->BenchButton, Qt::LeftButton);
  AtStage(*Form, "Histogram Graphing...", [this] {
    Form->BenchButton->click();
    Form->close();
  });
  WaitForTheChart();
  EXPECT_EQ(CountLines(Form->ResultMemo, "benchmark started"), 1);
  EXPECT_EQ(Lines(Form->StatusMemo).last(), "Done");
}

// The panes are read-only but keep Enter for themselves: it starts nothing from there.
TEST_F(WindowTest, EnterInATextPaneStartsNothing) {
  Form->TabControl1->Tabs()->setCurrentIndex(16);
  Form->CtEdit->setText("10");
  for (QPlainTextEdit* Memo : {Form->ResultMemo, Form->StatusMemo}) {
    Memo->setFocus();
    QTest::keyClick(Memo, Qt::Key_Return);
    QTest::keyClick(Memo, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(QApplication::focusWidget(), Memo);
  }
  WaitForTheChart();
  EXPECT_EQ(CountLines(Form->ResultMemo, "benchmark started"), 0);
  EXPECT_EQ(Beeps, 0);
  Form->CtEdit->setFocus();
  QTest::keyClick(Form->CtEdit, Qt::Key_Return);  // where the design routes Enter, it still runs
  EXPECT_EQ(CountLines(Form->ResultMemo, "NOP benchmark started, 10 passes"), 1);
}

// Clicks on empty panel space and on the chart leave the focus where it was; a run moves it to
// the window only from the run button that the run disables.
TEST_F(WindowTest, OnlyADisabledRunButtonHandsTheFocusToTheWindow) {
  SelectBenchmark("NOP");
  Form->TabControl1->Tabs()->setCurrentIndex(16);
  Form->CtEdit->setText("10");
  Form->CtEdit->setFocus();
  QTest::mouseClick(Form->Panel1, Qt::LeftButton, {}, QPoint(124, 137));  // right of "Amount of data to take:"
  EXPECT_EQ(QApplication::focusWidget(), Form->CtEdit);
  QTest::mouseClick(Form->drawPane, Qt::LeftButton, {}, QPoint(100, 100));
  EXPECT_EQ(QApplication::focusWidget(), Form->CtEdit);

  QTest::keyClick(Form->CtEdit, Qt::Key_Return);
  ASSERT_EQ(CountLines(Form->ResultMemo, "benchmark started"), 1);
  EXPECT_EQ(QApplication::focusWidget(), Form->CtEdit);
  QTest::mouseClick(Form->ButtonRunThisOne, Qt::LeftButton);
  ASSERT_EQ(CountLines(Form->ResultMemo, "benchmark started"), 2);
  EXPECT_EQ(QApplication::focusWidget(), Form->ButtonRunThisOne);
  for (QPushButton* Button : {Form->BenchButton, Form->BenchAllButton}) {
    Button->setFocus();
    QTest::mouseClick(Button, Qt::LeftButton);
    EXPECT_EQ(QApplication::focusWidget(), Form.get()) << Button->objectName().toStdString();
  }
}

// Tab walks the design's order: the left panel, the two panes, the tabs, the page's button, and
// round again; a radio group counts as one stop however many of its items take the focus.
TEST_F(WindowTest, TabWalksTheDesignsKeyboardOrder) {
  Form->RedetectButton->setFocus();
  QStringList Stops;
  for (int I = 0; I < 40 && (Stops.isEmpty() || QApplication::focusWidget() != Form->RedetectButton); ++I) {
    QWidget* Focus = QApplication::focusWidget();
    ASSERT_NE(Focus, nullptr);
    EXPECT_EQ(qobject_cast<QToolButton*>(Focus), nullptr) << "a stop on a tool button";
    const bool Radio = qobject_cast<QRadioButton*>(Focus) != nullptr;
    const QString Name = Radio ? Focus->parentWidget()->objectName() : Focus->objectName();
    if (Stops.isEmpty() || Stops.last() != Name) Stops << Name;
    QTest::keyClick(Focus, Qt::Key_Tab);
  }
  const QStringList Expected = {"RedetectButton",    "ETHCheck",          "CtEdit",          "BenchButton",
                                "HighPriority",      "cbTrackWidth",      "cbBenchmarkList", "BenchAllButton",
                                "ButtonDumpTabular", "RandomDelaysCheck", "MessageCheck",    "SerialCombo",
                                "cbShowStdRegion",   "rgXmitMode",        "rgBaud",          "cbHighContrast",
                                "ResultMemo",        "StatusMemo",        "TabControl1Tabs", "ButtonRunThisOne"};
  EXPECT_EQ(Stops.join(" ").toStdString(), Expected.join(" ").toStdString());
}

// As an unprivileged user (no CAP_SYS_NICE, RLIMIT_NICE 0) a checked "High Process Priority" is
// refused: the status pane says so with the system's reason, and the chart's priority line is the
// one of a normal run.
TEST_F(WindowTest, ARefusedHighPriorityIsShownAsRefused) {
  if (!velmora_test::InChildRun()) {
    if (geteuid() != 0) GTEST_SKIP() << "switching to an unprivileged user needs root";
    velmora_test::RunThisTestAsUnprivilegedUser();
    return;
  }
  ASSERT_NE(geteuid(), 0u);
  rlimit Limit{};
  ASSERT_EQ(getrlimit(RLIMIT_NICE, &Limit), 0);
  if (Limit.rlim_cur > 20) GTEST_SKIP() << "RLIMIT_NICE lets this user raise its priority";
  const auto Render = [this] {
    Form->RunHost().ChartStale();
    WaitForTheChart();
    return Form->drawPane->Image().copy();
  };
  SelectBenchmark("NOP");
  Form->CtEdit->setText("10");
  Form->HighPriority->setChecked(true);
  QTest::mouseClick(Form->BenchButton, Qt::LeftButton);
  const QString Reason = QString::fromLocal8Bit(std::strerror(EACCES)) + " (needs CAP_SYS_NICE or root)";
  EXPECT_EQ(CountLines(Form->StatusMemo, "Process Priority HIGH_PRIORITY_CLASS refused by the system: " + Reason), 1);
  EXPECT_EQ(CountLines(Form->StatusMemo, "Thread Priority HIGH_PRIORITY_CLASS refused by the system: " + Reason), 1);
  EXPECT_EQ(CountLines(Form->StatusMemo, "set to HIGH_PRIORITY_CLASS"), 0);
  const QImage Refused = Render();
  Engine.BenchRecords[16].HighPriority = false;  // the same record as a run at normal priority
  const QImage Normal = Render();
  EXPECT_FALSE(Refused.isNull());
  EXPECT_TRUE(Refused == Normal) << "the chart claims a priority the run did not have";
}

// Closing during a render lets the render end and the window go without a crash.
TEST_F(WindowTest, ClosingDuringARenderEndsCleanly) {
  SelectBenchmark("NOP");
  Form->CtEdit->setText("3000");
  QTest::mouseClick(Form->BenchButton, Qt::LeftButton);
  AtStage(*Form, "Sorted Bar Graphing...", [this] { Form->close(); });
  WaitForTheChart();
  EXPECT_FALSE(Form->isVisible());
  // The close came inside the sorted bars, which it stopped; the render then ran to its end.
  EXPECT_EQ(CountLines(Form->StatusMemo, "Graphing aborted by user."), 1);
  EXPECT_EQ(Lines(Form->StatusMemo).last(), "Done");
  EXPECT_FALSE(Graph.Rendering);
  EXPECT_FALSE(Graph.GraphBusy);
  EXPECT_TRUE(Errors.isEmpty());
  Form.reset();
  velmora_test::ReachIdle();  // an idle moment after the window is gone must not reach it
}

}  // namespace

namespace {

// Every benchmark with the substitutes: the ones with a device run in catalogue order, the serial
// one (no port open) is refused with a beep, and the last tab is left on show.
TEST_F(WindowTest, RunAllRunsEveryAvailableBenchmarkInOrder) {
  Form->ETHCheck->click();
  ASSERT_NE(Devices.EthHandle, 0u);
  Form->CtEdit->setText("30");
  QTest::mouseClick(Form->BenchAllButton, Qt::LeftButton);
  EXPECT_EQ(CountLines(Form->ResultMemo, "benchmark started, 30 passes"), 16);
  EXPECT_EQ(Beeps, 1);
  EXPECT_TRUE(Engine.BenchRecords[15].Passes.empty());
  for (int I : {0, 7, 10, 12, 13, 16})
    EXPECT_EQ(Engine.BenchRecords[static_cast<std::size_t>(I)].Passes.size(), 30u) << I;
  EXPECT_EQ(Form->TabControl1->Tabs()->currentIndex(), 16);
  EXPECT_TRUE(Errors.isEmpty());
  WaitForTheChart();
  EXPECT_EQ(Lines(Form->StatusMemo).last(), "Done");
}

}  // namespace
