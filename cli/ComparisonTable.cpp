/*
 * Renders a comparison record as indented plain text. It writes a heading, the side lines, any
 * setup differences, the notes, an aligned table with one line per comparison row and a footer,
 * then one line per gate. Column widths are counted in display columns rather than bytes.
 */
#include "ComparisonTable.h"

#include <algorithm>
#include <vector>

#include "engine/stats/ComparisonCells.h"

namespace {

// Display width: the µs and × signs are two bytes of UTF-8 each but one column.
std::size_t Width(const std::string& Text) {
  std::size_t W = 0;
  // Counts every byte except UTF-8 continuation bytes (10xxxxxx). So "µs", three bytes, measures
  // 2.
  for (const unsigned char C : Text) W += (C & 0xC0) != 0x80;
  return W;
}

}  // namespace

std::string ComparisonTable(const TComparisonRecord& C, char Sep) {
  std::string Text = C.Now + " against " + C.Then + " (" + ComparisonModeName(C.Mode) + "):\n";
  for (const std::string& Line : SideLines(C)) Text += "  " + Line + "\n";
  if (!C.Differences.empty()) {
    Text += C.DifferencesAllowed ? "  measured differently (allowed):\n" : "  measured differently, so not judged:\n";
    for (const TSetupDifference& D : C.Differences)
      Text += "    " + D.What + ": " + D.Now + " against " + D.Then + "\n";
  }
  for (const std::string& N : C.Notes) Text += "  " + N + "\n";
  // Rows is non-empty inside this block, so the footer's index min(1, size-1) stays in range. It
  // picks the second row, or the first when there is only one.
  if (!C.Rows.empty()) {
    std::vector<std::vector<std::string>> Rows = {
        {"", "now", "then", "change", "ratio (95 % interval)", "p", "verdict"}};
    for (const TComparisonRow& R : C.Rows) {
      const TComparisonCells X = ComparisonCellsOf(R, Sep);
      Rows.push_back({X.Percentile, X.Now, X.Then, X.Change, X.Ratio, X.P, X.Verdict});
    }
    std::vector<std::size_t> W(Rows.front().size(), 0);
    for (const auto& Row : Rows)
      for (std::size_t I = 0; I < Row.size(); ++I) W[I] = std::max(W[I], Width(Row[I]));
    for (const auto& Row : Rows) {
      std::string Line = "  ";
      for (std::size_t I = 0; I < Row.size(); ++I) {
        const std::string Pad(W[I] - Width(Row[I]), ' ');
        // The now, then and change columns are right-aligned and the rest left-aligned. Three
        // spaces separate the columns, and the trailing spaces are trimmed from each line.
        Line += (I >= 1 && I <= 3 ? Pad + Row[I] : Row[I] + Pad) + "   ";
      }
      while (!Line.empty() && Line.back() == ' ') Line.pop_back();
      Text += Line + "\n";
    }
    // The rows share their runs: the p50 row's test says how many there were and how they leaned.
    Text += "  (durations in \u00B5s; p50: " + C.Rows[std::min<std::size_t>(1, C.Rows.size() - 1)].Test + ")\n";
  }
  for (const TGateRecord& G : C.Gates) Text += "  " + G.Rule + ": " + G.Outcome + ", " + G.Reason + "\n";
  return Text;
}
