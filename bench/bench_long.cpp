// Long runs measured: resident memory over a soak of NOP calls back to back and at 1 kHz (it must
// stay flat and under 16 MB), the histogram's percentiles against the exact sorted percentiles of
// the same passes (each within one bin), and paced lateness and misses at 1 kHz with and without a
// thread spinning on the same processor.
//   bench_long memory SECONDS        resident memory at each 10 s interval, back to back then at 1 kHz
//   bench_long percentiles PASSES    histogram against exact figures of PASSES NOP passes (10000000)
//   bench_long paced SECONDS         1 kHz alone, then beside a spinning thread, both on processor 0
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "devices/Probes.h"
#include "engine/Engine.h"
#include "engine/long/HistogramPercentile.h"
#include "engine/long/LongRun.h"
#include "engine/stats/RunSummary.h"
#include "platform/Counter.h"
#include "platform/CpuAffinity.h"

namespace {

// Scans /proc/self/status for the line starting "VmRSS:" and parses the number after the label,
// which is in kB; std::stol skips the padding and stops at the " kB" suffix, and -1 comes back
// when no such line is read.
long BenchRssKb() {
  std::ifstream Status("/proc/self/status");
  std::string Line;
  while (std::getline(Status, Line))
    if (Line.rfind("VmRSS:", 0) == 0) return std::stol(Line.substr(6));
  return -1;
}

// Linear search of the registrations by name, giving nullptr when none is called "NOP".
TProbeProc NopProbe() {
  for (const TRegistration& R : Registrations)
    if (std::string(R.Name) == "NOP") return R.Probe;
  return nullptr;
}

// Called at the end of each interval of a long run; keeps the largest resident size seen and
// flushes so each line shows while the run is still going.
class TRssObserver : public TLongObserver {
 public:
  long Peak = 0;
  void IntervalEnded(const TIntervalSummary& S, const TTickHistogram&, const TPacedHistograms*) override {
    const long Kb = BenchRssKb();
    Peak = std::max(Peak, Kb);
    // The interval index is printed from one, so the first ten-second interval reads as 1.
    std::printf("  interval %4u: %12llu passes, VmRSS %6ld kB\n", S.Index + 1, static_cast<unsigned long long>(S.Count),
                Kb);
    std::fflush(stdout);
  }
};

class TQuietObserver : public TLongObserver {
 public:
  void IntervalEnded(const TIntervalSummary&, const TTickHistogram&, const TPacedHistograms*) override {}
};

// Converts seconds to counter ticks: at a 10 MHz counter, 600 s gives 6,000,000,000 ticks and each
// interval is 100,000,000 ticks; a period of 0 runs passes back to back, and Stop lets the
// engine's stop flag end the run early.
TLongRequest NopRequest(double Seconds, int64_t Period) {
  TLongRequest R;
  R.Name = "NOP";
  R.Probe = NopProbe();
  R.TicksPerSecond = platform::CounterFrequency;
  R.DurationTicks = static_cast<int64_t>(Seconds * static_cast<double>(platform::CounterFrequency));
  R.IntervalTicks = platform::CounterFrequency * 10;
  R.PeriodTicks = Period;
  R.Stop = &Engine.StopRequested;
  return R;
}

void Memory(double Seconds) {
  // Zero first for back to back, then one thousandth of a second's ticks for 1 kHz pacing.
  for (const int64_t Period : {int64_t{0}, platform::CounterFrequency / 1000}) {
    std::printf("%s, %.0f s: VmRSS before %ld kB\n", Period == 0 ? "back to back" : "1 kHz", Seconds, BenchRssKb());
    // A fresh observer for each mode, so each peak covers only its own run.
    TRssObserver Observer;
    const TLongOutcome O = RunLong(NopRequest(Seconds, Period), Observer);
    std::printf("  %llu passes, peak VmRSS %ld kB\n", static_cast<unsigned long long>(O.Durations.Count()),
                Observer.Peak);
  }
}

void Percentiles(int64_t Passes) {
  const TProbeProc Probe = NopProbe();
  std::vector<int64_t> Exact;
  // Reserved up front so the vector does not grow between passes; the default 10,000,000 passes
  // take 80 MB here.
  Exact.reserve(static_cast<std::size_t>(Passes));
  TTickHistogram H;
  for (int64_t I = 0; I < Passes; ++I) {
    int64_t Start = 0, End = 0;
    Probe(Start, End);
    Exact.push_back(End - Start);
    H.Record(End - Start);
  }
  std::sort(Exact.begin(), Exact.end());
  std::printf("%lld NOP passes: histogram %zu bins (%zu kB)\n", static_cast<long long>(Passes), H.Counts().size(),
              H.Counts().size() * sizeof(uint64_t) / 1024);
  std::printf("%8s %14s %14s %14s %s\n", "pct", "exact ticks", "histogram", "bin width", "within one bin");
  for (const int32_t Hundredths : SummaryPercentiles) {
    // The nearest rank counts from one, so one is subtracted to index the sorted durations.
    const int64_t E = Exact[static_cast<std::size_t>(NearestRank(Hundredths, Passes) - 1)];
    const int64_t Got = HistogramPercentile(H, Hundredths).Ticks;
    const std::size_t Bin = TTickHistogram::IndexOf(E);
    // Bin bounds are inclusive, hence the +1; the check below asks whether the histogram's figure
    // lands in the same bin as the exact value.
    const int64_t Width = TTickHistogram::BinHigh(Bin) - TTickHistogram::BinLow(Bin) + 1;
    std::printf("%8s %14lld %14lld %14lld %s\n", PercentileKey(Hundredths).c_str(), static_cast<long long>(E),
                static_cast<long long>(Got), static_cast<long long>(Width),
                Got >= TTickHistogram::BinLow(Bin) && Got <= TTickHistogram::BinHigh(Bin) ? "yes" : "NO");
  }
}

void PacedLine(const char* Label, const TLongOutcome& O) {
  // Ticks to microseconds: at a 10 MHz counter, 25 ticks is 2.5 µs.
  auto Us = [](int64_t Ticks) {
    return static_cast<double>(Ticks) * 1e6 / static_cast<double>(platform::CounterFrequency);
  };
  const TTickHistogram& W = O.Paced.WakeLateness;
  // Percentiles are in hundredths of a percent: 5000, 9900 and 9990 are p50, p99 and p99.9.
  std::printf(
      "%-22s %9llu calls %6llu misses %6llu skipped; wake-up lateness p50 %8.1f p99 %8.1f p99.9 %8.1f max "
      "%9.1f us\n",
      Label, static_cast<unsigned long long>(O.Durations.Count()), static_cast<unsigned long long>(O.Misses),
      static_cast<unsigned long long>(O.Skipped), Us(HistogramPercentile(W, 5000).Ticks),
      Us(HistogramPercentile(W, 9900).Ticks), Us(HistogramPercentile(W, 9990).Ticks), Us(W.Max()));
}

void Paced(double Seconds) {
  // An empty string means pinned; otherwise the message is shown and the runs go ahead unpinned.
  const std::string Pinned = platform::PinThreadToCpu(0);
  if (!Pinned.empty()) std::printf("not pinned to processor 0: %s\n", Pinned.c_str());
  TQuietObserver Observer;
  PacedLine("1 kHz alone", RunLong(NopRequest(Seconds, platform::CounterFrequency / 1000), Observer));
  std::atomic<bool> Done{false};
  // The hog pins itself to the same processor and spins, so the paced run has to share it; a
  // relaxed load is enough because only the flag is read.
  std::thread Hog([&Done] {
    platform::PinThreadToCpu(0);
    while (!Done.load(std::memory_order_relaxed)) {
    }
  });
  PacedLine("1 kHz beside a hog", RunLong(NopRequest(Seconds, platform::CounterFrequency / 1000), Observer));
  // The flag is set and the thread joined before return, since the lambda holds Done by reference.
  Done = true;
  Hog.join();
}

}  // namespace

int main(int Argc, char* Argv[]) {
  // Calibrated before any mode measures anything.
  CalibrateCounter();
  const std::string What = Argc > 1 ? Argv[1] : "";
  if (What == "memory") {
    // Defaults are 600 s, 10,000,000 passes and 30 s; an argument that does not parse becomes 0.
    Memory(Argc > 2 ? std::atof(Argv[2]) : 600.0);
  } else if (What == "percentiles") {
    Percentiles(Argc > 2 ? std::atoll(Argv[2]) : 10'000'000);
  } else if (What == "paced") {
    Paced(Argc > 2 ? std::atof(Argv[2]) : 30.0);
  } else {
    std::fprintf(stderr, "bench_long memory SECONDS | percentiles PASSES | paced SECONDS\n");
    return 1;
  }
  return 0;
}
