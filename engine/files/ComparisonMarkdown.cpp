/*
 * Builds the Markdown text of a comparison. It starts with a bold verdict line and a heading, then
 * lists the sides and their context, any setup differences, a table with one row per percentile,
 * the notes and the gates. Cells come from ComparisonCellsOf with the given decimal separator.
 * Cell escapes pipes in free text so that they do not split a table cell.
 */
#include "engine/files/ComparisonMarkdown.h"

#include "engine/stats/ComparisonCells.h"

namespace {

// Pipes would end a cell early.
std::string Cell(std::string Text) {
  // Resumes two characters on, past the inserted backslash and pipe, so an escaped pipe is never
  // found again: "a|b" becomes "a\|b".
  for (std::size_t At = Text.find('|'); At != std::string::npos; At = Text.find('|', At + 2))
    Text.replace(At, 1, "\\|");
  return Text;
}

}  // namespace

std::string ComparisonMarkdown(const TComparisonRecord& C, char Sep) {
  // What a CI page shows first: the verdict and the gates' outcome, in one line.
  std::string Text = "**" + Cell(VerdictLine(C)) + "**\n\n";
  Text += "### " + Cell(C.Now) + " against " + Cell(C.Then) + " (" + ComparisonModeName(C.Mode) + ")\n\n";
  for (const std::string& Line : SideLines(C)) Text += "- " + Cell(Line) + "\n";
  if (!C.Counts.empty()) Text += "- counts: " + Cell(C.Counts) + "\n";
  if (!C.Machine.empty()) Text += "- machine: " + Cell(C.Machine) + "\n";
  // A VerdictRow out of range falls back to the first row's test.
  if (!C.Rows.empty()) Text += "- test: " + Cell(C.Rows[C.VerdictRow < C.Rows.size() ? C.VerdictRow : 0].Test) + "\n";
  if (!C.LeftOut.empty()) Text += "- sessions left out as measured differently: " + Cell(LeftOutText(C)) + "\n";
  Text += "\n";
  if (!C.Differences.empty()) {
    // The heading tells whether the differences were allowed or kept the comparison from being
    // judged.
    Text += C.DifferencesAllowed ? "Measured differently (allowed):\n\n" : "Measured differently, so not judged:\n\n";
    for (const TSetupDifference& D : C.Differences)
      Text += "- " + Cell(D.What) + ": " + Cell(D.Now) + " against " + Cell(D.Then) + "\n";
    Text += "\n";
  }
  Text += "| percentile | now (µs) | then (µs) | change (µs) | ratio (95 % interval) | p | verdict |\n";
  Text += "|---|---:|---:|---:|---|---|---|\n";
  for (const TComparisonRow& R : C.Rows) {
    const TComparisonCells X = ComparisonCellsOf(R, Sep);
    Text += "| " + X.Percentile + " | " + X.Now + " | " + X.Then + " | " + Cell(X.Change) + " | " + X.Ratio + " | " +
            X.P + " | " + Cell(X.Verdict) + " |\n";
  }
  Text += "\n";
  for (const std::string& Note : C.Notes) Text += "- " + Cell(Note) + "\n";
  // Adds the blank line before the gates only when there are gates to list.
  if (!C.Gates.empty()) Text += "\n";
  for (const TGateRecord& G : C.Gates)
    Text += "- `" + Cell(G.Rule) + "`: " + G.Outcome + " (exit " + std::to_string(G.ExitStatus) +
            "): " + Cell(G.Reason) + "\n";
  return Text;
}
