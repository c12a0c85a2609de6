// Guards Run Details' interleaved comparison as a user makes it: a table that is the engine's verdict
// on the blocks the run exported (not figures of some other run), a Stop that leaves no verdict and
// a window whose next run is not stopped, sides refused before a pass with the reason, the main
// window's last runs put back, and an export of the command line's set of files.
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QSpinBox>
#include <QTimer>
#include <algorithm>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "DetailsFixture.h"
#include "engine/files/RunExport.h"
#include "engine/stats/ComparisonCells.h"
#include "engine/stats/ComparisonRows.h"
#include "tests/common/FileBytes.h"
#include "ui/ComparePage.h"

namespace {

using velmora_test::Nop;
using velmora_test::RunDetailsTest;

class CompareTest : public RunDetailsTest {
 protected:
  TComparePage* Page() const { return Details()->findChild<TComparePage*>("ComparePage"); }
  template <class T>
  T* Control(const char* Name) const {
    return Details()->findChild<T*>(Name);
  }
  QString Text(const char* Label) const { return Control<QLabel>(Label)->text(); }
  // Side A is the benchmark on show: NOP after a run of 100 passes.
  void ShowNop() {
    Run("NOP", "100");
    Link->Open();
    ASSERT_NE(Page(), nullptr);
  }
  void Against(const QString& Benchmark, const QString& Passes, int BlockPasses) {
    Control<QRadioButton>("CompareAgainstBenchmark")->setChecked(true);
    auto* List = Control<QComboBox>("CompareBenchmark");
    List->setCurrentIndex(List->findText(Benchmark));
    ASSERT_GE(List->currentIndex(), 0) << Benchmark.toStdString();
    Control<QLineEdit>("ComparePasses")->setText(Passes);
    Control<QSpinBox>("CompareBlockPasses")->setValue(BlockPasses);
  }
  void AgainstLibrary(const QString& Path, const QString& Passes, int BlockPasses) {
    Control<QRadioButton>("CompareAgainstLibrary")->setChecked(true);
    Control<QLineEdit>("CompareLibraryPath")->setText(Path);
    Control<QLineEdit>("ComparePasses")->setText(Passes);
    Control<QSpinBox>("CompareBlockPasses")->setValue(BlockPasses);
  }
  // Every progress text shown while the comparison ran, in order, without repeats.
  QStringList RunWatchingProgress(const std::function<void(const QString&)>& OnProgress = {}) {
    QStringList Seen;
    QTimer Watch;
    QObject::connect(&Watch, &QTimer::timeout, [&] {
      const QString P = Text("CompareProgress");
      if (!P.isEmpty() && (Seen.isEmpty() || Seen.back() != P)) Seen << P;
      if (OnProgress) OnProgress(P);
    });
    Watch.start(0);
    Control<QPushButton>("CompareRunButton")->click();
    Watch.stop();
    return Seen;
  }
  QStringList Row(int R) const {
    QStringList Cells;
    auto* T = Control<QTableWidget>("CompareTable");
    for (int C = 0; C < T->columnCount(); ++C) Cells << (T->item(R, C) != nullptr ? T->item(R, C)->text() : QString());
    return Cells;
  }
  int Rows() const { return Control<QTableWidget>("CompareTable")->rowCount(); }
};

// Each block's figures from an exported CSV of a side (block,pass,start_us,end_us,duration_ns,status).
std::vector<TSummary> BlocksOf(const std::string& CsvPath) {
  std::ifstream In(CsvPath);
  std::string Line;
  std::getline(In, Line);
  EXPECT_EQ(Line, "block,pass,start_us,end_us,duration_ns,status") << CsvPath;
  std::map<int, std::vector<double>> Durations;
  while (std::getline(In, Line)) {
    std::stringstream Fields(Line);
    std::string Block, Pass, Start, End, DurationNs;
    std::getline(Fields, Block, ',');
    std::getline(Fields, Pass, ',');
    std::getline(Fields, Start, ',');
    std::getline(Fields, End, ',');
    std::getline(Fields, DurationNs, ',');
    Durations[std::stoi(Block)].push_back(static_cast<double>(std::stoll(DurationNs)) *
                                          (1000000.0 * Engine.TickSeconds));
  }
  std::vector<TSummary> Blocks;
  for (auto& [Repeat, D] : Durations) {
    std::sort(D.begin(), D.end());
    Blocks.push_back(SummarizeAscending(D, Engine.PerfFrequency));
  }
  return Blocks;
}

TEST_F(CompareTest, RunsToTheEndAndItsTableIsTheEnginesVerdictOnTheExportedBlocks) {
  ShowNop();
  // Before any comparison the table is headed by its columns' names, not by numbers.
  auto* Table = Control<QTableWidget>("CompareTable");
  const QStringList Empty = {"percentile", "A (µs)", "B (µs)", "change", "ratio (95 % interval)", "p", "verdict"};
  for (int C = 0; C < Table->columnCount(); ++C) EXPECT_EQ(Table->horizontalHeaderItem(C)->text(), Empty[C]);
  Against("DIO_ReadAll()", "120", 20);
  bool StopEnabledDuring = false, RunEnabledDuring = true;
  const QStringList Seen = RunWatchingProgress([&](const QString&) {
    StopEnabledDuring = StopEnabledDuring || Control<QPushButton>("CompareStopButton")->isEnabled();
    RunEnabledDuring = RunEnabledDuring && Control<QPushButton>("CompareRunButton")->isEnabled();
  });
  ASSERT_TRUE(Errors.isEmpty()) << Errors.join("; ").toStdString();
  // Pair 1 runs A first, pair 2 B first: the order that meets a steady drift alike.
  EXPECT_TRUE(Seen.contains("Block pair 1 of 6: NOP (A)")) << Seen.join(" | ").toStdString();
  EXPECT_TRUE(Seen.contains("Block pair 2 of 6: DIO_ReadAll() (B)")) << Seen.join(" | ").toStdString();
  EXPECT_TRUE(Seen.contains("Block pair 6 of 6: NOP (A)")) << Seen.join(" | ").toStdString();
  EXPECT_TRUE(StopEnabledDuring);
  EXPECT_FALSE(RunEnabledDuring);
  EXPECT_TRUE(Text("CompareMessage").contains("NOP against DIO_ReadAll() (versus)"))
      << Text("CompareMessage").toStdString();
  EXPECT_TRUE(Text("CompareMessage").contains("sign test over 6 block pairs")) << Text("CompareMessage").toStdString();
  // The main window's last NOP run is back, on show as before.
  EXPECT_EQ(Engine.BenchRecords[Nop].Passes.size(), 100u);
  EXPECT_EQ(Form->SelectedTabIndex(), Nop);

  const std::filesystem::path Base = Dir / "cmp";
  SavePath = QString::fromStdString(Base.string());
  Control<QPushButton>("CompareExportButton")->click();
  ASSERT_TRUE(Errors.isEmpty()) << Errors.join("; ").toStdString();
  const std::vector<TSummary> A = BlocksOf(SweepCsvPath(Base.string() + ".csv", "NOP"));
  const std::vector<TSummary> B = BlocksOf(SweepCsvPath(Base.string() + ".csv", "DIO_ReadAll()"));
  ASSERT_EQ(A.size(), 6u);
  ASSERT_EQ(B.size(), 6u);
  const std::vector<TComparisonRow> Expected = BlockRows(A, B, Engine.PerfFrequency);
  ASSERT_EQ(Rows(), static_cast<int>(Expected.size()));
  for (std::size_t R = 0; R < Expected.size(); ++R) {
    const TComparisonCells X = ComparisonCellsOf(Expected[R], Engine.DecimalSeparator);
    const QStringList Want = {QString::fromStdString(X.Percentile), QString::fromStdString(X.Now),
                              QString::fromStdString(X.Then),       QString::fromStdString(X.Change),
                              QString::fromStdString(X.Ratio),      QString::fromStdString(X.P),
                              QString::fromStdString(X.Verdict)};
    EXPECT_EQ(Row(static_cast<int>(R)), Want) << "row " << R;
  }
  // With no busy time, every DIO_ReadAll() call still crosses into the library, where NOP reads the
  // counter twice: NOP is faster at the median in every pair.
  EXPECT_EQ(Row(1)[6], "faster");
}

struct TStopCase {
  const char* Name;
  bool CloseWindow;  // closes Run Details instead of pressing Stop
};

class CompareStopTest : public CompareTest, public ::testing::WithParamInterface<TStopCase> {};

// Stopped in the middle, by Stop or by closing the window the page is on: no verdict, the main
// window's runs back, and the next runs not stopped at once by the flag left set.
TEST_P(CompareStopTest, LeavesNoVerdictAndTheNextRunsRun) {
  ShowNop();
  Against("DIO_ReadAll()", "400", 20);
  const QPointer<TRunDetails> Window = Details();
  bool Stopped = false;
  RunWatchingProgress([&](const QString& P) {
    if (Stopped || !P.startsWith("Block pair 3 of 20")) return;
    Stopped = true;
    if (GetParam().CloseWindow)
      Window->close();
    else
      Control<QPushButton>("CompareStopButton")->click();
  });
  ASSERT_TRUE(Stopped) << "the run ended before its third block pair";
  // The blocks ended where it stopped, not after all 40.
  EXPECT_LE(Form->ResultMemo->toPlainText().count("benchmark started, 20 passes"), 6);
  EXPECT_FALSE(Engine.StopRequested);
  EXPECT_FALSE(Engine.RunActive);
  EXPECT_EQ(Engine.BenchRecords[Nop].Passes.size(), 100u);
  if (!GetParam().CloseWindow) {
    EXPECT_TRUE(Text("CompareMessage").startsWith("Stopped: ")) << Text("CompareMessage").toStdString();
    EXPECT_EQ(Rows(), 0);
    EXPECT_FALSE(Control<QPushButton>("CompareExportButton")->isEnabled());
    EXPECT_TRUE(Control<QPushButton>("CompareRunButton")->isEnabled());
    EXPECT_FALSE(Control<QPushButton>("CompareStopButton")->isEnabled());
  }
  QTest::qWait(0);  // a closed window goes
  // The window's own runs, and the next comparison, run to their end.
  Run("NOP", "30");
  EXPECT_EQ(Engine.BenchRecords[Nop].Passes.size(), 30u);
  Link->Open();
  Against("DIO_ReadAll()", "40", 20);
  RunWatchingProgress();
  EXPECT_EQ(Rows(), 7);
  EXPECT_TRUE(Errors.isEmpty()) << Errors.join("; ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Ways, CompareStopTest,
                         ::testing::Values(TStopCase{"StopButton", false}, TStopCase{"WindowClosed", true}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

struct TRefusalCase {
  const char* Name;
  bool Library;         // against a library file (Against is its path; "@" the scratch folder) or a benchmark
  std::string Against;  // "" with a benchmark: one whose device is missing here
  const char* Says;
};

class CompareRefusalTest : public CompareTest, public ::testing::WithParamInterface<TRefusalCase> {};

// Refused sides: the reason is said, no table and no export are left, and the main window's
// last runs stay as they were.
TEST_P(CompareRefusalTest, SaysWhyAndLeavesNoVerdict) {
  const TRefusalCase& Case = GetParam();
  Run("DIO_ReadAll()", "100");
  Link->Open();
  ASSERT_NE(Page(), nullptr);
  std::string Path = Case.Against;
  if (Path.rfind("@", 0) == 0) Path = (Dir / Path.substr(2)).string();
  { std::ofstream(Dir / "broken.so") << "not a library\n"; }
  if (Case.Library) {
    AgainstLibrary(QString::fromStdString(Path), "40", 20);
  } else {
    QString Missing;
    for (int I = 0; I < Form->cbBenchmarkList->count() && Missing.isEmpty(); ++I)
      if (!Form->RunHost().DeviceAvailable(Form->cbBenchmarkList->itemText(I).toStdString()))
        Missing = Form->cbBenchmarkList->itemText(I);
    ASSERT_FALSE(Missing.isEmpty()) << "every device is here";
    Against(Missing, "40", 20);
  }
  const int DioIndex = Form->cbBenchmarkList->findText("DIO_ReadAll()");
  RunWatchingProgress();
  EXPECT_TRUE(Text("CompareMessage").contains(Case.Says)) << Text("CompareMessage").toStdString();
  EXPECT_EQ(Rows(), 0);
  EXPECT_FALSE(Control<QPushButton>("CompareExportButton")->isEnabled());
  EXPECT_EQ(Engine.BenchRecords[static_cast<std::size_t>(DioIndex)].Passes.size(), 100u);
  EXPECT_FALSE(Engine.RunActive);
  // Refused before the first pass of either side.
  EXPECT_EQ(Form->ResultMemo->toPlainText().count("benchmark started, 20 passes"), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Sides, CompareRefusalTest,
    ::testing::Values(TRefusalCase{"NotALibrary", true, "@/broken.so", "Not run: The second library file"},
                      TRefusalCase{"NoSuchFile", true, "@/none.so", "does not load"},
                      TRefusalCase{"TheLibraryLoaded", true, std::string(VELMORA_SIM_DIR) + "/libzarusb.so",
                                   "is the very library already loaded"},
                      TRefusalCase{"NoFileChosen", true, "", "Not run: Choose the second file"},
                      TRefusalCase{"MissingDevice", false, "", "Not compared: "}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// A second copy of the device library is side A, the file tried against the library loaded (side
// B), as --library and --versus-library bind them; the export is the command line's set of files for
// such a run: the JSON of both sides with the comparison, a CSV of each side's blocks (the
// second "_B"), and the summary.
TEST_F(CompareTest, ASecondLibraryFileExportsTheCommandLinesFiles) {
  Run("DIO_ReadAll()", "100");
  Link->Open();
  const std::filesystem::path Copy = Dir / "copy.so";
  std::filesystem::copy_file(std::string(VELMORA_SIM_DIR) + "/libzarusb.so", Copy);
  AgainstLibrary(QString::fromStdString(Copy.string()), "120", 20);
  RunWatchingProgress();
  ASSERT_EQ(Rows(), 7) << Text("CompareMessage").toStdString();
  const std::filesystem::path Base = Dir / "v";
  SavePath = QString::fromStdString(Base.string());
  Control<QPushButton>("CompareExportButton")->click();
  ASSERT_TRUE(Errors.isEmpty()) << Errors.join("; ").toStdString();
  for (const char* File : {"v.json", "v_DIO_ReadAll.csv", "v_DIO_ReadAll_B.csv", "v.md"})
    EXPECT_TRUE(std::filesystem::exists(Dir / File)) << File;
  const nlohmann::json J = nlohmann::json::parse(velmora_test::FileText((Dir / "v.json").string()));
  ASSERT_EQ(J["benchmarks"].size(), 2u);
  EXPECT_EQ(J["benchmarks"][0]["blocks"].size(), 6u);
  EXPECT_EQ(J["benchmarks"][1]["blocks"].size(), 6u);
  const nlohmann::json& C = J["comparison"];
  EXPECT_EQ(C["mode"], "versus");
  EXPECT_EQ(C["now"], "DIO_ReadAll() with " + Copy.string());
  EXPECT_EQ(C["sides"][0]["library"]["path"], Copy.string());
  EXPECT_EQ(C["sides"][0]["library"]["size_bytes"], std::filesystem::file_size(Copy));
  EXPECT_TRUE(C["sides"][1]["library"].is_object());
  // The window shows both files with their hashes.
  EXPECT_TRUE(
      Text("CompareMessage").contains(QString::fromStdString("A: DIO_ReadAll() with " + Copy.string() + "; library ")))
      << Text("CompareMessage").toStdString();
  EXPECT_TRUE(
      Text("CompareMessage").contains(QString::fromStdString(C["sides"][1]["library"]["sha256"].get<std::string>())))
      << Text("CompareMessage").toStdString();
  EXPECT_NE(C["percentiles"]["50"]["test"].get<std::string>().find("sign test over 6 block pairs"), std::string::npos);
  EXPECT_EQ(C["percentiles"]["99"]["verdict"], "cannot judge");  // twenty passes hold no p99
  const std::string Md = velmora_test::FileText((Dir / "v.md").string());
  EXPECT_NE(Md.find("| p50 |"), std::string::npos) << Md;
  // The plot draws both sides.
  Details()->findChild<QTabWidget*>("DetailsPages")->setCurrentIndex(2);
  EXPECT_GT(ColumnsShowing(TRunDetails::CurrentColor, "ComparePlot"), 0);
  EXPECT_GT(ColumnsShowing(TRunDetails::BaselineColor, "ComparePlot"), 0);
}

}  // namespace
