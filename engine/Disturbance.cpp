/*
 * Applies the disturbance rule to a run's recorded usage; Disturbed derives the passes' span from
 * the record and hands it to DisturbedUsage.
 */
#include "Disturbance.h"

bool DisturbedUsage(const TRunUsage& U, double Seconds, int LogicalCpus) noexcept {
  if (!U.Measured) return false;
  if (U.Migrations && *U.Migrations > 0) return true;
  // 0.37 s of passes allows 1 + 3.7 = 4.7 switches, so 5 counts as disturbed.
  if (U.CountsKnown && static_cast<double>(U.InvoluntarySwitches) > 1.0 + Seconds * 10.0) return true;
  const double Cpus = LogicalCpus > 0 ? static_cast<double>(LogicalCpus) : 1.0;
  return (U.LoadStart && *U.LoadStart >= Cpus) || (U.LoadEnd && *U.LoadEnd >= Cpus);
}

bool Disturbed(const TbufType& Rec, int LogicalCpus) noexcept {
  // With no passes the span is 0, so more than one involuntary switch already counts.
  const double Seconds = Rec.Passes.empty() ? 0.0 : (Rec.Passes.back().End - Rec.Passes.front().Start) / 1e6;
  return DisturbedUsage(Rec.Usage, Seconds, LogicalCpus);
}
