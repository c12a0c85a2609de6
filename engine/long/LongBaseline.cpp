/*
 * Reads a long run's JSON export back as a baseline, lists how its setup differs from today's, and
 * compares the two histograms percentile by percentile. Reading throws EVelmoraError naming the
 * file for anything that is not a soak or paced export with a readable histogram whose count
 * matches. The comparison rests on HistogramPercentile's 95 % intervals and gives a verdict only
 * where the intervals do not overlap.
 */
#include "engine/long/LongBaseline.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/Error.h"
#include "engine/files/ExportSetup.h"
#include "engine/long/HdrDecoding.h"
#include "engine/long/HistogramPercentile.h"
#include "engine/stats/RunSummary.h"

namespace {

using TBaselineJson = nlohmann::json;

int64_t NsToTicks(int64_t Ns, int64_t TicksPerSecond) {
  // Rounds nanoseconds to the nearest tick: 1500 ns at 1,000,000 ticks a second is 1.5, giving 2.
  // long double keeps the product from overflowing int64.
  return static_cast<int64_t>(static_cast<long double>(Ns) * TicksPerSecond / 1e9L + 0.5L);
}

}  // namespace

TLongBaseline ReadLongBaseline(const std::string& JsonPath) {
  std::ifstream In(JsonPath, std::ios::binary);
  if (!In) throw EVelmoraError("Cannot read the baseline \"" + JsonPath + "\".");
  std::ostringstream Text;
  Text << In.rdbuf();
  // Parsing without exceptions turns bad JSON into a discarded value, which is not an object and
  // is refused below.
  const TBaselineJson J = TBaselineJson::parse(Text.str(), nullptr, false);
  const auto Refuse = [&JsonPath](const std::string& Why) {
    return EVelmoraError("The baseline \"" + JsonPath + "\" is no long run's export: " + Why + ".");
  };
  if (!J.is_object()) throw Refuse("it is not JSON");
  const auto Kind = J.find("kind");
  if (Kind == J.end() || !Kind->is_string() || (*Kind != "soak" && *Kind != "paced"))
    throw Refuse("it has no \"kind\" of soak or paced (a short run's export is compared without --duration)");
  TLongBaseline B;
  B.Source = JsonPath;
  B.Kind = Kind->get<std::string>();
  B.Setup = SetupOfExport(J);
  B.Setup.PassesPerRun = 0;
  B.Started = J.value("started", std::string());
  // Only a paced baseline reads a period; a soak baseline keeps 0.
  if (B.Kind == "paced") B.PeriodNs = J.value("paced", TBaselineJson::object()).value("period_ns", int64_t{0});
  const TBaselineJson D = J.value("durations", TBaselineJson::object());
  const int64_t Rate = B.Setup.TicksPerSecond;
  // A missing or zero count is refused, so Durations is never empty, as CompareLongRuns needs.
  if (Rate <= 0 || !D.contains("histogram") || !D["histogram"].is_string() || D.value("count", uint64_t{0}) == 0)
    throw Refuse("it holds no durations with their histogram and clock");
  // min_ns and max_ns are converted at the export's own clock rate; a missing one reads as 0.
  const std::optional<TTickHistogram> H =
      DecodeHistogramText(D["histogram"].get<std::string>(), NsToTicks(D.value("min_ns", int64_t{0}), Rate),
                          NsToTicks(D.value("max_ns", int64_t{0}), Rate));
  // The decoded count must equal the stated count, or the file is refused.
  if (!H || H->Count() != D.value("count", uint64_t{0})) throw Refuse("its histogram cannot be read back");
  B.Durations = *H;
  return B;
}

std::vector<TSetupDifference> LongDifferences(const TMeasureSetup& Now, const std::string& Kind, int64_t PeriodNs,
                                              const TLongBaseline& Then) {
  std::vector<TSetupDifference> List = SetupDifferences(Now, Then.Setup);
  // Kind and period are appended after the setup differences.
  if (Kind != Then.Kind) List.push_back({"kind", Kind, Then.Kind});
  if (PeriodNs != Then.PeriodNs)
    List.push_back({"period", std::to_string(PeriodNs) + " ns", std::to_string(Then.PeriodNs) + " ns"});
  return List;
}

std::vector<TLongChange> CompareLongRuns(const TTickHistogram& Now, const TTickHistogram& Then) {
  std::vector<TLongChange> Changes;
  for (const int32_t Hundredths : SummaryPercentiles) {
    // The minimum and maximum are left out.
    if (Hundredths == 0 || Hundredths == 10000) continue;
    const TTickPercentile A = HistogramPercentile(Now, Hundredths), B = HistogramPercentile(Then, Hundredths);
    TLongChange C;
    C.Hundredths = Hundredths;
    C.Now = A.Ticks;
    C.Then = B.Ticks;
    // 120 ticks today against 100 ticks in the baseline gives 1.2.
    C.Ratio = B.Ticks > 0 ? static_cast<double>(A.Ticks) / static_cast<double>(B.Ticks) : 0.0;
    // Slower only where today's lower end lies above the baseline's upper end, as with [110, 130]
    // against [90, 105]; any open end gives no difference shown.
    if (A.Low && B.High && *A.Low > *B.High)
      C.Verdict = "slower";
    else if (A.High && B.Low && *A.High < *B.Low)
      C.Verdict = "faster";
    else
      C.Verdict = "no difference shown";
    Changes.push_back(C);
  }
  return Changes;
}
