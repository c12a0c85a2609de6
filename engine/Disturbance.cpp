#include "Disturbance.h"

#include "platform/LoadAverage.h"
#include "platform/Migrations.h"

TDisturbanceStart DisturbanceStart() noexcept { return {platform::LoadAverage(), platform::ThreadMigrations()}; }

TDisturbance DisturbanceEnd(const TDisturbanceStart& Start, const TbufType& Rec) noexcept {
  TDisturbance D;
  const std::optional<int64_t> Migrations = platform::ThreadMigrations();
  D.LoadStart = Start.Load;
  D.LoadEnd = platform::LoadAverage();
  if (Start.Migrations && Migrations) D.Migrations = *Migrations - *Start.Migrations;
  D.SwitchesKnown = Rec.Usage.Measured && Rec.Usage.CountsKnown;
  if (D.SwitchesKnown) {
    D.VoluntarySwitches = Rec.Usage.VoluntarySwitches;
    D.InvoluntarySwitches = Rec.Usage.InvoluntarySwitches;
  }
  if (!Rec.Passes.empty()) D.Seconds = (Rec.Passes.back().End - Rec.Passes.front().Start) / 1e6;
  return D;
}

bool Disturbed(const TDisturbance& D, int LogicalCpus) noexcept {
  if (D.Migrations && *D.Migrations > 0) return true;
  if (D.SwitchesKnown && static_cast<double>(D.InvoluntarySwitches) > 1.0 + D.Seconds * 10.0) return true;
  const double Busy = LogicalCpus > 0 ? static_cast<double>(LogicalCpus) : 1.0;
  return (D.LoadStart && *D.LoadStart >= Busy) || (D.LoadEnd && *D.LoadEnd >= Busy);
}
