// What a user waits for around a big run, in the real window offscreen, against references
// measured in the same process: allocating and zeroing the arrays (also with the advice to back
// them with huge pages), a bare loop of counter pairs, std::sort of the passes by duration and a
// bare writer of the two logs. Also the minor page faults the run counted over its loop, and what
// the first run costs with and without that advice. Usage: bench_wait [passes] (10000000 unless
// given)
#include <dlfcn.h>
#include <unistd.h>

#include <QApplication>
#include <QEventLoop>
#include <QTextBlock>
#include <QTimer>
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "devices/ZARETHW.h"
#include "devices/ZARUSB.h"
#include "engine/Engine.h"
#include "engine/Run.h"
#include "platform/Counter.h"
#include "platform/Memory.h"
#include "ui/MainUnit.h"

namespace {

using TClock = std::chrono::steady_clock;

double Since(TClock::time_point Start) { return std::chrono::duration<double>(TClock::now() - Start).count(); }

// The window with a clock on the stages it shows (each stage is a line of the status pane).
class TTimedForm : public TForm1 {
 public:
  TTimedForm() {
    QObject::connect(StatusMemo, &QPlainTextEdit::textChanged, StatusMemo, [this] { StatusChanged(); });
  }
  TClock::time_point DoneAt;
  QEventLoop* WaitingLoop = nullptr;
  std::vector<std::pair<std::string, TClock::time_point>> Stages;
  void StatusChanged() {
    static const char* const Names[] = {
        "Acquiring...",           "Calculating...",      "Copying for sort",      "Sorting",
        "Sorted Bar Graphing...", "Scatter Graphing...", "Histogram Graphing...", "Done"};
    const std::string Line = StatusMemo->document()->lastBlock().text().toStdString();
    if (Line == LastLine_) return;
    LastLine_ = Line;
    for (const char* Name : Names) {
      if (Line != Name) continue;
      Stages.emplace_back(Line, TClock::now());
      if (Line == "Done") {
        DoneAt = TClock::now();
        if (WaitingLoop != nullptr) WaitingLoop->quit();
      }
    }
  }
  // Seconds from each stage the handler showed to the next (the first from the click), as text.
  std::string StageShares(TClock::time_point Click, double Total) {
    std::string Text;
    TClock::time_point Last = Click;
    std::string Name = "click";
    char Buf[96];
    for (const auto& [Stage, At] : Stages) {
      if (At < Click) continue;
      std::snprintf(Buf, sizeof Buf, "%s %.3f s, ", Name.c_str(), std::chrono::duration<double>(At - Last).count());
      Text += Buf;
      Name = Stage;
      Last = At;
    }
    std::snprintf(Buf, sizeof Buf, "%s %.3f s", Name.c_str(),
                  Total - std::chrono::duration<double>(Last - Click).count());
    Stages.clear();
    return Text + Buf;
  }
  // Lets the event loop run until the chart shows "Done"; seconds from From to then.
  double WaitForDone(TClock::time_point From) {
    QEventLoop Loop;
    WaitingLoop = &Loop;
    DoneAt = {};
    QTimer::singleShot(120000, &Loop, &QEventLoop::quit);
    Loop.exec();
    WaitingLoop = nullptr;
    if (DoneAt == TClock::time_point{}) {
      std::fprintf(stderr, "the chart did not reach \"Done\" within two minutes\n");
      std::exit(1);
    }
    return std::chrono::duration<double>(DoneAt - From).count();
  }

