// Guards what the details say of runs: an open window that learns of a run only when it ends (and
// meanwhile offers a baseline, a load or an export of records being rewritten), conditions that
// claim a priority the system refused, and a sweep's export that drops what the sweep left out.
#include <sys/resource.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <fstream>
#include <map>

#include "DetailsFixture.h"
#include "engine/files/RunExport.h"
#include "tests/common/ChildRun.h"
#include "tests/common/FileBytes.h"

namespace {

using velmora_test::Nop;
using velmora_test::RunDetailsTest;

const char* const Actions[] = {"BaselineButton", "LoadBaselineButton", "ExportButton", "ExportAllButton"};

TEST_F(RunDetailsTest, ARunInProgressShowsAtOnceAndHoldsBackWhatWouldReadTheRecords) {
  Run("NOP", "100");
  Link->Open();
  struct TSeen {
    bool During = false;
    QString Message, AllMessage, Passes;
    std::map<std::string, bool> Enabled;
  } Seen;
  const auto Look = [&] {
    Seen.Message = Message();
    Seen.AllMessage = Details()->findChild<QLabel*>("AllBenchmarksMessage")->text();
    Seen.Passes = Cell("Passes", 0);
    for (const char* Name : Actions) Seen.Enabled[Name] = Details()->findChild<QPushButton*>(Name)->isEnabled();
    Seen.Enabled["CopyButton"] = Details()->findChild<QPushButton*>("CopyButton")->isEnabled();
  };
  // Runs at the run's first processing of messages, its "Acquiring..." report.
  QTimer::singleShot(0, Details(), [&] {
    Seen.During = Engine.RunActive;
    Look();
  });
  Run("NOP", "1000");
  ASSERT_TRUE(Seen.During) << "nothing looked during the run";
  EXPECT_TRUE(Seen.Message.contains("A run is in progress")) << Seen.Message.toStdString();
  EXPECT_TRUE(Seen.AllMessage.contains("A run is in progress")) << Seen.AllMessage.toStdString();
  EXPECT_EQ(Seen.Passes, "100");  // what it showed, kept
  for (const char* Name : Actions) EXPECT_FALSE(Seen.Enabled[Name]) << Name << " enabled during the run";
  EXPECT_TRUE(Seen.Enabled["CopyButton"]);
  // At the run's end the window is itself again.
  Look();
  EXPECT_EQ(Seen.Passes, "1000");
  // What stays is the run's own note (how disturbed it was, what the system said of the processor).
  EXPECT_FALSE(Seen.Message.contains("A run is in progress")) << Seen.Message.toStdString();
  for (const char* Name : Actions) EXPECT_TRUE(Seen.Enabled[Name]) << Name;
}

struct TUserCase {
  const char* Name;
  bool Unprivileged;  // re-run as uid 65534, which the system refuses a high and a real-time priority
  const char* Priority;
  const char* Fifo;  // the line of the real-time priority asked for in the Run Conditions window
};

void PrintTo(const TUserCase& Case, std::ostream* Out) { *Out << Case.Name; }

class DetailsConditionsTest : public RunDetailsTest, public ::testing::WithParamInterface<TUserCase> {};

TEST_P(DetailsConditionsTest, TheConditionsSayWhatTheRunHad) {
  const TUserCase& Case = GetParam();
  if (!velmora_test::InChildRun() && geteuid() != 0)
    GTEST_SKIP() << "a granted high priority and a switch of user both need root";
  if (Case.Unprivileged && !velmora_test::InChildRun()) {
    velmora_test::RunThisTestAsUnprivilegedUser();
    return;
  }
  rlimit Limit{};
  ASSERT_EQ(getrlimit(RLIMIT_NICE, &Limit), 0);
  if (Case.Unprivileged && Limit.rlim_cur > 20) GTEST_SKIP() << "RLIMIT_NICE lets this user raise its priority";
  Form->HighPriority->setChecked(true);
  TConditionsWindow* Conditions = Link->OpenConditions();
  Conditions->FifoCheck->click();
  Conditions->FifoBox->setValue(10);
  Conditions->close();
  Run("NOP", "1000");
  Link->Open();
  const QStringList Lines = Details()->findChild<QLabel*>("RunConditions")->text().split('\n');
  // Then the conditions asked for, what the system said of the processor, and the strip.
  ASSERT_GE(Lines.size(), 6) << Lines.join(" | ").toStdString();
  EXPECT_EQ(Lines[0], Case.Priority);
  EXPECT_TRUE(Lines[1].startsWith("Processor: ")) << Lines[1].toStdString();
  EXPECT_FALSE(Lines[1].contains("unknown")) << Lines[1].toStdString();
  const TRunUsage& Usage = Engine.BenchRecords[Nop].Usage;
  EXPECT_EQ(Lines[2], QString("Context switches: %1 voluntary, %2 involuntary")
                          .arg(Usage.VoluntarySwitches)
                          .arg(Usage.InvoluntarySwitches));
  EXPECT_EQ(Lines[3], QString("Minor page faults: %1").arg(Usage.MinorFaults));
  EXPECT_TRUE(Lines[4].startsWith(Case.Fifo)) << Lines[4].toStdString();
  EXPECT_TRUE(Message().contains("Disturbed: ")) << Message().toStdString();
  EXPECT_TRUE(Lines.last().startsWith("Progress strip during the passes: ")) << Lines.last().toStdString();
  // The status pane says a refusal in velmora-run's words, and the export records it as velmora-run's does.
  EXPECT_EQ(Form->StatusMemo->toPlainText().contains("SCHED_FIFO priority 10 refused by the system: "),
            Case.Unprivileged);
  SavePath = QString::fromStdString((Dir / "conditions").string());
  Details()->Export();
  QFile Json(SavePath + ".json");
  ASSERT_TRUE(Json.open(QIODevice::ReadOnly));
  const QJsonObject Fifo =
      QJsonDocument::fromJson(Json.readAll()).object()["conditions"].toObject()["fifo_priority"].toObject();
  EXPECT_EQ(Fifo["requested"].toInt(), 10);
  EXPECT_EQ(Fifo["granted"].toBool(), !Case.Unprivileged);
  EXPECT_EQ(Fifo["refusal"].isNull(), !Case.Unprivileged);
}

INSTANTIATE_TEST_SUITE_P(Users, DetailsConditionsTest,
                         ::testing::Values(TUserCase{"Root", false, "Priority: high, as asked",
                                                     "Asked for fifo_priority 10: granted"},
                                           TUserCase{"Unprivileged", true,
                                                     "Priority: normal; the system refused the high priority asked for",
                                                     "Asked for fifo_priority 10: refused by the system: "}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// Export All: one JSON with every benchmark that ran and every one the sweep left out with why, and
// a CSV of each that has passes.
TEST_F(RunDetailsTest, ExportAllWritesTheSweepWithWhatItLeftOut) {
  Form->CtEdit->setText("5");
  Link->Open();
  Form->BenchAllButtonClick();
  const std::filesystem::path Base = Dir / "sweep";
  SavePath = QString::fromStdString(Base.string());
  Details()->findChild<QPushButton*>("ExportAllButton")->click();
  ASSERT_TRUE(Errors.isEmpty()) << Errors.join("; ").toStdString();
  const std::string Text = velmora_test::FileText(Base.string() + ".json");
  const QJsonObject Sweep =
      QJsonDocument::fromJson(QByteArray(Text.data(), static_cast<qsizetype>(Text.size()))).object();
  std::map<std::string, QString> Ran, LeftOut;
  for (const QJsonValue& B : Sweep["benchmarks"].toArray())
    Ran[B.toObject()["benchmark"].toString().toStdString()] = QString::number(B.toObject()["passes"].toInteger());
  for (const QJsonValue& L : Sweep["left_out"].toArray())
    LeftOut[L.toObject()["benchmark"].toString().toStdString()] = L.toObject()["reason"].toString();
  for (std::size_t I = 0; I < Engine.BenchRecords.size(); ++I) {
    const std::string Name = Form->cbBenchmarkList->itemText(static_cast<int>(I)).toStdString();
    const bool HasPasses = !Engine.BenchRecords[I].Passes.empty();
    EXPECT_EQ(Ran.count(Name), HasPasses ? 1u : 0u) << Name;
    if (HasPasses) {
      EXPECT_EQ(Ran[Name], "5") << Name;
      const std::string Csv = velmora_test::FileText(SweepCsvPath(Base.string(), Engine.BenchRecords[I].Name));
      EXPECT_EQ(std::count(Csv.begin(), Csv.end(), '\n'), 6) << Name;
    }
    if (Engine.LastSweep[I] == TSweepStep::Refused) {
      EXPECT_EQ(LeftOut[Name], QString("refused: needs %1, which was missing").arg(DeviceText(DeviceOf(Name)))) << Name;
    } else {
      EXPECT_EQ(LeftOut.count(Name), 0u) << Name;
    }
  }
  EXPECT_GT(LeftOut.size(), 0u);
  EXPECT_TRUE(Details()->findChild<QLabel*>("AllBenchmarksMessage")->text().startsWith("Exported to "));
}

// A run that ends while the save dialog is up gives another benchmark a CSV to write: a file of that
// name is not replaced unasked.
TEST_F(RunDetailsTest, ExportAllAsksAboutAFileThatARunDuringTheDialogAdded) {
  Run("NOP", "5");
  Link->Open();
  const std::filesystem::path Base = Dir / "sweep";
  const std::string Late = SweepCsvPath(Base.string(), "DIO_WriteAll()");
  std::ofstream(Late) << "old";
  Link->Source.AskSavePath = [&](QWidget*, const QString&, const QString&, const QString&) {
    Run("DIO_WriteAll()", "5");
    return QString::fromStdString(Base.string());
  };
  ReplaceAnswer = false;
  Details()->findChild<QPushButton*>("ExportAllButton")->click();
  ASSERT_EQ(ReplaceAsked.size(), 1);
  EXPECT_EQ(ReplaceAsked[0], QStringList{QString::fromStdString(Late)});
  EXPECT_EQ(velmora_test::FileText(Late), "old");
  EXPECT_FALSE(std::filesystem::exists(Base.string() + ".json"));
}

}  // namespace
