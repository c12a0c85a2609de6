/*
 * Builds a long run's JSON with nlohmann's ordered_json, so keys come out in the order they are
 * set: first the run's facts, then its distributions as figures plus the compressed histogram, a
 * paced section when PeriodTicks > 0, the kept passes, then options, conditions, system, library
 * and baseline. Everything but the intervals is dumped in one go. The empty intervals array at the
 * end of that text is then cut off, and the intervals are streamed to Out one per line, so they
 * are never held as one text.
 */
#include "engine/long/LongRunJson.h"

#include <nlohmann/json.hpp>

#include "engine/Disturbance.h"
#include "engine/IsoTime.h"
#include "engine/TickText.h"
#include "engine/files/LibraryJson.h"
#include "engine/files/RunJsonParts.h"
#include "engine/long/HdrEncoding.h"
#include "engine/long/HistogramPercentile.h"
#include "engine/stats/RunSummary.h"

namespace {

using TLongJson = nlohmann::ordered_json;

// Converts ticks to whole nanoseconds through WholeUnits; every *_ns integer field in the file
// goes through here.
int64_t LongNs(int64_t Ticks, int64_t TicksPerSecond) { return WholeUnits(Ticks, TicksPerSecond, Nanoseconds); }

// count and histogram are always written. min, max, mean and percentiles are written only when the
// histogram holds at least one value.
TLongJson LongDistribution(const TTickHistogram& H, int64_t Rate) {
  TLongJson J = TLongJson::object();
  J["count"] = H.Count();
  if (H.Count() > 0) {
    J["min_ns"] = LongNs(H.Min(), Rate);
    J["max_ns"] = LongNs(H.Max(), Rate);
    // The mean is taken from the tick sum and kept as a double, not rounded to whole ns. For
    // example, Sum 3000 over Count 3 at 1,000,000 ticks/s is 1000 ticks, or 1,000,000 ns.
    J["mean_ns"] = static_cast<double>(H.Sum()) / static_cast<double>(H.Count()) * 1e9 / static_cast<double>(Rate);
    TLongJson P = TLongJson::object();
    for (const int32_t Hundredths : SummaryPercentiles) {
      const TTickPercentile Q = HistogramPercentile(H, Hundredths);
      // Each percentile is an object of its value and its 95 % interval ends, with an end that
      // HistogramPercentile cannot give written as null.
      P[PercentileKey(Hundredths)] = {{"ns", LongNs(Q.Ticks, Rate)},
                                      {"low_ns", Q.Low ? TLongJson(LongNs(*Q.Low, Rate)) : TLongJson(nullptr)},
                                      {"high_ns", Q.High ? TLongJson(LongNs(*Q.High, Rate)) : TLongJson(nullptr)}};
    }
    J["percentiles"] = std::move(P);
  }
  J["histogram"] = CompressedHistogramText(H);
  return J;
}

// A null TicksKey leaves out the duration field, as first_failures does. Misses set to true writes
// skipped_periods in place of status.
TLongJson LongMoments(const std::vector<TPassMoment>& List, int64_t Rate, const char* TicksKey, bool Misses) {
  TLongJson A = TLongJson::array();
  for (const TPassMoment& M : List) {
    TLongJson One = {{"pass", M.Pass}, {"utc", IsoUtcMicroseconds(M.UnixUs)}};
    if (TicksKey != nullptr) One[TicksKey] = LongNs(M.Ticks, Rate);
    if (Misses)
      One["skipped_periods"] = M.Skipped;
    else
      One["status"] = M.Status;
    One["interval"] = M.Interval;
    A.push_back(std::move(One));
  }
  return A;
}

// Writes one interval as a flat object. Seconds is needed only for the disturbed flag.
TLongJson LongInterval(const TIntervalSummary& S, int64_t Rate, int LogicalCpus) {
  const double Seconds = static_cast<double>(S.LengthTicks) / static_cast<double>(Rate);
  TLongJson J = {{"index", S.Index},
                 {"start_utc", IsoUtcMicroseconds(S.StartUnixUs)},
                 {"length_ns", LongNs(S.LengthTicks, Rate)},
                 {"count", S.Count},
                 {"failed", S.Failed},
                 {"p50_ns", LongNs(S.P50, Rate)},
                 {"p99_ns", LongNs(S.P99, Rate)},
                 {"p99.9_ns", LongNs(S.P999, Rate)},
                 {"max_ns", LongNs(S.Max, Rate)},
                 {"misses", S.Misses},
                 {"skipped_periods", S.Skipped}};
  TLongJson D = UsageJson(S.Usage);
  // disturbed is added only when UsageJson returns an object. Any other value is stored as
  // disturbance unchanged.
  if (D.is_object()) D["disturbed"] = DisturbedUsage(S.Usage, Seconds, LogicalCpus);
  J["disturbance"] = std::move(D);
  return J;
}

// Turns the baseline comparison into JSON: its setup differences as now/then pairs, and each
// percentile's now and then in ns with ratio and verdict.
TLongJson LongComparisonJson(const TLongComparison& C, int64_t Rate) {
  TLongJson Differences = TLongJson::array();
  for (const TSetupDifference& D : C.Differences)
    Differences.push_back({{"what", D.What}, {"now", D.Now}, {"then", D.Then}});
  TLongJson Changes = TLongJson::array();
  for (const TLongChange& Change : C.Changes)
    Changes.push_back({{"percentile", PercentileKey(Change.Hundredths)},
                       {"now_ns", LongNs(Change.Now, Rate)},
                       {"then_ns", LongNs(Change.Then, Rate)},
                       {"ratio", Change.Ratio},
                       {"verdict", Change.Verdict}});
  return {{"source", C.Source}, {"started", C.Started}, {"differences", Differences}, {"percentiles", Changes}};
}

}  // namespace

