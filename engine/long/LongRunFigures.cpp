/*
 * Turns a tick histogram into text rows of percentiles with their intervals, and turns a run's
 * pass count and length into one sentence.
 */
#include "engine/long/LongRunFigures.h"

#include "engine/PassWatch.h"
#include "engine/TickText.h"
#include "engine/long/HistogramPercentile.h"
#include "engine/stats/RunSummary.h"

std::vector<TFigureRow> FigureRows(const TTickHistogram& H, int64_t Rate, char Sep) {
  auto Us = [Rate, Sep](int64_t Ticks) { return TickText(Ticks, Rate, Microseconds, 3, Sep); };
  std::vector<TFigureRow> Rows;
  // There is one row per entry of SummaryPercentiles, in that order: 0 hundredths is named
  // minimum, 10000 maximum, and the rest "p" plus PercentileKey. An interval end that
  // HistogramPercentile cannot give is written "open".
  for (const int32_t Hundredths : SummaryPercentiles) {
    const TTickPercentile P = HistogramPercentile(H, Hundredths);
    Rows.push_back({Hundredths == 0       ? std::string("minimum")
                    : Hundredths == 10000 ? std::string("maximum")
                                          : "p" + PercentileKey(Hundredths),
                    Us(P.Ticks), P.Low ? Us(*P.Low) : "open", P.High ? Us(*P.High) : "open"});
  }
  return Rows;
}

std::string LongRunCountText(const TLongOutcome& O, int64_t Rate) {
  // Whole seconds are truncated and hours are not wrapped into days. For example, RanTicks
  // 28,800,000,000 at 1,000,000 ticks/s is 28,800 s, shown as 8 h 0 min 0 s.
  const int64_t Seconds = O.RanTicks / Rate;
  std::string Text = GroupedCount(static_cast<int64_t>(O.Durations.Count())) + " passes";
  if (O.Failed > 0) Text += " (" + GroupedCount(static_cast<int64_t>(O.Failed)) + " failed)";
  Text += " in " + std::to_string(Seconds / 3600) + " h " + std::to_string(Seconds / 60 % 60) + " min " +
          std::to_string(Seconds % 60) + " s";
  return Text + (O.Interrupted ? ", interrupted (Ctrl-C)" : ", ended by its duration");
}
