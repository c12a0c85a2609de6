#include "engine/files/ComparisonMarkdown.h"

#include "engine/TickText.h"
#include "engine/stats/Comparison.h"
#include "engine/stats/RunSummary.h"

namespace {

std::string Us(const std::optional<int64_t>& Ns, char Sep) {
  return Ns ? TickText(*Ns, Nanoseconds, Microseconds, 3, Sep) : std::string("-");
}

// Pipes would end a cell early.
std::string Cell(std::string Text) {
  for (std::size_t At = Text.find('|'); At != std::string::npos; At = Text.find('|', At + 2)) Text.replace(At, 1, "\\|");
  return Text;
}

}  // namespace

std::string ComparisonMarkdown(const TComparisonRecord& C, char Sep) {
  std::string Text = "### " + Cell(C.Now) + " against " + Cell(C.Then) + " (" + ComparisonModeName(C.Mode) + ")\n\n";
  if (!C.Differences.empty()) {
    Text += C.DifferencesAllowed ? "Measured differently (allowed):\n\n" : "Measured differently, so not judged:\n\n";
    for (const TSetupDifference& D : C.Differences)
      Text += "- " + Cell(D.What) + ": " + Cell(D.Now) + " against " + Cell(D.Then) + "\n";
    Text += "\n";
  }
  for (const std::string& Note : C.Notes) Text += "- " + Cell(Note) + "\n";
  if (!C.Notes.empty()) Text += "\n";
  Text += "| percentile | now (µs) | then (µs) | change | ratio (95 % interval) | p | verdict |\n";
  Text += "|---|---:|---:|---:|---|---|---|\n";
  for (const TComparisonRow& R : C.Rows) {
    const std::string Change = R.NowNs && R.ThenNs ? ChangeText(static_cast<double>(*R.NowNs) / 1000.0,
                                                                static_cast<double>(*R.ThenNs) / 1000.0, 3, Sep)
                                                   : std::string("-");
    std::string Ratio = R.Ratio ? "×" + RatioText(*R.Ratio, Sep) : std::string("-");
    if (R.RatioLow || R.RatioHigh)
      Ratio += " (" + (R.RatioLow ? RatioText(*R.RatioLow, Sep) : std::string("open")) + " to " +
               (R.RatioHigh ? RatioText(*R.RatioHigh, Sep) : std::string("open")) + ")";
    const std::string Name =
        R.Hundredths == 0 ? "minimum" : R.Hundredths == 10000 ? "maximum" : "p" + PercentileKey(R.Hundredths);
    Text += "| " + Name + " | " + Us(R.NowNs, Sep) + " | " + Us(R.ThenNs, Sep) + " | " +
            Cell(Change) + " | " + Ratio + " | " + PText(R.P) + " | " + Cell(FindingText(R)) + " |\n";
  }
  if (!C.Gates.empty()) Text += "\n";
  for (const TGateRecord& G : C.Gates)
    Text += "- `" + Cell(G.Rule) + "`: " + G.Outcome + " (exit " + std::to_string(G.ExitStatus) + "): " + Cell(G.Reason) + "\n";
  return Text;
}
