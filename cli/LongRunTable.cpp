/*
 * Turns a long run's outcome into its terminal text. The text opens with a line naming the
 * benchmark, whether the run was paced or a soak, and how it ended, followed by the resolution
 * and, for a paced run, its misses and skipped periods. Then comes one table per distribution and
 * up to ten of the longest passes. Every number is formatted with the caller's decimal separator.
 * Columns are padded by display width, so rows line up although "µs" takes more bytes than
 * columns.
 */
#include "LongRunTable.h"

#include <algorithm>

#include "engine/IsoTime.h"
#include "engine/PassWatch.h"
#include "engine/TickText.h"
#include "engine/long/LongRunFigures.h"

namespace {

// Each 0xC2 lead byte is subtracted once from the byte count. "µs" is three bytes, so it counts as
// two columns and gets 14 spaces in a width of 16. Text wider than Width gets no padding and is
// not cut.
std::string TablePadded(const std::string& Text, std::size_t Width, bool Right) {
  // µs counts as one column though it is two bytes.
  const std::size_t Shown = Text.size() - static_cast<std::size_t>(std::count(Text.begin(), Text.end(), '\xC2'));
  const std::string Pad(Width > Shown ? Width - Shown : 0, ' ');
  return Right ? Pad + Text : Text + Pad;
}

std::string TableDistribution(const char* Title, const TTickHistogram& H, int64_t Rate, char Sep) {
  std::string Text =
      std::string("  ") + TablePadded(Title, 22, false) + TablePadded("µs", 16, true) + "   95 % interval (µs)\n";
  // Each row has a name, a value in microseconds and the low and high ends of its 95 % interval,
  // all already formatted by FigureRows.
  for (const TFigureRow& R : FigureRows(H, Rate, Sep))
    Text +=
        "  " + TablePadded(R.Name, 22, false) + TablePadded(R.Value, 16, true) + "   " + R.Low + " to " + R.High + "\n";
  return Text;
}

}  // namespace

std::string LongRunTable(const TLongOutcome& O, const TLongRunFacts& F, char Sep) {
  const int64_t Rate = F.TicksPerSecond;
  std::string Text = F.Benchmark + (F.Paced() ? " (paced): " : " (soak): ") + LongRunCountText(O, Rate) + "\n";
  Text += std::string("  resolution: ") + LongRunResolution + "\n";
  if (F.Paced())
    Text += "  period " + TickText(F.PeriodTicks, Rate, Microseconds, 3, Sep) +
            " µs: " + GroupedCount(static_cast<int64_t>(O.Misses)) + " deadline misses, " +
            GroupedCount(static_cast<int64_t>(O.Skipped)) + " periods skipped\n";
  // A run with no pass has no percentiles, so the text stops here and the longest-pass list is
  // left out too.
  if (O.Durations.Count() == 0) return Text + "  no passes: no figures\n";
  Text += TableDistribution("duration", O.Durations, Rate, Sep);
  if (F.Paced()) {
    Text += TableDistribution("wake-up lateness", O.Paced.WakeLateness, Rate, Sep);
    Text += TableDistribution("completion lateness", O.Paced.CompletionLateness, Rate, Sep);
    Text += TableDistribution("corrected duration", O.Paced.Corrected, Rate, Sep);
  }
  Text += "  longest passes:\n";
  // Only the first ten kept passes are printed, however many the run kept through --worst.
  for (std::size_t I = 0; I < std::min<std::size_t>(10, O.Worst.size()); ++I) {
    const TPassMoment& M = O.Worst[I];
    // A nonzero status is appended to a pass's line; a zero status adds nothing.
    Text += "    pass " + GroupedCount(static_cast<int64_t>(M.Pass)) + "  " +
            TickText(M.Ticks, Rate, Microseconds, 3, Sep) + " µs  " + IsoUtcMicroseconds(M.UnixUs) +
            (M.Status != 0 ? "  status " + std::to_string(M.Status) : std::string()) + "\n";
  }
  return Text;
}
