/*
 * Builds a long run's Markdown summary as one string. It starts with a bold headline of pass count
 * and p50/p99, then a list of resolution, period, library and machine, then one table per
 * distribution, then the ten longest passes. The headline and FigureTable both take their numbers
 * from FigureRows, which needs a histogram holding at least one value, so both are skipped when
 * there are no passes.
 */
#include "engine/long/LongRunMarkdown.h"

#include <algorithm>

#include "engine/IsoTime.h"
#include "engine/LibraryFileText.h"
#include "engine/PassWatch.h"
#include "engine/TickText.h"
#include "engine/long/LongRunFigures.h"

namespace {

// One table per histogram: the name column on the left, µs right-aligned, and the interval shown
// as "low to high", with "open" where an end is missing.
std::string FigureTable(const char* Title, const TTickHistogram& H, int64_t Rate, char Sep) {
  std::string Text = std::string("| ") + Title + " | µs | 95 % interval (µs) |\n|---|---:|---|\n";
  for (const TFigureRow& R : FigureRows(H, Rate, Sep))
    Text += "| " + R.Name + " | " + R.Value + " | " + R.Low + " to " + R.High + " |\n";
  return Text + "\n";
}

}  // namespace

std::string LongRunMarkdown(const TLongOutcome& O, const TLongRunFacts& F, char Sep) {
  const int64_t Rate = F.TicksPerSecond;
  std::string Text = "**" + F.Benchmark + (F.Paced() ? " (paced)" : " (soak)") + ": " + LongRunCountText(O, Rate);
  if (O.Durations.Count() > 0) {
    const std::vector<TFigureRow> Rows = FigureRows(O.Durations, Rate, Sep);
    // The headline labels Rows[1] as p50 and Rows[3] as p99, so it depends on the order of
    // SummaryPercentiles.
    Text += "; p50 " + Rows[1].Value + " µs; p99 " + Rows[3].Value + " µs";
  }
  Text += "**\n\n";
  Text += std::string("- resolution: ") + LongRunResolution + "\n";
  if (F.Paced())
    Text += "- period: " + TickText(F.PeriodTicks, Rate, Microseconds, 3, Sep) + " µs; " +
            GroupedCount(static_cast<int64_t>(O.Misses)) + " deadline misses, " +
            GroupedCount(static_cast<int64_t>(O.Skipped)) + " periods skipped\n";
  if (F.Library) Text += "- library: " + LibraryFileText(*F.Library) + "\n";
  if (!F.Machine.empty()) Text += "- machine: " + F.Machine + "\n";
  Text += "\n";
  // With no passes, every table is left out, which keeps FigureRows from being called on an empty
  // histogram.
  if (O.Durations.Count() == 0) return Text + "No passes: no figures.\n";
  Text += FigureTable("durations", O.Durations, Rate, Sep);
  if (F.Paced()) {
    Text += FigureTable("wake-up lateness", O.Paced.WakeLateness, Rate, Sep);
    Text += FigureTable("completion lateness", O.Paced.CompletionLateness, Rate, Sep);
    Text += FigureTable("corrected durations", O.Paced.Corrected, Rate, Sep);
  }
  Text += "| longest passes | µs | UTC | status |\n|---:|---:|---|---:|\n";
  // Shows at most ten of the kept worst passes, in the outcome's order, with the pass number
  // grouped and the duration in µs.
  for (std::size_t I = 0; I < std::min<std::size_t>(10, O.Worst.size()); ++I) {
    const TPassMoment& M = O.Worst[I];
    Text += "| " + GroupedCount(static_cast<int64_t>(M.Pass)) + " | " + TickText(M.Ticks, Rate, Microseconds, 3, Sep) +
            " | " + IsoUtcMicroseconds(M.UnixUs) + " | " + std::to_string(M.Status) + " |\n";
  }
  return Text;
}
