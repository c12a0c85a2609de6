/*
 * Builds the text velmora-run prints for one benchmark. It starts with a heading of passes,
 * failures, library, priority, conditions and baseline, then a padded table of one row per figure,
 * then the count of each status. TTable holds the result, the optional baseline and the decimal
 * separator. Each row asks Now for the run's figure, or the median over repeats, and Then for the
 * baseline's, found in the same way. Columns pads every column to its widest cell and aligns the
 * figure columns to the right.
 */
#include "ResultTable.h"

#include <algorithm>
#include <optional>

#include "engine/Conditions.h"
#include "engine/FloatText.h"
#include "engine/LibraryFileText.h"
#include "engine/TickText.h"
#include "engine/stats/Comparison.h"
#include "engine/stats/Median.h"

namespace {

using TRow = std::vector<std::string>;

// Columns padded to their widest cell; those of figures (Right) to the right.
std::string Columns(const std::vector<TRow>& Rows, const std::vector<bool>& Right) {
  // Width ends with as many entries as the longest row has cells.
  std::vector<std::size_t> Width;
  for (const TRow& Row : Rows)
    for (std::size_t C = 0; C < Row.size(); ++C) {
      if (Width.size() <= C) Width.push_back(0);
      Width[C] = std::max(Width[C], Row[C].size());
    }
  std::string Text;
  for (const TRow& Row : Rows) {
    std::string Line = "  ";
    for (std::size_t C = 0; C < Row.size(); ++C) {
      const std::string Pad(Width[C] - Row[C].size(), ' ');
      // A column beyond Right's size is left-aligned. For example, a width of 6 and the cell "1.5"
      // give "   1.5" on the right and "1.5   " on the left.
      Line += C < Right.size() && Right[C] ? Pad + Row[C] : Row[C] + Pad;
      Line += "   ";
    }
    while (!Line.empty() && Line.back() == ' ') Line.pop_back();
    Text += Line + "\n";
  }
  return Text;
}

const char* const FigureNames[] = {"minimum", "p50", "p90", "p99", "p99.9", "p99.99", "maximum"};

// A figure of one summary by row: the seven percentiles, then the mean and the deviation.
constexpr std::size_t Figures = SummaryPercentiles.size() + 2;
// With seven percentiles, rows 0 to 6 are those, row 7 is the mean and row 8 the deviation, so
// Figures is 9 and FigureName must follow the same order.
double FigureOf(const TSummary& S, std::size_t Row) {
  if (Row < SummaryPercentiles.size()) return S.Percentiles[Row];
  return Row == SummaryPercentiles.size() ? S.Mean : S.StdDev;
}
const char* FigureName(std::size_t Row) {
  if (Row < SummaryPercentiles.size()) return FigureNames[Row];
  return Row == SummaryPercentiles.size() ? "average" : "std deviation";
}
bool IsPercentile(std::size_t Row) { return Row < SummaryPercentiles.size(); }

class TTable {
 public:
  TTable(const TBenchmarkResult& Result, const TBaseline* Baseline, char Separator)
      : R_(Result), B_(Baseline), Sep_(Separator) {}

  std::string Text() const {
    std::string Text = Heading();
    std::vector<TRow> Rows = {Header()};
    for (std::size_t Row = 0; Row < Figures; ++Row) Rows.push_back(FigureRow(Row));
    // The name, then figures, then the change and the verdict as text.
    std::vector<bool> Right = {false, true, true};
    if (B_ != nullptr) Right.push_back(true);
    Text += Columns(Rows, Right);
    Text += Notes();
    return Text;
  }

 private:
  // Percentiles are whole ticks of the counter that timed them; the mean and deviation are not.
  std::string Us(double Value, std::size_t Row, int64_t TicksPerSecond) const {
    // Percentile rows go through DurationText with the given tick rate, and the mean and deviation
    // through FixedText, both with three decimals.
    return Row < SummaryPercentiles.size() ? DurationText(Value, TicksPerSecond, 3, Sep_) : FixedText(Value, 3, Sep_);
  }
  std::string End(const std::optional<double>& Value, int64_t TicksPerSecond) const {
    return Value ? DurationText(*Value, TicksPerSecond, 3, Sep_) : std::string("-");
  }

  std::string Heading() const {
    const TRunSummary& S = R_.PooledSummary;
    // The sides of an interleaved run are told apart by their letter and their library file.
    std::string Text =
        R_.Blocks() ? R_.Side + ": " + S.Name + (R_.Library ? " with " + R_.Library->Path : "") + ": " : S.Name + ": ";
    // For repeats, the passes of the first repeat's summary stand for each block or repeat, while
    // failures and all passes are counted over the pooled summary.
    if (R_.Repeated())
      Text += std::to_string(R_.Runs.size()) + (R_.Blocks() ? " blocks of " : " repeats of ") +
              std::to_string(R_.Summaries.front().All.Passes) + " passes, " + std::to_string(S.Failed) + " of all " +
              std::to_string(S.All.Passes) + " failed";
    else
      Text += std::to_string(S.All.Passes) + " passes, " + std::to_string(S.Failed) + " failed";
    Text += "; durations in \u00B5s\n";
    if (R_.Library) Text += "  library: " + LibraryFileText(*R_.Library) + "\n";
    if (R_.Record().HighPriority)
      Text += std::string("  high priority: ") + (R_.Record().PriorityObtained ? "obtained" : "refused") + "\n";
    for (const TRunCondition& C : R_.PooledConditions) Text += "  " + ConditionText(C) + "\n";
    if (B_ != nullptr) Text += "  baseline: " + BaselineCaption(*B_) + "\n";
    return Text;
  }

