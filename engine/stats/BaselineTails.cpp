/*
 * Refuses to judge any tail row against a single baseline session.
 */
#include "engine/stats/BaselineTails.h"

#include "engine/stats/DisturbedTails.h"

void RefuseBaselineTails(std::vector<TComparisonRow>& Rows) {
  for (TComparisonRow& Row : Rows) {
    // Rows below DisturbedTailFrom are left alone, and so are rows already refused, which keep
    // their own reason.
    if (Row.Hundredths < DisturbedTailFrom || Row.Finding == TFinding::CannotJudge) continue;
    Row.Finding = TFinding::CannotJudge;
    Row.P.reset();
    Row.Needs =
        "a history or interleaved blocks (p90 and above move between sessions by more than one session's repeats "
        "show)";
  }
}
