/*
 * Finds level shifts by recursive binary segmentation. SplitSegment scores every admissible split
 * of [Begin, End) by Gain, then tries places from best to worst against PassesChangeRule. At the
 * first that passes, it searches the left side, records the point, then searches the right side,
 * so Found stays in index order. A segment with no passing place adds nothing.
 */
#include "ChangePoints.h"

#include <algorithm>
#include <cmath>

namespace {

using TValues = std::vector<double>;

// Taken by value because nth_element reorders the values.
double LevelMedian(TValues Values) {
  const std::size_t Mid = Values.size() / 2;
  std::nth_element(Values.begin(), Values.begin() + static_cast<std::ptrdiff_t>(Mid), Values.end());
  double Median = Values[Mid];
  // For an even size, the lower middle is the largest value before Mid: {1,2,3,4} gives Mid 2,
  // value 3, partner 2, median 2.5.
  if (Values.size() % 2 == 0)
    Median = (Median + *std::max_element(Values.begin(), Values.begin() + static_cast<std::ptrdiff_t>(Mid))) / 2.0;
  return Median;
}

double AbsoluteDeviation(const TValues& Values, double Median) {
  double Sum = 0.0;
  for (const double V : Values) Sum += std::fabs(V - Median);
  return Sum;
}

// The median absolute deviation, scaled to a normal sample's standard deviation.
double RobustDeviation(const TValues& Values, double Median) {
  TValues Deviations;
  for (const double V : Values) Deviations.push_back(std::fabs(V - Median));
  return 1.4826 * LevelMedian(Deviations);
}

TValues WindowOf(const TValues& Values, std::size_t From, std::size_t To) {
  return {Values.begin() + static_cast<std::ptrdiff_t>(From), Values.begin() + static_cast<std::ptrdiff_t>(To)};
}

struct TPlace {
  std::size_t Index;
  double Gain;  // how much less the two sides deviate from their own medians than from one
};

// The change at Index, where it passes the rule.
bool PassesChangeRule(const TValues& Left, const TValues& Right, const TChangeRule& Rule, TChangePoint& Point) {
  const double Before = LevelMedian(Left), After = LevelMedian(Right);
  // The negated comparisons also reject NaN medians. Example: Before 10 and After 10.5 change by
  // 0.05, which is below the default MinChange of 0.10, so the place is rejected.
  if (!(Before > 0.0) || !(After > 0.0) || std::fabs(After / Before - 1.0) < Rule.MinChange) return false;
  const double Noise = std::max(RobustDeviation(Left, Before), RobustDeviation(Right, After));
  if (std::fabs(After - Before) <= Rule.NoiseFactor * Noise) return false;
  // Counts a side's values that lie nearer their own side's median than the other side's.
  auto Held = [](const TValues& Side, double Own, double Other) {
    return static_cast<std::size_t>(
        std::count_if(Side.begin(), Side.end(), [&](double V) { return std::fabs(V - Own) < std::fabs(V - Other); }));
  };
  if (Held(Left, Before, After) < Rule.MinSegment || Held(Right, After, Before) < Rule.MinSegment) return false;
  Point.Before = Before;
  Point.After = After;
  return true;
}

void SplitSegment(const TValues& Values, std::size_t Begin, std::size_t End, const TChangeRule& Rule,
                  std::vector<TChangePoint>& Found) {
  // A segment needs at least MinSegment values on each side of a split: with the default 5, a
  // segment of 9 is not searched.
  if (End - Begin < 2 * Rule.MinSegment) return;
  std::vector<TPlace> Places;
  for (std::size_t K = Begin + Rule.MinSegment; K + Rule.MinSegment <= End; ++K) {
    // Both windows take the same Reach, at most Window and no more than either side of the segment
    // holds.
    const std::size_t Reach = std::min({Rule.Window, K - Begin, End - K});
    const TValues Left = WindowOf(Values, K - Reach, K), Right = WindowOf(Values, K, K + Reach);
    const TValues Both = WindowOf(Values, K - Reach, K + Reach);
    // The one-median deviation minus the two-median deviations; the larger the Gain, the better
    // two levels fit than one.
    const double Gain = AbsoluteDeviation(Both, LevelMedian(Both)) - AbsoluteDeviation(Left, LevelMedian(Left)) -
                        AbsoluteDeviation(Right, LevelMedian(Right));
    Places.push_back({K, Gain});
  }
  // The stable sort keeps the earlier index first among equal gains.
  std::stable_sort(Places.begin(), Places.end(), [](const TPlace& A, const TPlace& B) { return A.Gain > B.Gain; });
  for (const TPlace& P : Places) {
    // The same Reach as in scoring, so the rule sees the windows that were scored.
    const std::size_t Reach = std::min({Rule.Window, P.Index - Begin, End - P.Index});
    TChangePoint Point{P.Index, 0.0, 0.0};
    if (!PassesChangeRule(WindowOf(Values, P.Index - Reach, P.Index), WindowOf(Values, P.Index, P.Index + Reach), Rule,
                          Point))
      continue;
    SplitSegment(Values, Begin, P.Index, Rule, Found);
    Found.push_back(Point);
    SplitSegment(Values, P.Index, End, Rule, Found);
    return;
  }
}

}  // namespace

std::vector<TChangePoint> FindChangePoints(const std::vector<double>& Values, const TChangeRule& Rule) {
  std::vector<TChangePoint> Found;
  SplitSegment(Values, 0, Values.size(), Rule, Found);
  return Found;
}
