/*
 * Turns a comparison record into its texts: mode names, findings, p values, the verdict line with
 * its change percent and gate outcomes, and the side and left-out lines. LeastChangeNs gives the
 * smallest change any verdict counts.
 */
#include "engine/stats/ComparisonRecord.h"

#include <algorithm>
#include <charconv>

#include "engine/FloatText.h"
#include "engine/LibraryFileText.h"
#include "engine/stats/RunSummary.h"

const char* ComparisonModeName(TComparisonMode Mode) {
  switch (Mode) {
    case TComparisonMode::Versus:
      return "versus";
    case TComparisonMode::History:
      return "history";
    case TComparisonMode::Baseline:
      break;
  }
  // Baseline, and any value outside the enum, is named "baseline".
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
  // Only CannotJudge, and values outside the enum, reach this line, with the row's Needs appended.
  return "cannot judge: " + Row.Needs;
}

std::string PText(const std::optional<double>& P) {
  if (!P) return "-";
  // Four decimals would write a small p as 0.0000, which no test of these sizes gives.
  if (*P < 0.0001) return "p < 0.0001";
  // p is always written with '.', not with a separator passed in.
  return "p = " + FixedText(*P, 4, '.');
}

int64_t LeastChangeNs(int64_t ThenNs, int64_t TicksPerSecond) {
  const int64_t OnePercent = (ThenNs + 99) / 100;
  const int64_t TickNs = TicksPerSecond > 0 ? (1'000'000'000 + TicksPerSecond - 1) / TicksPerSecond : 1;
  // 12,345 ns on a counter of 10,000,000 ticks per second gives 1 % = 124 and a tick of 100, so
  // the result is 124. A ThenNs of 0 with no counter still needs 1.
  return std::max<int64_t>({OnePercent, TickNs, 1});
}

bool RefusedAsUnlike(const TComparisonRecord& C) { return !C.Differences.empty() && !C.DifferencesAllowed; }

std::string SidesVerdictText(const TComparisonRecord& C, const TComparisonRow& Row) {
  switch (Row.Finding) {
    case TFinding::Slower:
      return C.Now + " slower than " + C.Then;
    case TFinding::Faster:
      return C.Now + " faster than " + C.Then;
    case TFinding::NoClearChange:
      return C.Now + ": no clear change against " + C.Then;
    case TFinding::CannotJudge:
      break;
  }
  return C.Now + " against " + C.Then + ": cannot judge: " + Row.Needs;
}

std::vector<std::string> SideLines(const TComparisonRecord& C) {
  std::vector<std::string> Lines;
  for (const TComparedSide& S : C.Sides)
    Lines.push_back(S.Label + ": " + S.What + (S.Library ? "; library " + LibraryFileText(*S.Library) : std::string()));
  return Lines;
}

std::string LeftOutText(const TComparisonRecord& C) {
  std::string Text;
  // Entries are joined with ", " in their stored order.
  for (const auto& [What, Count] : C.LeftOut) Text += (Text.empty() ? "" : ", ") + What + ": " + std::to_string(Count);
  return Text;
}

std::string VerdictLine(const TComparisonRecord& C) {
  std::string Text;
  // A refusal outranks the verdict row, and the gates are still appended after it.
  if (RefusedAsUnlike(C)) {
    Text = "cannot judge: the two sides were measured differently";
  } else if (C.VerdictRow < C.Rows.size()) {
    const TComparisonRow& Row = C.Rows[C.VerdictRow];
    const std::string Key = Row.Hundredths == 0       ? "minimum"
                            : Row.Hundredths == 10000 ? "maximum"
                                                      : "p" + PercentileKey(Row.Hundredths);
    Text = Key + ": " + SidesVerdictText(C, Row);
    // A refused row gets no percentage, even when it has a ratio.
    if (Row.Ratio && Row.Finding != TFinding::CannotJudge)
      Text += " (" + ChangePercentText(*Row.Ratio, C.VerdictThreshold) + ")";
  } else {
    Text = "nothing judged";
  }
  for (const TGateRecord& G : C.Gates)
    Text += "; " + G.Rule + ": " + G.Outcome + " (exit " + std::to_string(G.ExitStatus) + ")";
  return Text;
}

std::string ChangePercentText(double Ratio, double Threshold) {
  const double Change = Ratio - 1.0;
  const bool Reaches = Change >= Threshold;
  std::string Text;
  for (int Decimals = 2; Decimals <= 9; ++Decimals) {
    Text = FixedText(Change * 100.0, Decimals, '.');
    // Read back as a reader would, the text must reach the threshold exactly when the change does.
    double Shown = 0.0;
    std::from_chars(Text.data(), Text.data() + Text.size(), Shown);
    // Ratio 1.0299951 against 0.03: "3.00" and "3.000" both read back as reaching the threshold
    // though the change does not, so "2.9995" is kept. If 9 decimals never agree, the last text
    // stands.
    if ((Shown / 100.0 >= Threshold) == Reaches) break;
  }
  if (Text[0] != '-') Text.insert(Text.begin(), '+');
  return Text + " %";
}
