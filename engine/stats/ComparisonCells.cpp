/*
 * Writes a comparison row as cell texts, with nanosecond values shown as microseconds and a
 * missing value as "-".
 */
#include "engine/stats/ComparisonCells.h"

#include "engine/FloatText.h"
#include "engine/TickText.h"
#include "engine/stats/Comparison.h"
#include "engine/stats/RunSummary.h"

namespace {

std::string Us(const std::optional<int64_t>& Ns, char Sep) {
  return Ns ? TickText(*Ns, Nanoseconds, Microseconds, 3, Sep) : std::string("-");
}

}  // namespace

TComparisonCells ComparisonCellsOf(const TComparisonRow& R, char Sep) {
  TComparisonCells C;
  // Only 0 and 10,000 are named; every other percentile is written by PercentileKey.
  C.Percentile = R.Hundredths == 0 ? "minimum" : R.Hundredths == 10000 ? "maximum" : "p" + PercentileKey(R.Hundredths);
  C.Now = Us(R.NowNs, Sep);
  C.Then = Us(R.ThenNs, Sep);
  // The difference only: the row's one ratio, defined by its mode, is the ratio cell's.
  if (R.NowNs && R.ThenNs) {
    // The difference is taken in whole nanoseconds before dividing, so 12,345 − 12,000 gives
    // "+0.345".
    C.Change = FixedText(static_cast<double>(*R.NowNs - *R.ThenNs) / 1000.0, 3, Sep);
    if (C.Change[0] != '-') C.Change.insert(C.Change.begin(), '+');
  } else {
    C.Change = "-";
  }
  C.Ratio = R.Ratio ? "\u00D7" + RatioText(*R.Ratio, Sep) : std::string("-");
  // The interval follows when either end is known, and a missing end is written "open".
  if (R.RatioLow || R.RatioHigh)
    C.Ratio += " (" + (R.RatioLow ? RatioText(*R.RatioLow, Sep) : std::string("open")) + " to " +
               (R.RatioHigh ? RatioText(*R.RatioHigh, Sep) : std::string("open")) + ")";
  C.P = PText(R.P);
  C.Verdict = FindingText(R);
  return C;
}
