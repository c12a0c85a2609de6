/*
 * Counts the runs of R that Disturbed flags for this machine's processor count, and writes that
 * count as "N of M What of Name disturbed" followed by the three criteria.
 */
#include "engine/stats/DisturbedNote.h"

#include "engine/Disturbance.h"

std::string DisturbedNote(const TBenchmarkResult& R, const char* What, const std::string& Name, int Cpus) {
  int Count = 0;
  for (const TbufType& Rec : R.Runs) Count += Disturbed(Rec, Cpus);
  return std::to_string(Count) + " of " + std::to_string(R.Runs.size()) + " " + What + " of " + Name +
         " disturbed (moved to another processor, preempted more than 10 times a second, or a load of at least " +
         std::to_string(Cpus) + ")";
}
