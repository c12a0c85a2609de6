#include "engine/stats/ComparisonRecord.h"

#include <algorithm>

#include "engine/FloatText.h"

const char* ComparisonModeName(TComparisonMode Mode) {
  switch (Mode) {
    case TComparisonMode::Versus:
      return "versus";
    case TComparisonMode::History:
      return "history";
    case TComparisonMode::Baseline:
      break;
  }
  return "baseline";
}

std::string FindingText(const TComparisonRow& Row) {
  switch (Row.Finding) {
    case TFinding::Slower:
      return "slower";
    case TFinding::Faster:
      return "faster";
    case TFinding::NoClearChange:
      return "no clear change";
    case TFinding::CannotJudge:
      break;
  }
  return "cannot judge: " + Row.Needs;
}

std::string PText(const std::optional<double>& P, char DecimalSeparator) {
  if (!P) return "-";
  // Four decimals would write a small p as 0.0000, which no test of these sizes gives.
  if (*P < 0.0001) return std::string("p < 0") + DecimalSeparator + "0001";
  return "p = " + FixedText(*P, 4, DecimalSeparator);
}

int64_t LeastChangeNs(int64_t ThenNs, int64_t TicksPerSecond) {
  const int64_t OnePercent = (ThenNs + 99) / 100;
  const int64_t TickNs = TicksPerSecond > 0 ? (1'000'000'000 + TicksPerSecond - 1) / TicksPerSecond : 1;
  return std::max<int64_t>({OnePercent, TickNs, 1});
}

bool RefusedAsUnlike(const TComparisonRecord& C) { return !C.Differences.empty() && !C.DifferencesAllowed; }
