// Guards the files the details write: a chart saved onto a full disk that says nothing and leaves an
// empty PNG, a name beginning with a dot that writes beside the chosen folder, dots in a name taken
// for an extension, files replaced without asking (or asking about one of several), and file
// dialogs that ask about replacing on their own.
#include <QApplication>
#include <QBuffer>
#include <QFileDialog>
#include <QMessageBox>
#include <QTimer>
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>

#include <sys/resource.h>

#include "ChartWait.h"
#include "DetailsFixture.h"
#include "tests/common/ChildRun.h"
#include "tests/common/FileBytes.h"

namespace {

using velmora_test::RunDetailsTest;

std::set<std::string> FilesIn(const std::filesystem::path& Folder) {
  std::set<std::string> Names;
  for (const auto& Entry : std::filesystem::directory_iterator(Folder)) Names.insert(Entry.path().filename().string());
  return Names;
}

std::string Joined(const std::set<std::string>& Names) {
  std::string Text;
  for (const std::string& N : Names) Text += (Text.empty() ? "" : ", ") + N;
  return Text;
}

void WriteText(const std::filesystem::path& Path, const std::string& Text) {
  std::ofstream(Path, std::ios::binary) << Text;
}

enum class TSave { Export, Chart, ExportAll };

class DetailsFilesTest : public RunDetailsTest {
 protected:
  void Save(TSave What) {
    switch (What) {
      case TSave::Export:
        Details()->findChild<QPushButton*>("ExportButton")->click();
        break;
      case TSave::Chart:
        Link->SaveChart();
        break;
      case TSave::ExportAll:
        Details()->findChild<QPushButton*>("ExportAllButton")->click();
        break;
    }
  }
};

// A full disk, as a user meets it: as root, a 1 MB tmpfs of its own (in a private mount namespace)
// filled but for a page; otherwise a file size limit. The save must fail loudly and leave no file.
TEST_F(DetailsFilesTest, SaveChartOntoAFullDiskSaysSoAndLeavesNoFile) {
  if (!velmora_test::InChildRun()) {
    const std::filesystem::path Full = Dir / "full";
    std::filesystem::create_directories(Full);
    const std::string Where = "VELMORA_FULL_DIR=" + Full.string();
    velmora_test::TChildRun Child;
    if (geteuid() == 0)
      Child = velmora_test::RunThisTestInChild(
          {"unshare", "--mount", "--propagation", "private", "sh", "-c",
           "mount -t tmpfs -o size=1m velmora-full \"$VELMORA_FULL_DIR\" && exec \"$@\"", "sh"},
          {Where, "VELMORA_FULL_KIND=tmpfs"});
    // Without root, or where no mount namespace can be made: a file size limit of a few KiB.
    if (!Child.Started || Child.Output.find("[==========]") == std::string::npos)
      Child = velmora_test::RunThisTestInChild({"sh", "-c", "ulimit -f 4 && exec \"$@\"", "sh"},
                                               {Where, "VELMORA_FULL_KIND=limit"});
    if (Child.Skipped()) GTEST_SKIP() << Child.Output;
    EXPECT_TRUE(Child.Passed()) << Child.Output;
    return;
  }
  const char* FullDir = std::getenv("VELMORA_FULL_DIR");
  const char* Kind = std::getenv("VELMORA_FULL_KIND");
  ASSERT_TRUE(FullDir != nullptr && Kind != nullptr);
  const std::filesystem::path Full = FullDir;
  Run("NOP", "2000");
  WaitForTheChart();
  QByteArray Png;
  QBuffer Buffer(&Png);
  ASSERT_TRUE(Buffer.open(QIODevice::WriteOnly));
  ASSERT_TRUE(Link->ChartImage().save(&Buffer, "PNG"));
  int Expected = ENOSPC;
  std::uintmax_t Room = 0;
  if (std::string(Kind) == "tmpfs") {
    // Everything but one page goes to a file that stays.
    std::ofstream Filler(Full / "filler", std::ios::binary);
    const std::string Block(4096, 'x');
    for (int I = 0; I < 255 && Filler; ++I) Filler << Block;
    Filler.close();
    Room = std::filesystem::space(Full).available;
  } else {
    std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails with EFBIG instead of ending the process
    Expected = EFBIG;
    rlimit Limit{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &Limit), 0);
    Room = Limit.rlim_cur;
  }
  if (static_cast<std::uintmax_t>(Png.size()) <= Room)
    GTEST_SKIP() << "the chart's PNG (" << Png.size() << " bytes) fits the " << Room << " bytes left";
  const std::set<std::string> Before = FilesIn(Full);

  SavePath = QString::fromStdString((Full / "chart").string());
  Link->SaveChart();
  ASSERT_EQ(Errors.size(), 1) << "the save reported success";
  EXPECT_TRUE(Errors[0].contains(SavePath + ".png")) << Errors[0].toStdString();
  EXPECT_TRUE(Errors[0].contains(QString::fromLocal8Bit(std::strerror(Expected)))) << Errors[0].toStdString();
  EXPECT_EQ(Joined(FilesIn(Full)), Joined(Before));
}

