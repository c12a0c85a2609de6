/*
 * Runs catalogue benchmarks without a window. CatalogueRequest copies Base and takes the name and
 * probe from Registrations. RunCatalogued surrounds ExecuteRun with clock lines sent to the
 * observer. RunSweep calls RunCatalogued for each registration in order.
 */
#include "CatalogueRun.h"

#include <cstdio>
#include <ctime>

#include "devices/Devices.h"
#include "devices/Probes.h"
#include "engine/Run.h"
#include "platform/LocalTime.h"

namespace {

// The clock as the window's time lines show it, without a locale's format to follow.
std::string CatalogueClockText() {
  std::tm Local{};
  long Offset = 0;
  platform::LocalCalendar(static_cast<int64_t>(std::time(nullptr)), Local, Offset);
  char Text[16];
  std::snprintf(Text, sizeof Text, "%02d:%02d:%02d", Local.tm_hour, Local.tm_min, Local.tm_sec);
  return Text;
}

}  // namespace

TRunRequest CatalogueRequest(const TRunRequest& Base, int Index) {
  // at() throws std::out_of_range for an index outside the catalogue.
  const TRegistration& R = Registrations.at(static_cast<std::size_t>(Index));
  TRunRequest Request = Base;
  Request.Name = R.Name;
  Request.Probe = R.Probe;
  return Request;
}

bool RunCatalogued(const TRunRequest& Base, int Index, TRunObserver& Observer) {
  // The opening time line is appended even when the run is then refused.
  Observer.AppendResult(CatalogueClockText());
  const TRunRequest Request = CatalogueRequest(Base, Index);
  if (!DeviceAvailable(Request.Name) || Request.Probe == nullptr) return false;
  ExecuteRun(Request, Engine.BenchRecords.at(static_cast<std::size_t>(Index)), Observer);
  Observer.AppendResult(CatalogueClockText() + " Ended");
  return true;
}

std::vector<TSweepStep> RunSweep(const TRunRequest& Base, TRunObserver& Observer) {
  // Each entry is overwritten before the return; an exception from a run leaves without returning
  // Steps.
  std::vector<TSweepStep> Steps(Registrations.size(), TSweepStep::NotReached);
  for (std::size_t I = 0; I < Steps.size(); ++I)
    Steps[I] = RunCatalogued(Base, static_cast<int>(I), Observer) ? TSweepStep::Ran : TSweepStep::Refused;
  return Steps;
}
