/*
 * Reads a --fail-if-slower argument into a gate and judges one comparison row with it. ParseGate
 * takes the text before any colon as a percentile name and the text after it as a percentage.
 * GateOutcome then compares the row's ratio against that fraction.
 */
#include "Gate.h"

#include <charconv>
#include <cmath>

#include "BenchmarkNames.h"
#include "engine/Error.h"
#include "engine/stats/RunSummary.h"

TGate ParseGate(const std::string& Text) {
  TGate Gate;
  Gate.Text = Text;
  const std::size_t Colon = Text.find(':');
  // Only the text before the first colon names the percentile; with no colon, substr takes the
  // whole text.
  const std::string Name = ComparableName(Text.substr(0, Colon));
  std::string Known;
  bool Found = false;
  for (std::size_t I = 0; I < SummaryPercentiles.size(); ++I) {
    const std::string Key = "p" + PercentileKey(SummaryPercentiles[I]);
    // Known collects every accepted key, so the error message can list them.
    Known += (Known.empty() ? "" : ", ") + Key;
    if (Name == Key) {
      Gate.Percentile = I;
      Found = true;
    }
  }
  if (Name == "min" || Name == "max") {
    // min and max map to the first and the last index of SummaryPercentiles.
    Gate.Percentile = Name == "min" ? 0 : SummaryPercentiles.size() - 1;
    Found = true;
  }
  if (!Found)
    throw EVelmoraError("--fail-if-slower \"" + Text + "\": the percentile is one of " + Known +
                        ", min, max, with an optional least change such as :5%");
  if (Colon == std::string::npos) return Gate;
  const std::string Change = Text.substr(Colon + 1);
  double Percent = -1.0;
  const char* const First = Change.data();
  const char* const Last = First + Change.size();
  const auto [End, Error] = std::from_chars(First, Last, Percent);
  // The change must be a finite, non-negative number followed by exactly one '%': "2.5%" passes,
  // while "5", "5%%" and "-1%" throw. The test !(Percent >= 0.0) also refuses NaN.
  if (Error != std::errc() || End + 1 != Last || *End != '%' || !(Percent >= 0.0) || !std::isfinite(Percent))
    throw EVelmoraError("--fail-if-slower \"" + Text + "\": the least change is a percentage such as 5% or 2.5%");
  // Example: "5%" gives 0.05.
  Gate.MinChange = Percent / 100.0;
  return Gate;
}

TGateOutcome GateOutcome(const TGate& Gate, const TComparisonRow& Row) {
  if (Row.Finding == TFinding::CannotJudge) return TGateOutcome::CannotJudge;
  // With MinChange 0.05, a slower row with ratio 1.06 trips (0.06 ≥ 0.05) and one with ratio 1.04
  // passes; a slower row without a ratio passes.
  if (Row.Finding == TFinding::Slower && Row.Ratio && *Row.Ratio - 1.0 >= Gate.MinChange) return TGateOutcome::Tripped;
  return TGateOutcome::Passed;
}
