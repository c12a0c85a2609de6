// What the progress strip costs the passes on a real X server: starts Xvfb itself, runs the window
// on the xcb platform at its default pass count of DIO_ReadAll(), and velmora-run on the same
// benchmark just before and after each window run. For each run it prints the gaps of more than
// 50 µs between one pass's end and the next pass's start, their total against the passes' own time,
// and p50/p90/p99; for each window run whether its p50, p90 and p99 lie within the sampling noise of
// the velmora-run runs beside it. Both sides are read from the same CSV export.
// Usage: bench_strip [rounds] (3 window runs unless given)
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QEventLoop>
#include <QTextBlock>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "devices/Probes.h"
#include "devices/ZARETHW.h"
#include "devices/ZARUSB.h"
#include "engine/Engine.h"
#include "engine/files/RunExport.h"
#include "engine/stats/Comparison.h"
#include "engine/stats/RunSummary.h"
#include "ui/MainUnit.h"

namespace {

constexpr double GapLimitUs = 50.0;
constexpr const char* Benchmark = "DIO_ReadAll()";

struct TPasses {
  std::vector<double> Start, End;  // µs from the run's first reading
  std::vector<double> Durations;   // µs, from the whole nanoseconds of the export
};

// The export's CSV: pass,start_us,end_us,duration_ns,status.
TPasses ParseCsv(const std::string& Text) {
  TPasses P;
  std::istringstream In(Text);
  std::string Line;
  std::getline(In, Line);  // header
  while (std::getline(In, Line)) {
    double Values[4] = {};
    std::size_t At = 0;
    for (double& V : Values) {
      const std::size_t Comma = Line.find(',', At);
      V = std::strtod(Line.substr(At, Comma - At).c_str(), nullptr);
      At = Comma + 1;
    }
    P.Start.push_back(Values[1]);
    P.End.push_back(Values[2]);
    P.Durations.push_back(Values[3] / 1000.0);
  }
  return P;
}

struct TFigures {
  std::string Who;
  std::size_t Passes = 0;
  double PassesMs = 0, GapMs = 0;
  std::size_t Gaps = 0;
  double GapMedianUs = 0, GapMaxUs = 0;
  TSummary Summary;
  int64_t StripFills = -1, StripPaints = 0;
  double StripMs = 0;
};

TFigures Figures(const std::string& Who, const TPasses& P) {
  TFigures F;
  F.Who = Who;
  F.Passes = P.Durations.size();
  std::vector<double> Gaps;
  for (std::size_t I = 0; I + 1 < P.Start.size(); ++I) {
    const double Gap = P.Start[I + 1] - P.End[I];
    if (Gap > GapLimitUs) Gaps.push_back(Gap);
  }
  for (const double D : P.Durations) F.PassesMs += D / 1000.0;
  for (const double G : Gaps) F.GapMs += G / 1000.0;
  F.Gaps = Gaps.size();
  if (!Gaps.empty()) {
    std::sort(Gaps.begin(), Gaps.end());
    F.GapMedianUs = Gaps[Gaps.size() / 2];
    F.GapMaxUs = Gaps.back();
  }
  std::vector<double> Ascending = P.Durations;
  std::sort(Ascending.begin(), Ascending.end());
  F.Summary = SummarizeAscending(Ascending, 1000000000);  // durations read back in whole ns
  return F;
}

std::string ReadFile(const std::string& Path) {
  std::string Text;
  if (FILE* File = std::fopen(Path.c_str(), "rb")) {
    char Buffer[1 << 16];
    for (std::size_t Got; (Got = std::fread(Buffer, 1, sizeof Buffer, File)) > 0;) Text.append(Buffer, Got);
    std::fclose(File);
  }
  return Text;
}

// Starts Xvfb on a display number it picks itself; returns its process and sets DISPLAY.
pid_t StartXvfb() {
  int Pipe[2];
  if (pipe(Pipe) != 0) {
    std::perror("pipe");
    std::exit(1);
  }
  const pid_t Pid = fork();
  if (Pid == 0) {
    close(Pipe[0]);
    const std::string Fd = std::to_string(Pipe[1]);
    std::freopen("/dev/null", "w", stderr);
    execlp("Xvfb", "Xvfb", "-displayfd", Fd.c_str(), "-screen", "0", "1920x1080x24", "-nolisten", "tcp",
           static_cast<char*>(nullptr));
    _exit(127);
  }
  close(Pipe[1]);
  std::string Number;
  char C;
  while (read(Pipe[0], &C, 1) == 1 && C != '\n') Number += C;
  close(Pipe[0]);
  if (Number.empty()) {
    std::fprintf(stderr, "Xvfb did not start (is the xvfb package installed?)\n");
    std::exit(1);
  }
  setenv("DISPLAY", (":" + Number).c_str(), 1);
  return Pid;
}

void StopXvfb(pid_t Pid) {
  kill(Pid, SIGTERM);
  waitpid(Pid, nullptr, 0);
}

// velmora-run on the benchmark with N passes, its CSV read back.
TPasses RunCommandLine(const std::string& N, const std::filesystem::path& Csv) {
  const pid_t Pid = fork();
  if (Pid == 0) {
    execl(VELMORA_RUN_PATH, "velmora-run", "-q", "-n", N.c_str(), "--csv", Csv.c_str(), Benchmark,
          static_cast<char*>(nullptr));
    _exit(127);
  }
  int Status = 0;
  waitpid(Pid, &Status, 0);
  if (!WIFEXITED(Status) || WEXITSTATUS(Status) != 0) {
    std::fprintf(stderr, "velmora-run ended with status %d\n", Status);
    std::exit(1);
  }
  return ParseCsv(ReadFile(Csv.string()));
}

// The window with a watch on its status pane for "Done", the end of the chart's render.
class TWatchedForm : public TForm1 {
 public:
  TWatchedForm() {
    QObject::connect(StatusMemo, &QPlainTextEdit::textChanged, StatusMemo, [this] {
      if (Loop_ != nullptr && StatusMemo->document()->lastBlock().text() == "Done") Loop_->quit();
    });
  }
  void WaitForDone() {
    QEventLoop Loop;
    Loop_ = &Loop;
    QTimer::singleShot(120000, &Loop, &QEventLoop::quit);
    Loop.exec();
    Loop_ = nullptr;
  }

