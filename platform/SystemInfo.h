#pragma once
// What an exported run says about the machine and its counter.
#include <cstdint>
#include <string>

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

}  // namespace platform
