#include "HeadlessHost.h"

#include <cstdio>
#include <ctime>

#include "devices/Devices.h"
#include "devices/Probes.h"
#include "platform/LocalTime.h"

// A hundred progress reports a run: enough for a progress bar, and for an interrupt to be seen
// within a sort.
int THeadlessHost::ProgressWidth() const { return 100; }

std::string THeadlessHost::LongTimeText() {
  std::tm Local{};
  long Offset = 0;
  platform::LocalCalendar(static_cast<int64_t>(std::time(nullptr)), Local, Offset);
  char Text[16];
  std::snprintf(Text, sizeof Text, "%02d:%02d:%02d", Local.tm_hour, Local.tm_min, Local.tm_sec);
  return Text;
}

int THeadlessHost::ItemCount() const { return static_cast<int>(Registrations.size()); }
std::string THeadlessHost::ItemName(int Index) const { return Registrations.at(static_cast<std::size_t>(Index)).Name; }
TProbeProc THeadlessHost::ItemProbe(int Index) const { return Registrations.at(static_cast<std::size_t>(Index)).Probe; }

bool THeadlessHost::DeviceAvailable(const std::string& Name) { return ::DeviceAvailable(Name); }
void THeadlessHost::RunStarting(int64_t RunStart) { DevicesRunStarting(RunStart); }
void THeadlessHost::RunEnded() { DevicesRunEnded(); }