 private:
  QEventLoop* Loop_ = nullptr;
};

void Settle(int Ms) {
  QEventLoop Loop;
  QTimer::singleShot(Ms, &Loop, &QEventLoop::quit);
  Loop.exec();
}

void PrintRow(const TFigures& F) {
  const auto& P = F.Summary.Percentiles;  // 0, 50, 90, 99, ...
  std::printf("| %-18s | %6zu | %8.1f | %5zu | %8.2f | %5.1f %% | %7.1f | %7.1f | %8.3f | %8.3f | %8.3f |",
              F.Who.c_str(), F.Passes, F.PassesMs, F.Gaps, F.GapMs, 100.0 * F.GapMs / F.PassesMs, F.GapMedianUs,
              F.GapMaxUs, P[1], P[2], P[3]);
  if (F.StripFills >= 0)
    std::printf(" %lld steps, %lld paints, %.2f ms", static_cast<long long>(F.StripFills),
                static_cast<long long>(F.StripPaints), F.StripMs);
  std::printf("\n");
}

// Within or beyond the sampling noise of the velmora-run run, for p50, p90 and p99.
std::string NoiseAgainst(const TFigures& Window, const TFigures& Cli) {
  std::string Text;
  for (const std::size_t K : {1, 2, 3}) {
    const TNoise Noise = SamplingNoise(Window.Summary.Percentiles[K], Window.Summary.Intervals[K],
                                       Cli.Summary.Percentiles[K], Cli.Summary.Intervals[K], 1'000'000'000);
    Text += std::string(K == 1 ? "p50" : K == 2 ? " p90" : " p99") + (Noise == TNoise::Within ? " within" : " BEYOND");
  }
  return Text;
}

}  // namespace

int main(int argc, char** argv) {
  // The substitute libraries are found on the loader path, read once as the process starts.
  const char* Path = std::getenv("LD_LIBRARY_PATH");
  if (Path == nullptr || std::string(Path).find(VELMORA_SIM_DIR) == std::string::npos) {
    setenv("LD_LIBRARY_PATH", (std::string(VELMORA_SIM_DIR) + (Path ? std::string(":") + Path : "")).c_str(), 1);
    execv("/proc/self/exe", argv);
    std::perror("execv");
    return 1;
  }
  const int Rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  const pid_t Xvfb = StartXvfb();
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  char Scratch[] = "/tmp/velmora-strip-XXXXXX";
  if (mkdtemp(Scratch) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  const std::filesystem::path Folder = Scratch;

  std::vector<TFigures> Rows;
  {
    QApplication App(argc, argv);
    LoadDesignFonts();
    BindZarUsb();
    BindZarEth();
    auto Form = std::make_unique<TWatchedForm>();
    Form->ErrorBox = [](const QString& Text) {
      std::fprintf(stderr, "error box: %s\n", Text.toUtf8().constData());
      std::exit(1);
    };
    Form->BeepSound = [] {};
    Form->show();
    Settle(500);
    const int Index = Form->cbBenchmarkList->findText(Benchmark);
    Form->cbBenchmarkList->setCurrentIndex(Index);
    const std::string N = Form->CtEdit->text().toStdString();  // the count the window opens with
    std::printf("%s, %s passes a run, window %dx%d on Xvfb (xcb), strip %d pixels\n", Benchmark, N.c_str(),
                Form->width(), Form->height(), Form->pbProgressBar->width());

    Rows.push_back(Figures("velmora-run 1", RunCommandLine(N, Folder / "cli.csv")));
    for (int R = 1; R <= Rounds; ++R) {
      Form->BenchButton->click();
      Form->WaitForDone();
      const TbufType& Rec = Engine.BenchRecords.at(static_cast<std::size_t>(Index));
      std::string Csv;
      WriteCsv({&Rec, SummarizeRecord(Rec, Registrations.at(static_cast<std::size_t>(Index)).Kind)}, {},
               [&Csv](std::string_view Chunk) { Csv += Chunk; });
      TFigures F = Figures("window " + std::to_string(R), ParseCsv(Csv));
      const TPassNotes& Notes = Form->PassNotes[Index];
      F.StripFills = Notes.StripFills;
      F.StripPaints = Notes.StripPaints;
      F.StripMs = static_cast<double>(Notes.StripNanoseconds) / 1e6;
      Rows.push_back(F);
      Rows.push_back(Figures("velmora-run " + std::to_string(R + 1), RunCommandLine(N, Folder / "cli.csv")));
    }
    Form.reset();
    ReleaseZarEth();
    ReleaseZarUsb();
  }
  StopXvfb(Xvfb);
  std::filesystem::remove_all(Folder);

  std::printf("| %-18s | %6s | %8s | %5s | %8s | %7s | %7s | %7s | %8s | %8s | %8s | strip\n", "run", "passes",
              "pass ms", "gaps", "gap ms", "share", "gap p50", "gap max", "p50 µs", "p90 µs", "p99 µs");
  for (const TFigures& F : Rows) PrintRow(F);
  bool GapsMet = true, NoiseMet = true;
  for (std::size_t I = 1; I + 1 < Rows.size(); I += 2) {
    const TFigures& W = Rows[I];
    const bool Gaps = W.GapMs <= 0.05 * W.PassesMs;
    GapsMet = GapsMet && Gaps;
    const std::string Before = NoiseAgainst(W, Rows[I - 1]), After = NoiseAgainst(W, Rows[I + 1]);
    // The goal is p50 and p90 within the noise of the run before or of the run after.
    const auto Within50And90 = [](const std::string& T) { return T.rfind("p50 within p90 within", 0) == 0; };
    NoiseMet = NoiseMet && (Within50And90(Before) || Within50And90(After));
    std::printf("%s: gaps %.1f %% of the passes' time (goal <= 5 %%: %s); against the run before: %s; after: %s\n",
                W.Who.c_str(), 100.0 * W.GapMs / W.PassesMs, Gaps ? "met" : "NOT MET", Before.c_str(), After.c_str());
  }
  // What the same program does against itself on this machine: runs of one call drift by more
  // than a run's own interval when the machine is busy.
  for (std::size_t I = 0; I + 2 < Rows.size(); I += 2)
    std::printf("%s against %s (the same program): %s\n", Rows[I + 2].Who.c_str(), Rows[I].Who.c_str(),
                NoiseAgainst(Rows[I + 2], Rows[I]).c_str());
  std::printf("gap goal %s; p50/p90 goal %s; load average %s", GapsMet ? "met" : "NOT MET",
              NoiseMet ? "met" : "NOT MET", ReadFile("/proc/loadavg").c_str());
  return 0;
}