  TRow Header() const {
    TRow Row = {""};
    if (R_.Repeated()) {
      Row.insert(Row.end(), {"median", "range"});
    } else {
      Row.insert(Row.end(), {"value", "95 % interval"});
    }
    if (B_ != nullptr) Row.insert(Row.end(), {"baseline", "change"});
    return Row;
  }

  // The median over runs of a figure; a percentile's in whole nanoseconds, as the comparisons write it.
  static double MedianOf(const std::vector<double>& Values, std::size_t Row, int64_t TicksPerSecond) {
    // The mean and deviation take the plain median. Each percentile is first turned into whole
    // nanoseconds, and the median of those, divided by 1000, is returned.
    if (!IsPercentile(Row)) return Median(Values);
    std::vector<double> Ns;
    for (const double V : Values) Ns.push_back(static_cast<double>(DurationNanoseconds(V, TicksPerSecond)));
    return static_cast<double>(MedianNanoseconds(Ns)) / 1000.0;
  }
  // The figure shown for Row: the run's, or the median over the repeats.
  double Now(std::size_t Row) const {
    // One run: the figure of its only summary, in the counter's ticks.
    if (!R_.Repeated()) return FigureOf(R_.Summaries.front().All, Row);
    std::vector<double> Values;
    for (const TRunSummary& S : R_.Summaries) Values.push_back(FigureOf(S.All, Row));
    return MedianOf(Values, Row, R_.PooledSummary.TicksPerSecond);
  }
  double Then(std::size_t Row) const {
    // A baseline of more than one repeat gives the median over them, as Now does; otherwise the
    // figure of its pooled summary.
    if (B_->Repeats.size() > 1) {
      std::vector<double> Values;
      for (const TSummary& S : B_->Repeats) Values.push_back(FigureOf(S, Row));
      return MedianOf(Values, Row, B_->Summary.TicksPerSecond);
    }
    return FigureOf(B_->Summary.All, Row);
  }

  TRow FigureRow(std::size_t Row) const {
    const int64_t Ticks = R_.PooledSummary.TicksPerSecond;
    // A run of no passes has no figures: none is shown as a measured zero.
    const bool Has = R_.PooledSummary.All.Passes > 0;
    // A median over repeats is whole nanoseconds, whatever the counter's tick.
    TRow Cells = {FigureName(Row), Has ? Us(Now(Row), Row, R_.Repeated() ? Nanoseconds : Ticks) : "-"};
    // The second cell is empty for a run of no passes. For repeats it is the low-to-high range,
    // for a percentile of one run its 95 % interval, and for the mean and deviation of one run it
    // stays empty.
    if (!Has) {
      Cells.push_back("");
    } else if (R_.Repeated()) {
      double Low = FigureOf(R_.Summaries.front().All, Row), High = Low;
      for (const TRunSummary& S : R_.Summaries) {
        Low = std::min(Low, FigureOf(S.All, Row));
        High = std::max(High, FigureOf(S.All, Row));
      }
      // The range is each repeat's own figure in counter ticks, not the nanosecond median shown
      // beside it.
      Cells.push_back(Us(Low, Row, Ticks) + " .. " + Us(High, Row, Ticks));
    } else if (IsPercentile(Row)) {
      const TInterval& I = R_.Summaries.front().All.Intervals[Row];
      // End writes "-" for a side of the interval that has no value.
      Cells.push_back(End(I.Low, Ticks) + " .. " + End(I.High, Ticks));
    } else {
      Cells.push_back("");
    }
    if (B_ == nullptr) return Cells;
    const bool BaselineHas = B_->Summary.All.Passes > 0;
    // The baseline cell uses nanoseconds where its figure is a median over repeats, otherwise the
    // baseline's own tick rate.
    Cells.push_back(BaselineHas ? Us(Then(Row), Row, B_->Repeats.size() > 1 ? Nanoseconds : B_->Summary.TicksPerSecond)
                                : "-");
    // A change needs passes on both sides; a side with none gives "-".
    std::string Change = Has && BaselineHas ? ChangeText(Now(Row), Then(Row), 3, Sep_) : "-";
    // Noise marks need intervals on both sides, which only a percentile of a single run has; a
    // median over repeats gets no mark.
    if (Has && BaselineHas && !R_.Repeated() && IsPercentile(Row))
      Change += NoiseText(
          SamplingNoise(Now(Row), R_.Summaries.front().All.Intervals[Row], Then(Row), B_->Summary.All.Intervals[Row]));
    Cells.push_back(Change);
    return Cells;
  }

  std::string Notes() const {
    std::string Text;
    for (const TStatusCount& C : R_.PooledSummary.Statuses)
      Text += "  status " + std::to_string(C.Status) + ": " + std::to_string(C.Count) + " passes (" + C.Meaning + ")\n";
    return Text;
  }

  const TBenchmarkResult& R_;
  const TBaseline* B_;
  char Sep_;
};

}  // namespace

// The TTable holds references to Result and Baseline, so it lives only for this call.
std::string ResultTable(const TBenchmarkResult& Result, const TBaseline* Baseline, char Separator) {
  return TTable(Result, Baseline, Separator).Text();
}