void WriteLongRunJson(const TLongOutcome& O, const TLongRunFacts& F, const TLongComparison* Comparison,
                      const std::function<void(std::string_view)>& Out) {
  const int64_t Rate = F.TicksPerSecond;
  TLongJson J = TLongJson::object();
  J["kind"] = F.Paced() ? "paced" : "soak";
  J["benchmark"] = F.Benchmark;
  // StartedUnixUs is divided down to milliseconds for the local time, while started_utc keeps the
  // microseconds.
  J["started"] = IsoLocalTime(O.StartedUnixUs / 1000);
  J["started_utc"] = IsoUtcMicroseconds(O.StartedUnixUs);
  J["ended"] = O.Interrupted ? "interrupted" : "duration";
  J["interrupted"] = O.Interrupted;
  // null when no duration was asked for and the run went on until stopped.
  J["duration_asked_s"] = F.DurationSeconds > 0 ? TLongJson(F.DurationSeconds) : TLongJson(nullptr);
  J["ran_ns"] = LongNs(O.RanTicks, Rate);
  J["interval_s"] = F.IntervalSeconds;
  J["warmup_passes"] = F.Warmup;
  J["clock"] = {{"source", F.Clock.Source},
                {"ticks_per_second", Rate},
                {"resolution_ns", F.Clock.ResolutionNs},
                {"floor_ns", F.Clock.FloorNs}};
  J["resolution"] = LongRunResolution;
  J["histogram_encoding"] = "HdrHistogram V2 compressed, base64; values in counter ticks";
  J["passes"] = O.Durations.Count();
  J["failed"] = O.Failed;
  J["durations"] = LongDistribution(O.Durations, Rate);
  if (F.Paced()) {
    TLongJson P = TLongJson::object();
    P["period_ns"] = LongNs(F.PeriodTicks, Rate);
    // The paced rate in calls per second. For example, a period of 1000 ticks at 1,000,000 ticks/s
    // gives 1000 Hz.
    P["rate_hz"] = static_cast<double>(Rate) / static_cast<double>(F.PeriodTicks);
    P["overrun_rule"] =
        "a call that ends after the next deadline is a miss; the next call is made at the first deadline not yet "
        "passed, and the periods begun meanwhile without a call are counted as skipped";
    P["misses"] = O.Misses;
    P["skipped_periods"] = O.Skipped;
    P["wake_lateness"] = LongDistribution(O.Paced.WakeLateness, Rate);
    P["completion_lateness"] = LongDistribution(O.Paced.CompletionLateness, Rate);
    P["corrected_durations"] = LongDistribution(O.Paced.Corrected, Rate);
    // This note is added into the distribution object after it is built, so it comes as its last
    // key.
    P["corrected_durations"]["correction"] = "HdrHistogram's expected-interval correction, the period expected";
    // For misses, Ticks holds how late the call ended, so it is written as late_ns.
    P["first_misses"] = LongMoments(O.FirstMisses, Rate, "late_ns", true);
    J["paced"] = std::move(P);
  }
  J["worst_passes"] = LongMoments(O.Worst, Rate, "duration_ns", false);
  J["first_failures"] = LongMoments(O.FirstFailures, Rate, nullptr, false);
  J["intervals_left_out"] = O.IntervalsLeftOut;
  // random_delays and process_messages are written as false for every long run.
  J["options"] = {{"high_priority_requested", F.HighPriorityRequested},
                  {"high_priority_obtained", F.HighPriorityObtained},
                  {"random_delays", false},
                  {"process_messages", false}};
  J["conditions"] = ConditionsJson(F.Conditions);
  J["system"] = {{"host", F.System.Host},
                 {"machine", F.Machine},
                 {"kernel", F.System.Kernel},
                 {"cpu_model", F.System.CpuModel},
                 {"logical_cpus", F.System.LogicalCpus}};
  J["library"] = F.Library ? LibraryJson(*F.Library) : TLongJson(nullptr);
  J["baseline"] = Comparison != nullptr ? LongComparisonJson(*Comparison, Rate) : TLongJson(nullptr);
  // The intervals come last, each written as it is made, one a line.
  J["intervals"] = TLongJson::array();
  std::string Text = J.dump(2);
  const std::string Empty = "[]\n}";
  // With an indent of 2, the dump ends in the empty array as "[]\n}". Cutting those characters and
  // adding "[" leaves the array open, so the intervals can be appended piece by piece.
  Text.resize(Text.size() - Empty.size());
  Text += "[";
  Out(Text);
  // Each interval is dumped compact on its own line, indented to sit inside the array, with a
  // comma before every interval but the first.
  for (std::size_t I = 0; I < O.Intervals.size(); ++I)
    Out((I == 0 ? "\n    " : ",\n    ") + LongInterval(O.Intervals[I], Rate, F.System.LogicalCpus).dump());
  // Closes the array and the object. With no intervals this writes "[]" again, matching the dump.
  Out(O.Intervals.empty() ? "]\n}\n" : "\n  ]\n}\n");
}
