// Guards a baseline loaded from an export: one written by an earlier process shows in the table,
// the plot and the next export exactly as a baseline taken here would; a file that is no export, is
// cut short or whose CSV disagrees with its JSON is refused with its name and the problem, and the
// baseline in use stays; a summary without passes and a baseline of repeats show what they hold.
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdlib>
#include <fstream>

#include "DetailsFixture.h"
#include "engine/stats/Baseline.h"
#include "tests/common/ChildRun.h"
#include "tests/common/FileBytes.h"

namespace {

using velmora_test::RunDetailsTest;

// ns as the table writes µs: three decimals, the locale's separator.
QString NsText(qint64 Ns) {
  return QString::number(Ns / 1000) + QLocale::system().decimalPoint() +
         QString::number(Ns % 1000).rightJustified(3, '0');
}

QJsonObject ReadJson(const std::string& Path) {
  const std::string Text = velmora_test::FileText(Path);
  return QJsonDocument::fromJson(QByteArray(Text.data(), static_cast<qsizetype>(Text.size()))).object();
}

void WriteText(const std::string& Path, const std::string& Text) { std::ofstream(Path, std::ios::binary) << Text; }

const char* const PercentileKeys[] = {"0", "50", "90", "99", "99.9", "99.99", "100"};
const char* const PercentileRows[] = {"Minimum", "p50", "p90", "p99", "p99.9", "p99.99", "Maximum"};

class DetailsBaselineTest : public RunDetailsTest {
 protected:
  // Exports the run on show as Base.csv and Base.json through the window's own Export.
  void ExportAs(const std::string& Base) {
    SavePath = QString::fromStdString(Base);
    Details()->findChild<QPushButton*>("ExportButton")->click();
    ASSERT_TRUE(Errors.isEmpty()) << Errors.join("; ").toStdString();
  }
  void Load(const std::string& JsonPath) {
    OpenPath = QString::fromStdString(JsonPath);
    Details()->findChild<QPushButton*>("LoadBaselineButton")->click();
  }
  QString BaselineHeader() const { return Columns().size() == 4 ? Columns()[2] : QString(); }
};

// The earlier process is a child run of this test: it runs NOP and exports it; this process loads it.
TEST_F(DetailsBaselineTest, LoadsABaselineExportedByAnEarlierProcess) {
  if (velmora_test::InChildRun()) {
    const char* Target = std::getenv("VELMORA_EXPORT_TO");
    ASSERT_NE(Target, nullptr);
    Run("NOP", "2000");
    Link->Open();
    ExportAs(Target);
    return;
  }
  const std::string Base = (Dir / "earlier").string();
  const velmora_test::TChildRun Child = velmora_test::RunThisTestInChild({}, {"VELMORA_EXPORT_TO=" + Base});
  ASSERT_TRUE(Child.Passed()) << Child.Output;
  const QJsonObject Earlier = ReadJson(Base + ".json");
  ASSERT_EQ(Earlier["passes"].toInteger(), 2000);

  Run("NOP", "2000");
  Link->Open();
  Load(Base + ".json");
  ASSERT_TRUE(Errors.isEmpty()) << Errors.join("; ").toStdString();
  EXPECT_EQ(OpenAsked, 1);
  // Which run it is, in the column's header itself.
  const QString Header = BaselineHeader();
  const QString Host = Earlier["system"].toObject()["host"].toString();
  EXPECT_TRUE(Header.startsWith("Baseline\nNOP\n")) << Header.toStdString();
  EXPECT_TRUE(Header.contains("\n2000 passes\n")) << Header.toStdString();
  EXPECT_TRUE(Header.contains("\non " + Host)) << Header.toStdString();
  EXPECT_TRUE(Header.endsWith("\nfrom earlier.json")) << Header.toStdString();
  EXPECT_EQ(Cell("Passes", 2), "2000");
  const QJsonObject Percentiles = Earlier["percentiles_ns"].toObject();
  for (int I = 0; I < 7; ++I) {
    EXPECT_EQ(Cell(PercentileRows[I], 2), NsText(Percentiles[PercentileKeys[I]].toInteger())) << PercentileRows[I];
    EXPECT_TRUE(Cell(PercentileRows[I], 3).endsWith(" sampling noise)")) << Cell(PercentileRows[I], 3).toStdString();
  }
  // The CSV beside it gave every pass: the plot draws the baseline's curve.
  const int Width = Details()->findChild<QWidget*>("PercentilePlot")->width();
  EXPECT_GT(ColumnsShowing(TRunDetails::BaselineColor), Width / 2);
  // Copied on one line.
  EXPECT_TRUE(Details()->TableText().startsWith("\tAll passes\t95 % interval\tBaseline: NOP, "))
      << Details()->TableText().toStdString();

  // The next export says what it was compared with and where that came from.
  ExportAs((Dir / "now").string());
  const QJsonObject Baseline = ReadJson((Dir / "now.json").string())["baseline"].toObject();
  EXPECT_EQ(Baseline["benchmark"].toString(), "NOP");
  EXPECT_EQ(Baseline["passes"].toInteger(), 2000);
  EXPECT_EQ(Baseline["host"].toString(), Host);
  EXPECT_EQ(Baseline["source"].toString().toStdString(), Base + ".json");
  EXPECT_EQ(Baseline["percentiles_ns"].toObject(), Percentiles);
}

// Whatever is wrong with the file, the error box names it and the problem, and the baseline taken
// before stays in use.
TEST_F(DetailsBaselineTest, AFileThatIsNoGoodExportLeavesTheBaselineInUse) {
  Run("NOP", "300");
  Link->Open();
  ExportAs((Dir / "real").string());
  const std::string Json = velmora_test::FileText((Dir / "real.json").string());
  const std::string Csv = velmora_test::FileText((Dir / "real.csv").string());
  ASSERT_FALSE(Json.empty());
  ASSERT_FALSE(Csv.empty());
  Run("NOP", "500");
  Details()->findChild<QPushButton*>("BaselineButton")->click();
  const QString InUse = BaselineHeader();
  ASSERT_TRUE(InUse.contains("\n500 passes")) << InUse.toStdString();

  // The second row of the CSV with a duration its JSON's figures do not allow.
  std::string Disagreeing = Csv;
  const std::size_t Row = Disagreeing.find('\n') + 1;
  const std::size_t Field = Disagreeing.find(',', Disagreeing.find(',', Disagreeing.find(',', Row) + 1) + 1) + 1;
  Disagreeing.replace(Field, Disagreeing.find(',', Field) - Field, "987654321");
  struct TCase {
    const char* Name;
    std::string JsonText;  // empty: no such file
    std::string CsvText;   // empty: no CSV beside it
    const char* Blamed;    // the file the error names
    const char* Problem;
  };
  const TCase Cases[] = {
      {"no JSON", "hello", "", "nojson.json", "it is no JSON, so it is no export of Velmora"},
      {"cut short", Json.substr(0, Json.size() / 2), "", "cutshort.json", "the file is cut short"},
      {"some other JSON", "{\"name\": \"x\"}", "", "other.json", "it has no valid \"benchmark\""},
      {"a sweep", "{\"benchmarks\": [], \"left_out\": []}", "", "sweep.json", "it holds a sweep"},
      // A duration changed without its readings: the row itself cannot be.
      {"a CSV that disagrees", Json, Disagreeing, "disagrees.csv", "its line 2 has a duration_ns of 987654321, but"},
      {"a CSV cut short", Json, Csv.substr(0, Csv.size() - 5), "csvshort.csv", "cut short"},
      {"no such file", "", "", "missing.json", std::strerror(ENOENT)},
  };
  for (const TCase& C : Cases) {
    const std::string Blamed = (Dir / C.Blamed).string();
    const std::string Stem = Blamed.substr(0, Blamed.rfind('.'));
    if (!C.JsonText.empty()) WriteText(Stem + ".json", C.JsonText);
    if (!C.CsvText.empty()) WriteText(Stem + ".csv", C.CsvText);
    Errors.clear();
    Load(Stem + ".json");
    ASSERT_EQ(Errors.size(), 1) << C.Name;
    EXPECT_TRUE(Errors[0].contains("\"" + QString::fromStdString(Blamed) + "\""))
        << C.Name << ": " << Errors[0].toStdString();
    EXPECT_TRUE(Errors[0].contains(C.Problem)) << C.Name << ": " << Errors[0].toStdString();
    // Over Run Details, which stays in front of the main window when the box is closed.
    EXPECT_EQ(ErrorOvers.back(), Details()) << C.Name;
    EXPECT_EQ(BaselineHeader(), InUse) << C.Name;
    EXPECT_EQ(Cell("Passes", 2), "500") << C.Name;
  }
}

// A baseline of another benchmark is compared, and the window says so beside the table, not only
// in the baseline's column header.
TEST_F(DetailsBaselineTest, ABaselineOfAnotherBenchmarkIsSaidPlainly) {
  Run("NOP", "300");
  Link->Open();
  Details()->findChild<QPushButton*>("BaselineButton")->click();
  EXPECT_FALSE(Message().contains("baseline")) << Message().toStdString();
  Run("DIO_ReadAll()", "300");
  ASSERT_TRUE(Errors.isEmpty()) << Errors.join("; ").toStdString();
  EXPECT_TRUE(Message().contains("The baseline is a run of NOP, not of DIO_ReadAll()")) << Message().toStdString();
}

// A run measured otherwise than its baseline (another pass count, another option) is listed above
// the table by velmora-run's own check, and no change of it is marked as noise or beyond.
TEST_F(DetailsBaselineTest, ARunMeasuredDifferentlyListsTheDifferencesAndMarksNoChange) {
  Run("NOP", "500");
  Link->Open();
  Details()->findChild<QPushButton*>("BaselineButton")->click();
  Run("NOP", "500");
  EXPECT_FALSE(Message().contains("Measured differently")) << Message().toStdString();
  EXPECT_TRUE(Cell("p50", 3).endsWith(" sampling noise)")) << Cell("p50", 3).toStdString();
  Form->RandomDelaysCheck->setChecked(true);
  Run("NOP", "200");
  ASSERT_TRUE(Errors.isEmpty()) << Errors.join("; ").toStdString();
  EXPECT_TRUE(Message().contains("Measured differently from the baseline")) << Message().toStdString();
  EXPECT_TRUE(Message().contains("passes per run: 200 against 500")) << Message().toStdString();
  EXPECT_TRUE(Message().contains("random delays: yes against no")) << Message().toStdString();
  for (const char* Row : PercentileRows)
    EXPECT_TRUE(Cell(Row, 3).endsWith(" (measured differently)")) << Row << ": " << Cell(Row, 3).toStdString();
}

// Without its CSV an export gives what its JSON holds: the figures and their intervals, and on the
// plot its percentiles as marks with nothing invented between them. An export of repeated runs
// gives their median and range, and the noise marks use the range.
TEST_F(DetailsBaselineTest, ASummaryAloneAndRepeatsShowWhatTheyHold) {
  Run("NOP", "1000");
  Link->Open();
  ExportAs((Dir / "solo").string());
  std::filesystem::remove(Dir / "solo.csv");
  Load((Dir / "solo.json").string());
  ASSERT_TRUE(Errors.isEmpty()) << Errors.join("; ").toStdString();
  QJsonObject Solo = ReadJson((Dir / "solo.json").string());
  const QJsonObject Percentiles = Solo["percentiles_ns"].toObject();
  for (int I = 0; I < 7; ++I)
    EXPECT_EQ(Cell(PercentileRows[I], 2), NsText(Percentiles[PercentileKeys[I]].toInteger())) << PercentileRows[I];
  // The same run on both sides: the intervals overlap everywhere.
  EXPECT_TRUE(Cell("p50", 3).startsWith("+0" + QString(QLocale::system().decimalPoint()) + "000 (\u00D71)"))
      << Cell("p50", 3).toStdString();
  EXPECT_TRUE(Cell("p50", 3).endsWith("(within sampling noise)")) << Cell("p50", 3).toStdString();
  const int Marks = ColumnsShowing(TRunDetails::BaselineColor);
  EXPECT_GT(Marks, 0);
  EXPECT_LT(Marks, Details()->findChild<QWidget*>("PercentilePlot")->width() / 4);

  // Eight repeats whose p50 lies between 10 and 17 µs, far above the run's.
  QJsonArray Repeats;
  for (int R = 0; R < 8; ++R) {
    QJsonObject Repeat;
    Repeat["passes"] = 125;  // the repeats together are the export's 1000 passes
    QJsonObject P;
    for (int I = 0; I < 7; ++I) P[PercentileKeys[I]] = 10000 + 1000 * R + (I == 0 ? -5000 : 100 * I);
    Repeat["percentiles_ns"] = P;
    Repeat["mean_ns"] = 10000.0 + 1000 * R;
    Repeat["stddev_ns"] = 50.0;
    Repeats.append(Repeat);
  }
  Solo["repeats"] = Repeats;
  QFile Out(QString::fromStdString((Dir / "repeats.json").string()));
  ASSERT_TRUE(Out.open(QIODevice::WriteOnly));
  Out.write(QJsonDocument(Solo).toJson());
  Out.close();
  // Measured alike, as velmora-run requires before it judges: a run of as many passes as a repeat.
  Run("NOP", "125");
  Load((Dir / "repeats.json").string());
  ASSERT_TRUE(Errors.isEmpty()) << Errors.join("; ").toStdString();
  EXPECT_TRUE(BaselineHeader().contains("\n1000 passes in 8 repeats\n")) << BaselineHeader().toStdString();
  const QString Point = QLocale::system().decimalPoint();
  EXPECT_EQ(Cell("p50", 2), "13" + Point + "600 (10" + Point + "100 to 17" + Point + "100, 8 repeats)");
  EXPECT_TRUE(Cell("p50", 3).startsWith("-")) << Cell("p50", 3).toStdString();
  EXPECT_TRUE(Cell("p50", 3).endsWith("(beyond sampling noise)")) << Cell("p50", 3).toStdString();
  // The mean and the spread: difference and ratio only.
  EXPECT_FALSE(Cell("Average", 3).contains("noise")) << Cell("Average", 3).toStdString();
}

}  // namespace
