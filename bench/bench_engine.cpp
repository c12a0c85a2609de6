// Speed and memory of the timed run: the NOP pass against a bare pair of counter reads, the
// loop's own cost per pass, statistics with copy and sort against std::sort, peak memory per pass.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "BenchObserver.h"
#include "devices/Probes.h"
#include "engine/Engine.h"
#include "engine/Run.h"
#include "engine/Statistics.h"
#include "platform/Counter.h"

namespace {

class TQuietHost : public TBenchObserver {
 public:
  // The loop runs between these two stages.
  std::chrono::steady_clock::time_point Acquiring, Calculating;
  void ShowStage(const std::string& Text, TColor, float) override {
    if (Text == "Acquiring...") Acquiring = std::chrono::steady_clock::now();
    if (Text == "Calculating...") Calculating = std::chrono::steady_clock::now();
  }
};

double Seconds(std::chrono::steady_clock::time_point A, std::chrono::steady_clock::time_point B) {
  return std::chrono::duration<double>(B - A).count();
}

template <class T>
T Median(std::vector<T> V) {
  std::nth_element(V.begin(), V.begin() + static_cast<std::ptrdiff_t>(V.size() / 2), V.end());
  return V[V.size() / 2];
}

long PeakRssKb() {
  rusage U{};
  getrusage(RUSAGE_SELF, &U);
  return U.ru_maxrss;
}

template <class F>
void Each(int N, F&& Body) {
  for (int I = 0; I < N; ++I) Body(I);
}

}  // namespace

int main() {
  constexpr int N = 10'000'000;
  CalibrateCounter();
  Engine.BenchRecords.resize(Registrations.size());
  TQuietHost Host;

  // The NOP run first, so that its peak memory is measured from a small process.
  const long RssBefore = PeakRssKb();
  TbufType& Rec = Engine.BenchRecords[NopIndex];
  ExecuteRun(NopRequest(N), Rec, Host);
  const long RssAfter = PeakRssKb();
  const double LoopPerPass = Seconds(Host.Acquiring, Host.Calculating) / N * 1e9;

  // Bare pair of counter reads, the floor of the NOP pass, stored as the run stores its passes.
  std::vector<int64_t> Bare(N);
  const auto B0 = std::chrono::steady_clock::now();
  Each(N, [&Bare](int I) {
    const int64_t A = platform::ReadCounter();
    const int64_t B = platform::ReadCounter();
    Bare[static_cast<std::size_t>(I)] = B - A;
  });
  const auto B1 = std::chrono::steady_clock::now();
  const double BarePerPair = Seconds(B0, B1) / N * 1e9;
  const double BareMedian = static_cast<double>(Median(Bare));
  std::vector<int64_t>().swap(Bare);

  std::vector<double> Nop;
  Nop.reserve(N);
  for (const TTimedPass& P : Rec.Passes) Nop.push_back(Duration(P) * 1000.0);
  const double NopMedian = Median(Nop);
  std::vector<double>().swap(Nop);

  const auto S0 = std::chrono::steady_clock::now();
  ComputeStatistics(Host, Rec, Engine.PerfFrequency, Engine.DecimalSeparator);
  const auto S1 = std::chrono::steady_clock::now();
  const double StatsSeconds = Seconds(S0, S1);

  std::vector<TTimedPass> Copy = Rec.Passes;
  const auto T0 = std::chrono::steady_clock::now();
  std::sort(Copy.begin(), Copy.end(),
            [](const TTimedPass& A, const TTimedPass& B) { return Duration(A) > Duration(B); });
  const auto T1 = std::chrono::steady_clock::now();
  const double StdSortSeconds = Seconds(T0, T1);

  std::printf("bare pair of counter reads: median %.1f ns, %.1f ns per pair in a loop\n", BareMedian, BarePerPair);
  std::printf("NOP pass median:            %.1f ns   ratio %.3f (goal <= 1.10)\n", NopMedian, NopMedian / BareMedian);
  std::printf("run loop per pass:          %.1f ns   ratio %.3f to the bare pair (goal <= 1.5)\n", LoopPerPass,
              LoopPerPass / BarePerPair);
  std::printf("statistics+copy+sort:       %.3f s    std::sort %.3f s   ratio %.2f (goal <= 2.5)\n", StatsSeconds,
              StdSortSeconds, StatsSeconds / StdSortSeconds);
  std::printf("peak memory of the run:     %.1f bytes per pass (%ld MB over %d passes)\n",
              static_cast<double>(RssAfter - RssBefore) * 1024.0 / N, (RssAfter - RssBefore) / 1024, N);
  return 0;
}
