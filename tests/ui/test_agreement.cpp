// Guards one duration, one text across the whole tool: the result pane, the chart's labels, both
// logs, the details table and the export wrote one pass of exactly 40,095 ns as "40.09" in one
// place and "40.10" (or "40.095") in another. A DIO_ReadAll() run of 1,577 passes on the
// substitute library, through the real window, must agree digit for digit with its own CSV.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "ChartWait.h"
#include "devices/Devices.h"
#include "engine/Engine.h"
#include "engine/stats/RunSummary.h"
#include "tests/common/FileBytes.h"
#include "ui/MainUnit.h"
#include "ui/RunDetails.h"
#include "ui/RunDetailsLink.h"

namespace fs = std::filesystem;

namespace {

using velmora_test::FileText;

std::vector<std::string> Split(const std::string& Text, const std::string& Separator) {
  std::vector<std::string> Out;
  for (std::size_t From = 0, End; From < Text.size(); From = End + Separator.size()) {
    End = Text.find(Separator, From);
    if (End == std::string::npos) End = Text.size();
    Out.push_back(Text.substr(From, End - From));
  }
  return Out;
}

// Whole nanoseconds as µs with Decimals decimals, a 5 after the last rounding up: the text every
// figure must have, worked out here apart from the tool.
std::string Exact(int64_t Ns, int Decimals) {
  const int64_t Unit = Decimals == 2 ? 10 : 1;
  const int64_t Value = (Ns + Unit / 2) / Unit;
  std::string Digits = std::to_string(Value);
  while (Digits.size() <= static_cast<std::size_t>(Decimals)) Digits.insert(Digits.begin(), '0');
  Digits.insert(Digits.end() - Decimals, Engine.DecimalSeparator);
  return Digits;
}

class Agreement : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine = {};
    Devices = {};
    Home = fs::temp_directory_path() / ("velmora-agree-" + std::to_string(getpid()));
    fs::remove_all(Home);
    fs::create_directories(Home / "Desktop");
    OldHome = std::getenv("HOME") != nullptr ? std::getenv("HOME") : "";
    setenv("HOME", Home.c_str(), 1);
    Form = std::make_unique<TForm1>(QString::fromStdString(Home.string()));
    Form->ErrorBox = [this](const QString& Text) { Errors << Text; };
    Form->BeepSound = [] {};
    Form->DetailsLink->Source.AskSavePath = [this](QWidget*, const QString&, const QString&, const QString&) {
      return QString::fromStdString((Home / "export").string());
    };
    Form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
  }
  void TearDown() override {
    Form.reset();
    setenv("HOME", OldHome.c_str(), 1);
    fs::remove_all(Home);
  }
  fs::path Log(const std::string& Ending) const {
    for (const auto& E : fs::directory_iterator(Home / "Desktop"))
      if (E.path().extension() == Ending) return E.path();
    return {};
  }

  fs::path Home;
  std::string OldHome;
  std::unique_ptr<TForm1> Form;
  QStringList Errors;
};

TEST_F(Agreement, WindowLogsDetailsAndExportWriteEachDurationAlike) {
  constexpr int ReadAll_ = 1;  // DIO_ReadAll() in the list
  Form->cbBenchmarkList->setCurrentIndex(ReadAll_);
  Form->CtEdit->setText("1577");
  Form->BenchButton->click();
  WaitForTheChart();
  Form->ButtonDumpTabular->click();
  TRunDetails* Details = Form->DetailsLink->Open();
  Details->Export();
  ASSERT_TRUE(Errors.isEmpty()) << Errors.join("|").toStdString();

  // The export's CSV is the reference: every duration in whole nanoseconds.
  const std::vector<std::string> Rows = Split(FileText((Home / "export.csv").string()), "\n");
  ASSERT_EQ(Rows.size(), 1578u);
  std::vector<int64_t> Ns;
  for (std::size_t I = 1; I < Rows.size(); ++I) Ns.push_back(std::stoll(Split(Rows[I], ",")[3]));
  std::vector<int64_t> Descending = Ns;
  std::sort(Descending.rbegin(), Descending.rend());
  const int64_t Min = Descending.back(), Max = Descending.front();

  const std::vector<std::string> Raw = Split(FileText(Log(".rawlog").string()), "\r\n");
  const std::vector<std::string> Sorted = Split(FileText(Log(".sortedlog").string()), "\r\n");
  ASSERT_EQ(Raw.size(), Ns.size());
  ASSERT_EQ(Sorted.size(), Ns.size());
  for (std::size_t I = 0; I < Ns.size(); ++I) {
    ASSERT_EQ(Raw[I], Exact(Ns[I], 2)) << "raw line " << I << " of " << Ns[I] << " ns";
    ASSERT_EQ(Sorted[I], Exact(Descending[I], 2)) << "sorted line " << I;
  }

  const std::string Pane = Form->ResultMemo->toPlainText().toStdString();
  EXPECT_NE(Pane.find("Shortest call took " + Exact(Min, 2) + "\u00B5s, Longest took " + Exact(Max, 2) + "\u00B5s"),
            std::string::npos)
      << Pane;
  const TbufType& Rec = Engine.BenchRecords[ReadAll_];
  EXPECT_EQ(Rec.MinText, Exact(Min, 2));  // the chart's labels of the shortest and longest pass
  EXPECT_EQ(Rec.MaxText, Exact(Max, 2));

  auto* Table = Details->findChild<QTableWidget*>("SummaryTable");
  auto Cell = [&](const QString& Row) {
    return Table->item(static_cast<int>(TRunDetails::RowNames.indexOf(Row)), 0)->text().toStdString();
  };
  std::vector<int64_t> Ascending(Descending.rbegin(), Descending.rend());
  const int64_t N = static_cast<int64_t>(Ascending.size());
  EXPECT_EQ(Cell("Minimum"), Exact(Min, 3));
  EXPECT_EQ(Cell("Maximum"), Exact(Max, 3));
  const struct {
    const char* Row;
    int64_t Rank;  // nearest rank of 1,577 passes
  } Percentiles[] = {{"p50", 789}, {"p90", 1420}, {"p99", 1562}, {"p99.9", 1576}, {"p99.99", 1577}};
  for (const auto& P : Percentiles) {
    ASSERT_LE(P.Rank, N);
    EXPECT_EQ(Cell(P.Row), Exact(Ascending[static_cast<std::size_t>(P.Rank - 1)], 3)) << P.Row;
  }
}

}  // namespace
