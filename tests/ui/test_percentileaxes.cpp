// Guards the percentile plot's axes: how far the percentile axis and each curve reach and how the
// decades read, when durations go on a logarithmic axis, and the ends, steps and labels of the
// duration axis (labelled steps between decades where they have room) in a locale that writes a
// decimal point and in one that writes a decimal comma and groups digits.
#include <gtest/gtest.h>

#include "ui/PercentileAxes.h"

namespace {

const QLocale Point = QLocale::c();
const QLocale Comma(QLocale::German, QLocale::Germany);

TEST(PercentileAxes, TheAxisEndsAtTheDecadeThatHoldsTheLongestPass) {
  struct TCase {
    int64_t Passes;
    double End;
  };
  const TCase Cases[] = {{0, 1},   {1, 1},   {2, 1},    {10, 1},   {11, 2},
                         {100, 2}, {101, 3}, {1000, 3}, {2000, 4}, {10'000'000, 7}};
  for (const TCase& C : Cases) EXPECT_EQ(PercentileAxisEnd(C.Passes), C.End) << C.Passes << " passes";
}

// A curve ends where its run's measurements end, at 1 - 1/N: 1000 passes say nothing of p99.99.
TEST(PercentileAxes, ACurveEndsAtItsLastMeasuredPercentile) {
  struct TCase {
    int64_t Passes;
    double End;
  };
  const TCase Cases[] = {{1, 0}, {2, 0.30103}, {10, 1}, {1000, 3}, {2000, 3.30103}, {20'000, 4.30103}};
  for (const TCase& C : Cases) {
    EXPECT_NEAR(CurveEnd(C.Passes), C.End, 1e-5) << C.Passes << " passes";
    EXPECT_LE(CurveEnd(C.Passes), PercentileAxisEnd(C.Passes)) << C.Passes << " passes";
  }
}

TEST(PercentileAxes, DecadesReadAsPercentilesInTheLocalesNotation) {
  struct TCase {
    int Decade;
    const QLocale& Locale;
    const char* Label;
  };
  const TCase Cases[] = {{-1, Point, "0 %"},   {0, Point, "0 %"},     {1, Point, "90 %"},       {2, Point, "99 %"},
                         {3, Point, "99.9 %"}, {4, Point, "99.99 %"}, {7, Point, "99.99999 %"}, {2, Comma, "99 %"},
                         {3, Comma, "99,9 %"}, {4, Comma, "99,99 %"}};
  for (const TCase& C : Cases)
    EXPECT_EQ(DecadeLabel(C.Decade, C.Locale).toStdString(), C.Label) << "decade " << C.Decade;
}

TEST(PercentileAxes, NiceStepsAreOneTwoOrFiveTimesAPowerOfTen) {
  struct TCase {
    double Range;
    int Count;
    double Step;
  };
  const TCase Cases[] = {{10, 5, 2},   {7, 5, 2},       {1, 5, 0.2}, {3, 5, 1},
                         {100, 5, 20}, {0.03, 5, 0.01}, {24, 5, 5},  {5, 5, 1}};
  for (const TCase& C : Cases) EXPECT_DOUBLE_EQ(NiceStep(C.Range, C.Count), C.Step) << C.Range << " over " << C.Count;
}

TEST(PercentileAxes, TheDurationAxisGoesLogarithmicForATailThatSpansDecades) {
  struct TCase {
    const char* Name;
    double YMin, YMax;
    int Pixels;
    const QLocale& Locale;
    bool Log;
    double Lo, Hi;
    std::vector<std::pair<double, const char*>> Ticks;
  };
  const TCase Cases[] = {
      {"nothing positive",
       0,
       0,
       60,
       Point,
       false,
       0,
       1,
       {{0, "0.0"}, {0.2, "0.2"}, {0.4, "0.4"}, {0.6, "0.6"}, {0.8, "0.8"}, {1, "1.0"}}},
      {"narrow", 1, 7, 60, Point, false, 0, 8, {{0, "0"}, {2, "2"}, {4, "4"}, {6, "6"}, {8, "8"}}},
      {"just under twenty times",
       0.5,
       9.99,
       60,
       Point,
       false,
       0,
       10,
       {{0, "0"}, {2, "2"}, {4, "4"}, {6, "6"}, {8, "8"}, {10, "10"}}},
      {"twenty times", 0.5, 10, 60, Point, true, -1, 1, {{-1, "0.1"}, {0, "1"}, {1, "10"}}},
      {"twenty times, room for steps",
       0.5,
       10,
       100,
       Point,
       true,
       -1,
       1,
       {{-1, "0.1"}, {-0.69897, "0.2"}, {-0.30103, "0.5"}, {0, "1"}, {0.30103, "2"}, {0.69897, "5"}, {1, "10"}}},
      {"wide, no grouping",
       0.02,
       1300,
       299,
       Comma,
       true,
       -2,
       4,
       {{-2, "0,01"}, {-1, "0,1"}, {0, "1"}, {1, "10"}, {2, "100"}, {3, "1000"}, {4, "10000"}}},
      // The body of a run between 40 and 130 µs stays readable under a 4 ms outlier.
      {"a body under an outlier",
       40,
       4000,
       300,
       Point,
       true,
       1,
       4,
       {{1, "10"},
        {1.30103, "20"},
        {1.69897, "50"},
        {2, "100"},
        {2.30103, "200"},
        {2.69897, "500"},
        {3, "1000"},
        {3.30103, "2000"},
        {3.69897, "5000"},
        {4, "10000"}}},
      {"a body under an outlier, in a short plot",
       40,
       4000,
       149,
       Point,
       true,
       1,
       4,
       {{1, "10"}, {2, "100"}, {3, "1000"}, {4, "10000"}}},
      {"narrow below one",
       0.3,
       0.9,
       60,
       Comma,
       false,
       0,
       1,
       {{0, "0,0"}, {0.2, "0,2"}, {0.4, "0,4"}, {0.6, "0,6"}, {0.8, "0,8"}, {1, "1,0"}}},
      {"steps below one in a comma locale",
       0.004,
       0.5,
       200,
       Comma,
       true,
       -3,
       0,
       {{-3, "0,001"},
        {-2.69897, "0,002"},
        {-2.30103, "0,005"},
        {-2, "0,01"},
        {-1.69897, "0,02"},
        {-1.30103, "0,05"},
        {-1, "0,1"},
        {-0.69897, "0,2"},
        {-0.30103, "0,5"},
        {0, "1"}}},
  };
  for (const TCase& C : Cases) {
    const TDurationAxis Axis = DurationAxis(C.YMin, C.YMax, C.Pixels, C.Locale);
    EXPECT_EQ(Axis.Log, C.Log) << C.Name;
    EXPECT_DOUBLE_EQ(Axis.Lo, C.Lo) << C.Name;
    EXPECT_DOUBLE_EQ(Axis.Hi, C.Hi) << C.Name;
    ASSERT_EQ(Axis.Ticks.size(), C.Ticks.size()) << C.Name;
    for (std::size_t I = 0; I < C.Ticks.size(); ++I) {
      EXPECT_NEAR(Axis.Ticks[I].Units, C.Ticks[I].first, 1e-5) << C.Name << ", tick " << I;
      EXPECT_EQ(Axis.Ticks[I].Label.toStdString(), C.Ticks[I].second) << C.Name << ", tick " << I;
    }
  }
}

// On a logarithmic axis a duration lies at its decade's logarithm; zeros and anything below the
// axis lie at its low end instead of far below the plot.
TEST(PercentileAxes, DurationsLieAtTheirUnitsAndNeverBelowALogarithmicAxis) {
  const TDurationAxis Log = DurationAxis(0.5, 100, 300, Point);
  ASSERT_TRUE(Log.Log);
  const TDurationAxis Linear = DurationAxis(1, 7, 300, Point);
  struct TCase {
    const TDurationAxis& Axis;
    double Us, Units;
  };
  const TCase Cases[] = {{Log, 100, 2}, {Log, 1, 0},    {Log, 0.1, -1}, {Log, 0.01, -1},
                         {Log, 0, -1},  {Linear, 5, 5}, {Linear, 0, 0}};
  for (const TCase& C : Cases) EXPECT_NEAR(AxisUnits(C.Axis, C.Us), C.Units, 1e-12) << C.Us;
}

}  // namespace
