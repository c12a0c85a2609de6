/*
 * Writes a long run's interval summaries as CSV. The output is a fixed header, then one row per
 * kept interval in order, each row handed to Out as soon as it is built. Durations are turned into
 * µs text by TickText, and the disturbed column comes from DisturbedUsage.
 */
#include "engine/long/LongRunCsv.h"

#include "engine/Disturbance.h"
#include "engine/IsoTime.h"
#include "engine/TickText.h"

void WriteLongRunCsv(const TLongOutcome& Outcome, const TLongRunFacts& Facts,
                     const std::function<void(std::string_view)>& Out) {
  const int64_t Rate = Facts.TicksPerSecond;
  auto Us = [Rate](int64_t Ticks) { return TickText(Ticks, Rate, Microseconds, 3, '.'); };
  Out("interval,start_utc,length_s,count,failed,p50_us,p99_us,p99.9_us,max_us,misses,skipped_periods,disturbed\n");
  for (const TIntervalSummary& S : Outcome.Intervals) {
    // The interval's length in seconds is used only for the disturbed column, where DisturbedUsage
    // weighs the interval's usage against it and the logical CPU count.
    const double Seconds = static_cast<double>(S.LengthTicks) / static_cast<double>(Rate);
    Out(std::to_string(S.Index) + "," + IsoUtcMicroseconds(S.StartUnixUs) + "," +
        TickText(S.LengthTicks, Rate, 1, 6, '.') + "," + std::to_string(S.Count) + "," + std::to_string(S.Failed) +
        "," + Us(S.P50) + "," + Us(S.P99) + "," + Us(S.P999) + "," + Us(S.Max) + "," + std::to_string(S.Misses) + "," +
        std::to_string(S.Skipped) + "," + (DisturbedUsage(S.Usage, Seconds, Facts.System.LogicalCpus) ? "yes" : "no") +
        "\n");
  }
}
