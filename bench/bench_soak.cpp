// Memory over a long session: 100 consecutive "Run All Benchmarks" of 1,000 passes each with the
// substitute device libraries, resident memory after runs 1, 10, 50 and 100 against the bytes the
// records' arrays hold, so that a leak per run or per pass shows as growth beyond those arrays.
// Start it with the substitutes on the loader path: LD_LIBRARY_PATH=build/sim build/bench/bench_soak
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>

#include "BenchObserver.h"
#include "cli/CatalogueRun.h"
#include "devices/Detection.h"
#include "devices/DeviceRun.h"
#include "devices/Devices.h"
#include "devices/Probes.h"
#include "engine/Engine.h"
#include "engine/Error.h"

namespace {

constexpr int Runs = 100;

class TSoakObserver : public TBenchObserver {
 public:
  std::map<std::string, int> FinalErrors;  // "<benchmark>: Error <status>" -> runs that ended so
  std::string Current;

  void AppendResult(const std::string& Line) override {
    if (Line.rfind("Error ", 0) == 0) ++FinalErrors[Current + ": " + Line];
  }
  void PassesStarting(const TbufType& Rec, const TRunConditions&) override { Current = Rec.Name; }
};

int Refusals(const std::vector<TSweepStep>& Sweep) {
  int Count = 0;
  for (const TSweepStep Step : Sweep) Count += Step == TSweepStep::Refused ? 1 : 0;
  return Count;
}

long VmRssKb() {
  std::ifstream Status("/proc/self/status");
  std::string Line;
  while (std::getline(Status, Line))
    if (Line.rfind("VmRSS:", 0) == 0) return std::stol(Line.substr(6));
  return -1;
}

// What the records' own arrays hold: the part of resident memory that a run is meant to keep.
long ArrayKb() {
  std::size_t Bytes = 0;
  for (const TbufType& Rec : Engine.BenchRecords)
    Bytes += (Rec.Passes.capacity() + Rec.SortedPasses.capacity()) * sizeof(TTimedPass) +
             Rec.Results.capacity() * sizeof(uint32_t);
  return static_cast<long>(Bytes / 1024);
}

}  // namespace

int main() {
  BindDeviceLibraries();
  CalibrateCounter();
  Engine.BenchRecords.resize(Registrations.size());
  const auto Show = [](const std::string& Label) {
    if (!Label.empty()) std::printf("detection: %s\n", Label.c_str());
  };
  DetectUsb(Show);
  DetectEth(true, Show);
  DetectPci(Show);

  TSoakObserver Host;
  TDeviceRun DeviceRun;
  TRunRequest Base;
  Base.Passes = 1000;
  Base.Device = &DeviceRun;
  Base.PerSecond = Engine.PerfFrequency;
  Base.DecimalSeparator = Engine.DecimalSeparator;
  const long Before = VmRssKb();
  std::printf("resident before the first run: %ld kB\n", Before);
  std::printf("%5s %12s %12s %16s %16s %10s\n", "run", "VmRSS kB", "arrays kB", "beyond arrays kB", "since run 1 kB",
              "run s");
  long AfterFirst = 0;
  int Failures = 0;
  int Refused = 0;
  for (int Run = 1; Run <= Runs; ++Run) {
    const auto T0 = std::chrono::steady_clock::now();
    try {
      Refused += Refusals(RunSweep(Base, Host));
    } catch (const EVelmoraError& E) {
      if (Failures++ == 0) std::printf("run %d ended with an error: %s\n", Run, E.what());
    }
    const double Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - T0).count();
    const long Rss = VmRssKb();
    if (Run == 1) AfterFirst = Rss;
    if (Run == 1 || Run == 10 || Run == 50 || Run == 100)
      std::printf("%5d %12ld %12ld %16ld %16ld %10.2f\n", Run, Rss, ArrayKb(), Rss - Before - ArrayKb(),
                  Rss - AfterFirst, Seconds);
  }

  std::printf("runs ended by an error: %d; benchmarks refused (no device): %d per run\n", Failures, Refused / Runs);
  for (const auto& [What, Count] : Host.FinalErrors) std::printf("final status %s in %d runs\n", What.c_str(), Count);
  DisconnectEth();
  ReleaseDeviceLibraries();
  return 0;
}
