/*
 * Writes HdrHistogram interval-log text. The header holds the run's comment, the start and base
 * times and the legend. After it, each interval gets a line for its durations and, in a paced run,
 * three tagged lines. Each line gives its start since the base time and its length in seconds, its
 * maximum scaled by 1000 and the base64 histogram, always with '.' as the separator.
 */
#include "engine/long/IntervalLog.h"

#include "engine/IsoTime.h"
#include "engine/TickText.h"
#include "engine/long/HdrEncoding.h"
#include "engine/long/LongRunFacts.h"

namespace {

// Seconds with three decimals and '.', as the format's readers parse them in any locale.
std::string LogSeconds(int64_t Us) { return TickText(Us, Microseconds, 1, 3, '.'); }

// StartUs is in microseconds, while the length and the maximum are in ticks at Rate; a null Tag
// writes the untagged line.
std::string LogLine(const char* Tag, int64_t StartUs, int64_t LengthTicks, const TTickHistogram& H, int64_t Rate) {
  std::string Line = Tag != nullptr ? std::string("Tag=") + Tag + "," : std::string();
  return Line + LogSeconds(StartUs) + "," + TickText(LengthTicks, Rate, 1, 3, '.') + "," +
         TickText(H.Max(), Rate, 1000, 3, '.') + "," + CompressedHistogramText(H) + "\n";
}

}  // namespace

std::string IntervalLogHeader(const std::string& Benchmark, int64_t TicksPerSecond, int64_t StartUnixUs) {
  // StartTime and BaseTime are both the run's start, so every line's start counts from it.
  return "#[velmora-run " + Benchmark + ": durations in counter ticks, " + std::to_string(TicksPerSecond) +
         " ticks a second; " + LongRunResolution + "]\n" + "#[Histogram log format version 1.3]\n" +
         "#[StartTime: " + LogSeconds(StartUnixUs) + " (seconds since epoch), " + IsoUtcMicroseconds(StartUnixUs) +
         "]\n" + "#[BaseTime: " + LogSeconds(StartUnixUs) + " (seconds since epoch)]\n" +
         "\"StartTimestamp\",\"Interval_Length\",\"Interval_Max\",\"Interval_Compressed_Histogram\"\n";
}

std::string IntervalLogLines(const TIntervalSummary& S, const TTickHistogram& Durations, const TPacedHistograms* Paced,
                             int64_t Rate, int64_t StartUnixUs) {
  // Microseconds from the run's start to this interval's start; all of the interval's lines share
  // it and the length.
  const int64_t Since = S.StartUnixUs - StartUnixUs;
  std::string Lines = LogLine(nullptr, Since, S.LengthTicks, Durations, Rate);
  // The tagged lines always follow the durations line, in this fixed order.
  if (Paced != nullptr) {
    Lines += LogLine("wake_lateness", Since, S.LengthTicks, Paced->WakeLateness, Rate);
    Lines += LogLine("completion_lateness", Since, S.LengthTicks, Paced->CompletionLateness, Rate);
    Lines += LogLine("corrected_durations", Since, S.LengthTicks, Paced->Corrected, Rate);
  }
  return Lines;
}