 private:
  std::string LastLine_;
};

// The same two files as the logs, with std::to_chars, two decimals and CR LF.
void BareLog(const std::vector<TTimedPass>& Passes, const std::string& Path) {
  FILE* File = std::fopen(Path.c_str(), "wb");
  if (File == nullptr) {
    std::perror(Path.c_str());
    std::exit(1);
  }
  std::vector<char> Chunk(1 << 20);
  std::size_t Used = 0;
  for (const TTimedPass& P : Passes) {
    char* const At = Chunk.data() + Used;
    char* End = std::to_chars(At, At + 64, Duration(P), std::chars_format::fixed, 2).ptr;
    *End++ = '\r';
    *End++ = '\n';
    Used = static_cast<std::size_t>(End - Chunk.data());
    if (Used > Chunk.size() - 128) {
      std::fwrite(Chunk.data(), 1, Used, File);
      Used = 0;
    }
  }
  std::fwrite(Chunk.data(), 1, Used, File);
  std::fclose(File);
}

void RemoveLogs(const std::filesystem::path& Folder) {
  for (const auto& Entry : std::filesystem::directory_iterator(Folder)) std::filesystem::remove(Entry.path());
}

// Seconds to allocate and zero the run's three arrays on fresh memory, as a first run sizes them,
// with or without the advice to back them with huge pages, and to give them back.
double AllocateArrays(std::size_t Count, bool HugePages) {
  const TClock::time_point T = TClock::now();
  {
    std::vector<TTimedPass> Passes, Sorted;
    std::vector<uint32_t> Results;
    auto Size = [Count, HugePages](auto& Array) {
      Array.reserve(Count);
      if (HugePages) platform::AdviseHugePages(Array.data(), Count * sizeof(Array[0]));
      Array.resize(Count);
    };
    Size(Passes);
    Size(Sorted);
    Size(Results);
  }
  return Since(T);
}

struct TReferences {
  double Alloc, AllocHuge, Loop, Sort, Writer;
};

TReferences MeasureReferences(std::size_t Count, const std::filesystem::path& Desktop) {
  TReferences R{};
  R.Alloc = AllocateArrays(Count, false);
  R.AllocHuge = AllocateArrays(Count, true);
  TClock::time_point T;

  // The bare loop stores its pairs as the run does, into memory already touched.
  std::vector<TTimedPass> Raw(Count);
  const double Scale = 1000000.0 * Engine.TickSeconds;
  const int64_t RunStart = platform::ReadCounter();
  T = TClock::now();
  for (TTimedPass& P : Raw) {
    const int64_t A = platform::ReadCounter();
    const int64_t B = platform::ReadCounter();
    P.End = Scale * static_cast<double>(B - RunStart);
    P.Start = Scale * static_cast<double>(A - RunStart);
  }
  R.Loop = Since(T);

  std::vector<TTimedPass> Sorted = Raw;
  T = TClock::now();
  std::sort(Sorted.begin(), Sorted.end(),
            [](const TTimedPass& A, const TTimedPass& B) { return Duration(A) > Duration(B); });
  R.Sort = Since(T);

  T = TClock::now();
  BareLog(Sorted, (Desktop / "bare.sortedlog").string());
  BareLog(Raw, (Desktop / "bare.rawlog").string());
  R.Writer = Since(T);
  RemoveLogs(Desktop);
  return R;
}

struct TRow {
  const char* What;
  double Now;
  const char* ReferenceName;
  double Reference;
  double Goal;
};

}  // namespace

