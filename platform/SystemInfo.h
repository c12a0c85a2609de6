#pragma once
// What an exported run says about the machine and its counter.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "Counter.h"

namespace platform {

struct TSystemInfo {
  std::string Host;      // the host name
  std::string Kernel;    // system name and release, e.g. "Linux 6.1.0-18-amd64" or "Windows 10.0.19045"
  std::string CpuModel;  // the first processor's model name; empty when the system does not say
  int LogicalCpus = 0;   // processors online
};
TSystemInfo ReadSystemInfo();

#if !defined(_WIN32)
// The first "model name" of a /proc/cpuinfo text (tests hand in their own). Windows reads the
// processor's brand string instead.
std::string CpuModelFromCpuinfo(const std::string& Text);
#endif

struct TClockInfo {
  std::string Source;  // the clock the counter reads
  int64_t TicksPerSecond = 0;
  int64_t ResolutionNs = 0;  // as the system reports it
  double FloorNs = 0.0;      // median of back-to-back reading pairs, in ns: the shortest time a pass can show
};
// Measures the floor over Pairs back-to-back counter readings (an odd count has one median).
TClockInfo MeasureClock(int Pairs = 1001);

// The median gap, in counter ticks, of Pairs back-to-back readings (Pairs > 0); an even count
// gives the mean of the two middle gaps. Both systems' MeasureClock take their floor from it.
inline double MedianReadingPairTicks(int Pairs) {
  std::vector<int64_t> Gaps(static_cast<std::size_t>(Pairs));
  for (int64_t& Gap : Gaps) {
    const int64_t A = ReadCounter();
    const int64_t B = ReadCounter();
    Gap = B - A;
  }
  const std::size_t Mid = Gaps.size() / 2;
  std::nth_element(Gaps.begin(), Gaps.begin() + static_cast<std::ptrdiff_t>(Mid), Gaps.end());
  double Median = static_cast<double>(Gaps[Mid]);
  if (Gaps.size() % 2 == 0) {
    const int64_t Below = *std::max_element(Gaps.begin(), Gaps.begin() + static_cast<std::ptrdiff_t>(Mid));
    Median = (Median + static_cast<double>(Below)) / 2.0;
  }
  return Median;
}

}  // namespace platform
