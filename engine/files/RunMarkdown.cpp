/*
 * Renders one benchmark result as Markdown text. It writes a bold headline with the name, the run
 * count and, when there are passes, p50 and p99, then bullets for the library and the machine,
 * then a table of every summary percentile with its 95 % interval. Every duration goes through
 * DurationText in microseconds with three decimals and the caller's decimal separator.
 */
#include "engine/files/RunMarkdown.h"

#include "engine/LibraryFileText.h"
#include "engine/TickText.h"
#include "engine/stats/RunCounts.h"

namespace {

// An interval end that the sample is too small to give is shown as "open".
std::string Us(const std::optional<double>& V, int64_t TicksPerSecond, char Sep) {
  return V ? DurationText(*V, TicksPerSecond, 3, Sep) : std::string("open");
}

// 0 and 10000 hundredths read as minimum and maximum; any other value is "p" followed by its
// PercentileKey.
std::string Name(int32_t Hundredths) {
  return Hundredths == 0 ? "minimum" : Hundredths == 10000 ? "maximum" : "p" + PercentileKey(Hundredths);
}

}  // namespace

std::string RunMarkdown(const TBenchmarkResult& R, const std::string& Machine, char Sep) {
  const TRunSummary& S = R.PooledSummary;
  const int64_t Ticks = S.TicksPerSecond;
  std::string Text = "**" + S.Name + ": " + RunCountText(R);
  // Only 5000 and 9900 reach the headline, and only when they are among SummaryPercentiles.
  if (S.All.Passes > 0)
    for (std::size_t I = 0; I < SummaryPercentiles.size(); ++I)
      if (SummaryPercentiles[I] == 5000 || SummaryPercentiles[I] == 9900)
        Text += "; " + Name(SummaryPercentiles[I]) + " " + DurationText(S.All.Percentiles[I], Ticks, 3, Sep) + " µs";
  Text += "**\n\n";
  if (R.Library) Text += "- library: " + LibraryFileText(*R.Library) + "\n";
  if (!Machine.empty()) Text += "- machine: " + Machine + "\n";
  Text += "\n";
  // With no passes there is no table, but the headline and the bullets are still written.
  if (S.All.Passes == 0) return Text + "No passes: no figures.\n";
  Text += "| percentile | all passes (µs) | 95 % interval (µs) |\n|---|---:|---|\n";
  for (std::size_t I = 0; I < SummaryPercentiles.size(); ++I)
    Text += "| " + Name(SummaryPercentiles[I]) + " | " + DurationText(S.All.Percentiles[I], Ticks, 3, Sep) + " | " +
            Us(S.All.Intervals[I].Low, Ticks, Sep) + " to " + Us(S.All.Intervals[I].High, Ticks, Sep) + " |\n";
  return Text;
}