int main(int argc, char** argv) {
  const int32_t N = argc > 1 ? static_cast<int32_t>(std::strtol(argv[1], nullptr, 10)) : 10'000'000;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // The logs go to the desktop of a scratch home, removed at the end.
  char HomeTemplate[] = "/tmp/velmora-bench-XXXXXX";
  if (mkdtemp(HomeTemplate) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  const std::filesystem::path Home = HomeTemplate, Desktop = Home / "Desktop";
  std::filesystem::create_directories(Desktop);
  setenv("HOME", HomeTemplate, 1);

  QApplication App(argc, argv);
  LoadDesignFonts();
  BindZarUsb();
  BindZarEth();
  CalibrateCounter();
  const std::size_t Count = static_cast<std::size_t>(N);

  // The references, measured before and after the window's part; each row takes the faster of
  // the two, so that a burst of load from elsewhere makes a goal harder to meet, never easier.
  const TReferences First = MeasureReferences(Count, Desktop);
  // The window, as a user drives it: NOP, N passes, Benchmark, the chart, again, Save Log Files.
  auto Form = std::make_unique<TTimedForm>();
  Form->ErrorBox = [](const QString& Text) {
    std::fprintf(stderr, "error box: %s\n", Text.toUtf8().constData());
    std::exit(1);
  };
  Form->BeepSound = [] {};
  Form->show();
  {
    QEventLoop Settle;  // shown, laid out and idle
    QTimer::singleShot(300, &Settle, &QEventLoop::quit);
    Settle.exec();
  }
  Form->cbBenchmarkList->setCurrentIndex(Form->cbBenchmarkList->findText("NOP"));
  Form->CtEdit->setText(QString::number(N));
  const int Index = Form->cbBenchmarkList->currentIndex();

  TClock::time_point T = TClock::now();
  Form->BenchButton->click();
  const double FirstSeconds = Since(T);
  const int64_t FirstFaults = Engine.BenchRecords.at(static_cast<std::size_t>(Index)).Usage.MinorFaults;
  const std::string FirstStages = Form->StageShares(T, FirstSeconds);
  T = TClock::now();
  const double FirstRender = Form->WaitForDone(T);
  const std::string RenderStages = Form->StageShares(T, FirstRender);

  T = TClock::now();
  Form->BenchButton->click();
  const double AgainSeconds = Since(T);
  const std::string AgainStages = Form->StageShares(T, AgainSeconds);
  const int64_t AgainFaults = Engine.BenchRecords.at(static_cast<std::size_t>(Index)).Usage.MinorFaults;
  T = TClock::now();
  const double AgainRender = Form->WaitForDone(T);

  T = TClock::now();
  Form->ButtonDumpTabular->click();
  const double SaveSeconds = Since(T);
  std::size_t Logs = 0;
  for (const auto& Entry : std::filesystem::directory_iterator(Desktop)) Logs += Entry.is_regular_file() ? 1 : 0;
  if (Logs != 2) {
    std::fprintf(stderr, "Save Log Files wrote %zu files, not 2\n", Logs);
    return 1;
  }
  RemoveLogs(Desktop);
  const TReferences Second = MeasureReferences(Count, Desktop);
  Form.reset();
  std::filesystem::remove_all(Home);
  const double AllocSeconds = std::min(First.Alloc, Second.Alloc), LoopSeconds = std::min(First.Loop, Second.Loop);
  // The first run's reference takes the faster of the two allocations.
  const double AllocHugeSeconds = std::min(First.AllocHuge, Second.AllocHuge);
  const double SortSeconds = std::min(First.Sort, Second.Sort), WriterSeconds = std::min(First.Writer, Second.Writer);
  ReleaseZarEth();
  ReleaseZarUsb();

  const TRow Rows[] = {
      {"first run, click to the handler's return", FirstSeconds, "allocation + loop + sort",
       std::min(AllocSeconds, AllocHugeSeconds) + LoopSeconds + SortSeconds, 1.0},
      {"the same run again", AgainSeconds, "loop + sort", LoopSeconds + SortSeconds, 1.05},
      {"render, the handler's return to \"Done\"", FirstRender, "sort", SortSeconds, 0.7},
      {"render after the run again", AgainRender, "sort", SortSeconds, 0.7},
      {"\"Save Log Files\"", SaveSeconds, "bare writer", WriterSeconds, 1.5},
  };
  std::printf(
      "%d NOP passes; references (before / after the window): allocation + zeroing %.3f / %.3f s, "
      "the same with MADV_HUGEPAGE %.3f / %.3f s, bare loop %.3f / %.3f s, std::sort %.3f / %.3f s, "
      "bare writer %.3f / %.3f s\n",
      N, First.Alloc, Second.Alloc, First.AllocHuge, Second.AllocHuge, First.Loop, Second.Loop, First.Sort, Second.Sort,
      First.Writer, Second.Writer);
  std::printf("| %-42s | %7s | %-26s | %7s | %5s | %6s | %s |\n", "What the user waits for", "Now", "Reference", "",
              "Ratio", "Goal", "");
  for (const TRow& R : Rows) {
    const double Ratio = R.Now / R.Reference;
    std::printf("| %-42s | %6.3fs | %-26s | %6.3fs | %5.2f | <= %4.2f | %s |\n", R.What, R.Now, R.ReferenceName,
                R.Reference, Ratio, R.Goal, Ratio <= R.Goal ? "met" : "NOT MET");
  }
  std::printf("first run by stage: %s\nagain by stage: %s\nfirst render by stage: %s\n", FirstStages.c_str(),
              AgainStages.c_str(), RenderStages.c_str());
  std::printf("minor page faults inside the loop: first run %lld, again %lld\n", static_cast<long long>(FirstFaults),
              static_cast<long long>(AgainFaults));
  // The window advises huge pages for new arrays; the other way is its run with the one
  // allocation swapped for the other.
  std::printf(
      "first run with huge-page advice (the window's) %.3f s; without the advice %.3f s (estimated: the window's "
      "run %+.3f s, the allocations' difference)\n",
      FirstSeconds, FirstSeconds - AllocHugeSeconds + AllocSeconds, AllocSeconds - AllocHugeSeconds);
  return 0;
}
