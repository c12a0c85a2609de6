/*
 * Refuses the tail rows, those at or above DisturbedTailFrom, as soon as either side has a
 * disturbed run, and gives both sides' counts as the reason. Lower percentiles, and rows that are
 * already refused, keep their verdict and their reason.
 */
#include "engine/stats/DisturbedTails.h"

#include <string>

void RefuseDisturbedTails(std::vector<TComparisonRow>& Rows, int DisturbedNow, int RunsNow, int DisturbedThen,
                          int RunsThen, const char* ThenWhat) {
  // When no run on either side was disturbed, no row changes.
  if (DisturbedNow == 0 && DisturbedThen == 0) return;
  const std::string Why = "disturbed: " + std::to_string(DisturbedNow) + " of " + std::to_string(RunsNow) +
                          " runs today, " + std::to_string(DisturbedThen) + " of " + std::to_string(RunsThen) + " " +
                          ThenWhat + " (p90 and above are judged across sessions between undisturbed runs only)";
  for (TComparisonRow& Row : Rows) {
    if (Row.Hundredths < DisturbedTailFrom || Row.Finding == TFinding::CannotJudge) continue;
    Row.Finding = TFinding::CannotJudge;
    Row.P.reset();
    Row.Needs = Why;
  }
}
