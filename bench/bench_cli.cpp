// velmora-run against the window: the NOP loop at 10,000,000 passes of the program (its CSV gives
// the last pass's end from the run's first reading) against the real window's loop offscreen (its
// record gives the same) and a bare loop of counter pairs; and the time from starting the program
// to its run's start (median of 20 starts). Goals: the program's loop within 2 % of the window's,
// the start within 50 ms. Usage: bench_cli [passes] (10000000 unless given)
#include <sys/wait.h>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "RunProgram.h"
#include "devices/ZARETHW.h"
#include "devices/ZARUSB.h"
#include "engine/Engine.h"
#include "engine/IsoTime.h"
#include "engine/files/ExportReader.h"
#include "engine/stats/Baseline.h"
#include "engine/stats/Median.h"
#include "platform/Counter.h"
#include "ui/MainUnit.h"

namespace {

// velmora-run's exit status, or -1 when it was not started or did not exit.
int RunVelmora(const std::vector<std::string>& Args, const std::function<void(const std::string&)>& Line) {
  const int Status = RunProgram(Args, Line);
  return Status != -1 && WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
}

// The program's loop: the end of its last pass, in seconds from the run's first reading.
double ProgramLoop(int32_t N) {
  std::string Last;
  const int Status = RunVelmora({"NOP", "-n", std::to_string(N), "--quiet", "--csv", "-"},
                                [&Last](const std::string& Line) { Last = Line; });
  if (Status != 0) {
    std::fprintf(stderr, "velmora-run ended with %d\n", Status);
    std::exit(1);
  }
  // pass,start_us,end_us,duration_ns,status
  const std::size_t A = Last.find(','), B = Last.find(',', A + 1), C = Last.find(',', B + 1);
  return std::strtod(Last.substr(B + 1, C - B - 1).c_str(), nullptr) / 1e6;
}

double BareLoop(int32_t N) {
  std::vector<TTimedPass> Passes(static_cast<std::size_t>(N));
  const int64_t Start = platform::ReadCounter();
  int64_t LastEnd = Start;
  for (TTimedPass& P : Passes) {
    const int64_t A = platform::ReadCounter();
    LastEnd = platform::ReadCounter();
    P.Start = static_cast<double>(A - Start);
    P.End = static_cast<double>(LastEnd - Start);
  }
  return static_cast<double>(LastEnd - Start) / static_cast<double>(platform::CounterFrequency);
}

// Milliseconds from the program's start to its run's start ("started" of its export).
double StartToRun() {
  const auto Before = std::chrono::system_clock::now();
  std::string Json;
  RunVelmora({"NOP", "-n", "1", "--quiet", "--json", "-"}, [&Json](const std::string& Line) { Json += Line; });
  const std::size_t At = Json.find("\"started\": \"");
  int64_t Started = 0;
  if (At == std::string::npos || !ParseIsoTime(Json.substr(At + 12, 29), Started)) {
    std::fprintf(stderr, "no start time in %s\n", Json.c_str());
    std::exit(1);
  }
  const double BeforeMs = std::chrono::duration<double, std::milli>(Before.time_since_epoch()).count();
  return static_cast<double>(Started) - BeforeMs;
}

}  // namespace

int main(int argc, char** argv) {
  const int32_t N = argc > 1 ? static_cast<int32_t>(std::strtol(argv[1], nullptr, 10)) : 10'000'000;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication App(argc, argv);
  LoadDesignFonts();
  BindZarUsb();
  BindZarEth();
  auto Form = std::make_unique<TForm1>();
  Form->ErrorBox = [](const QString& Text) {
    std::fprintf(stderr, "error box: %s\n", Text.toUtf8().constData());
    std::exit(1);
  };
  Form->BeepSound = [] {};
  Form->show();
  {
    QEventLoop Settle;
    QTimer::singleShot(300, &Settle, &QEventLoop::quit);
    Settle.exec();
  }
  Form->cbBenchmarkList->setCurrentIndex(Form->cbBenchmarkList->findText("NOP"));
  Form->CtEdit->setText(QString::number(N));
  const std::size_t Index = static_cast<std::size_t>(Form->cbBenchmarkList->currentIndex());

  // Three of each, taken in turn, so that load from elsewhere falls on all three alike; the median of each.
  std::vector<double> Window, Program, Bare;
  for (int Round = 0; Round < 3; ++Round) {
    Form->BenchButton->click();
    Window.push_back(Engine.BenchRecords.at(Index).Passes.back().End / 1e6);
    Program.push_back(ProgramLoop(N));
    Bare.push_back(BareLoop(N));
  }
  Form.reset();
  ReleaseZarEth();
  ReleaseZarUsb();
  std::vector<double> Starts;
  for (int I = 0; I < 20; ++I) Starts.push_back(StartToRun());

  const double W = Median(Window), P = Median(Program), B = Median(Bare), S = Median(Starts);
  std::printf("%d NOP passes, median of 3: velmora-run %.3f s, the window %.3f s, bare counter pairs %.3f s\n", N, P, W,
              B);
  std::printf("velmora-run / window %.4f (goal <= 1.02: %s); velmora-run / bare %.3f\n", P / W,
              P / W <= 1.02 ? "met" : "NOT MET", P / B);
  std::printf(
      "start of velmora-run to its run's start, median of 20: %.1f ms (goal <= 50 ms: %s; min %.1f, max %.1f)\n", S,
      S <= 50.0 ? "met" : "NOT MET", *std::min_element(Starts.begin(), Starts.end()),
      *std::max_element(Starts.begin(), Starts.end()));
  return 0;
}