// The typed name decides the files' names; they always go into the folder chosen.
TEST_F(DetailsFilesTest, NamesWithDotsAreNamesInTheChosenFolder) {
  struct TCase {
    TSave What;
    const char* Typed;
    std::set<std::string> Written;
  };
  const TCase Cases[] = {
      {TSave::Export, ".hidden", {".hidden.csv", ".hidden.json"}},
      {TSave::Export, ".csv", {".csv.csv", ".csv.json"}},
      {TSave::Export, "run 1.5us", {"run 1.5us.csv", "run 1.5us.json"}},
      {TSave::Export, "report.JSON", {"report.csv", "report.json"}},
      {TSave::Chart, ".hidden", {".hidden.png"}},
      {TSave::Chart, ".png", {".png.png"}},
      {TSave::Chart, "chart 1.5", {"chart 1.5.png"}},
      {TSave::Chart, "chart.PNG", {"chart.png"}},
  };
  Run("NOP", "100");
  WaitForTheChart();
  Link->Open();
  const std::filesystem::path Outer = Dir / "outer";
  int Case = 0;
  for (const TCase& C : Cases) {
    const std::filesystem::path Folder = Outer / ("chosen" + std::to_string(Case++));
    std::filesystem::create_directories(Folder);
    SavePath = QString::fromStdString((Folder / C.Typed).string());
    Save(C.What);
    EXPECT_TRUE(Errors.isEmpty()) << C.Typed << ": " << Errors.join("; ").toStdString();
    EXPECT_EQ(Joined(FilesIn(Folder)), Joined(C.Written)) << C.Typed;
    Errors.clear();
  }
  // Nothing landed beside the folders.
  for (const std::string& Name : FilesIn(Outer)) EXPECT_EQ(Name.rfind("chosen", 0), 0u) << Name;
}

// One question names every file that would be replaced; "no" leaves them all as they were.
TEST_F(DetailsFilesTest, ReplacingAsksOnceNamingEveryFile) {
  struct TCase {
    TSave What;
    const char* Typed;
    std::vector<std::string> Existing;
    std::vector<std::string> Written;  // what a save writes
  };
  const TCase Cases[] = {
      {TSave::Export, "report", {"report.csv", "report.json"}, {"report.csv", "report.json"}},
      {TSave::Export, "first.csv", {"first.json"}, {"first.csv", "first.json"}},
      {TSave::Export, "fresh", {}, {"fresh.csv", "fresh.json"}},
      {TSave::Chart, "chart_old", {"chart_old.png"}, {"chart_old.png"}},
      {TSave::ExportAll, "sweep", {"sweep_NOP.csv"}, {"sweep.json", "sweep_NOP.csv"}},
  };
  Run("NOP", "100");
  WaitForTheChart();
  Link->Open();
  int Case = 0;
  for (const TCase& C : Cases) {
    const std::filesystem::path Folder = Dir / ("replace" + std::to_string(Case++));
    std::filesystem::create_directories(Folder);
    QStringList Named;
    for (const std::string& E : C.Existing) {
      WriteText(Folder / E, "old");
      Named << QString::fromStdString((Folder / E).string());
    }
    SavePath = QString::fromStdString((Folder / C.Typed).string());
    ReplaceAsked.clear();
    ReplaceAnswer = false;
    Save(C.What);
    if (C.Existing.empty()) {
      EXPECT_TRUE(ReplaceAsked.isEmpty()) << C.Typed;
    } else {
      ASSERT_EQ(ReplaceAsked.size(), 1) << C.Typed;
      EXPECT_EQ(ReplaceAsked[0], Named) << C.Typed;
      std::set<std::string> Old(C.Existing.begin(), C.Existing.end());
      EXPECT_EQ(Joined(FilesIn(Folder)), Joined(Old)) << C.Typed << ": a declined save wrote";
      for (const std::string& E : C.Existing) EXPECT_EQ(velmora_test::FileText((Folder / E).string()), "old") << E;
      ReplaceAnswer = true;
      Save(C.What);
      EXPECT_EQ(ReplaceAsked.size(), 2) << C.Typed;
    }
    EXPECT_TRUE(Errors.isEmpty()) << C.Typed << ": " << Errors.join("; ").toStdString();
    EXPECT_EQ(Joined(FilesIn(Folder)), Joined(std::set<std::string>(C.Written.begin(), C.Written.end()))) << C.Typed;
    for (const std::string& W : C.Written) EXPECT_NE(velmora_test::FileText((Folder / W).string()), "old") << W;
  }
}

// The window's own dialogs: the save dialog leaves the question about replacing to the window, and
// the window's question names the files. Each modal dialog is answered as soon as it is up.
TEST_F(DetailsFilesTest, TheDialogsLeaveReplacingToOneQuestionThatNamesTheFiles) {
  TRunDetailsLink Fresh(*Form);  // the dialogs as the program has them
  bool SawDialog = false;
  QFileDialog::Options Options;
  QString Question;
  QTimer Answer;
  Answer.setInterval(0);
  QObject::connect(&Answer, &QTimer::timeout, [&] {
    QWidget* Modal = QApplication::activeModalWidget();
    if (auto* Dialog = qobject_cast<QFileDialog*>(Modal)) {
      SawDialog = true;
      Options = Dialog->options();
      Dialog->reject();
    } else if (auto* Box = qobject_cast<QMessageBox*>(Modal)) {
      Question = Box->text();
      Box->button(QMessageBox::No)->click();
    }
  });
  Answer.start();
  EXPECT_TRUE(
      Fresh.Source.AskSavePath(Form.get(), "Save", QString::fromStdString((Dir / "x").string()), "*.csv").isEmpty());
  EXPECT_TRUE(SawDialog);
  EXPECT_TRUE(Options.testFlag(QFileDialog::DontConfirmOverwrite));
  const QStringList Files = {"/d/report.csv", "/d/report.json"};
  EXPECT_FALSE(Fresh.Source.ConfirmReplace(Form.get(), Files));
  EXPECT_TRUE(Question.contains("/d/report.csv\n/d/report.json")) << Question.toStdString();
}

}  // namespace
