/*
 * Collects the host name, the kernel name and release, the processor model and the online
 * processor count. It also describes the monotonic clock, with its resolution and the measured
 * cost of a pair of readings.
 */
#include "SystemInfo.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <vector>

#include "Counter.h"

namespace platform {

std::string CpuModelFromCpuinfo(const std::string& Text) {
  std::istringstream In(Text);
  std::string Line;
  while (std::getline(In, Line)) {
    // Takes the first "model name" line: "model name\t: Some CPU  " gives "Some CPU". Nothing
    // after the colon gives an empty string at once, without looking further.
    if (Line.rfind("model name", 0) != 0) continue;
    const std::size_t Colon = Line.find(':');
    if (Colon == std::string::npos) continue;
    std::size_t First = Line.find_first_not_of(" \t", Colon + 1);
    if (First == std::string::npos) return {};
    std::size_t Last = Line.find_last_not_of(" \t\r");
    return Line.substr(First, Last - First + 1);
  }
  return {};
}

TSystemInfo ReadSystemInfo() {
  TSystemInfo Info;
  char Host[256] = {};
  // Passing one byte less than the buffer leaves the last byte zero, so a truncated name still
  // ends.
  if (gethostname(Host, sizeof Host - 1) == 0) Info.Host = Host;
  utsname Names{};
  if (uname(&Names) == 0) Info.Kernel = std::string(Names.sysname) + " " + Names.release;
  std::ifstream Cpuinfo("/proc/cpuinfo");
  std::stringstream Text;
  Text << Cpuinfo.rdbuf();
  Info.CpuModel = CpuModelFromCpuinfo(Text.str());
  const long Online = sysconf(_SC_NPROCESSORS_ONLN);
  // sysconf gives -1 on failure, which becomes 0.
  Info.LogicalCpus = Online > 0 ? static_cast<int>(Online) : 0;
  return Info;
}

TClockInfo MeasureClock(int Pairs) {
  TClockInfo Info;
  Info.Source = "CLOCK_MONOTONIC";
  Info.TicksPerSecond = CounterFrequency;
  timespec Res{};
  if (clock_getres(CLOCK_MONOTONIC, &Res) == 0)
    Info.ResolutionNs = static_cast<int64_t>(Res.tv_sec) * CounterFrequency + Res.tv_nsec;
  // With zero or fewer pairs the measurement is skipped and FloorNs keeps its default.
  if (Pairs <= 0) return Info;
  const double Median = MedianReadingPairTicks(Pairs);
  Info.FloorNs = Median;
  return Info;
}

}  // namespace platform
