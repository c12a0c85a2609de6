/*
 * Turns a record, or repeats read back, into what a baseline comparison shows: a summary with
 * every pass's duration, the spread of the repeats' percentiles, and the caption above its column.
 */
#include "engine/stats/Baseline.h"

#include <algorithm>

#include "engine/IsoTime.h"
#include "engine/stats/Median.h"

TBaseline MakeBaseline(const TbufType& Rec, TStatusKind Kind, const std::string& Host) {
  TBaseline B;
  B.Summary = SummarizeRecord(Rec, Kind);
  B.Host = Host;
  // A record without passes keeps an empty Durations.
  if (B.Summary.All.Passes == 0) return B;
  const std::size_t N = Rec.SortedPasses.size();
  B.Durations.resize(N);
  double* const Out = B.Durations.data();
  const TTimedPass* const In = Rec.SortedPasses.data();
  // Durations is filled from the last of SortedPasses to the first.
  for (std::size_t I = 0; I < N; ++I) Out[I] = Duration(In[N - 1 - I]);
  return B;
}

std::optional<TRepeatSpread> SpreadOfRepeats(const std::vector<TSummary>& Repeats) {
  if (Repeats.size() < 2) return std::nullopt;
  TRepeatSpread Spread;
  for (std::size_t I = 0; I < SummaryPercentiles.size(); ++I) {
    std::vector<double> Values;
    for (const TSummary& R : Repeats) Values.push_back(R.Percentiles[I]);
    // Repeats giving 10, 12 and 11 at one percentile get a Range of 10 to 12.
    Spread.Median[I] = Median(Values);
    Spread.Range[I] = {*std::min_element(Values.begin(), Values.end()),
                       *std::max_element(Values.begin(), Values.end())};
  }
  return Spread;
}

std::string BaselineCaption(const TBaseline& Baseline) {
  const TRunSummary& S = Baseline.Summary;
  std::string Text = S.Name;
  // A start of 0 is left out of the caption.
  if (S.StartedUnixMs != 0) {
    Text += ", " + IsoLocalSeconds(S.StartedUnixMs);
  }
  Text += ", " + std::to_string(S.All.Passes) + " passes";
  // A single run adds no repeat count.
  if (Baseline.Repeats.size() > 1) Text += " in " + std::to_string(Baseline.Repeats.size()) + " repeats";
  if (!Baseline.Host.empty()) Text += ", on " + Baseline.Host;
  return Text;
}
