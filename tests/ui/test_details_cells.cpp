// Guards the words the details put beside the figures: an interval that claims an end the passes
// cannot give, a percentile shown as a plain value when it is the maximum, a noise mark that ignores
// the baseline's repeats, a save name that loses the folder or the name's own dots, conditions that
// report a refused priority as granted, and a sweep's left-out benchmark without its reason.
#include <gtest/gtest.h>

#include <ostream>

#include "ui/BenchmarkRows.h"
#include "ui/DetailsCells.h"
#include "ui/RunConditionLines.h"
#include "ui/SaveTarget.h"

namespace {

// The fourth argument given to IntervalText and BaselineFigureText below; the change test passes
// the same value as a literal.
constexpr int64_t Ns = 1'000'000'000;

// Each row is an interval, a percentile in hundredths and a pass count, with the text expected; a
// missing end is written as open on that side with the pass count it needs, or "at any pass count"
// for the extremes.
TEST(DetailsCells, IntervalsSayWhatThePassesCannotClose) {
  struct TCase {
    const char* Name;
    TInterval Interval;
    // The percentile times 100: 5000 is the median, 9999 is p99.99, and 0 and 10000 are shown as
    // the minimum and the maximum.
    int32_t Hundredths;
    int64_t Passes;
    // The decimal mark of every figure, so {40.1, 41.2} with ',' reads "40,100 to 41,200", always
    // to three places.
    char Separator;
    const char* Text;
  };
  const TCase Cases[] = {
      {"closed", {40.1, 41.2}, 5000, 1000, '.', "40.100 to 41.200"},
      {"closed, decimal comma", {40.1, 41.2}, 9900, 1000, ',', "40,100 to 41,200"},
      {"open above", {40.1, std::nullopt}, 9990, 1000, '.', "from 40.100, open above: needs 3688 passes"},
      // p99.99 of 1,000 passes is the 1,000th: the longest pass.
      {"the last pass",
       {40.1, std::nullopt},
       9999,
       1000,
       '.',
       "the maximum: from 40.100, open above: needs 36887 passes"},
      {"open below", {std::nullopt, 41.2}, 5000, 3, '.', "up to 41.200, open below: needs 6 passes"},
      {"open on both sides",
       {std::nullopt, std::nullopt},
       9000,
       1,
       '.',
       "the maximum: open below and above: needs 36 passes"},
      {"the minimum", {std::nullopt, 40.1}, 0, 1000, '.', "the minimum: up to 40.100, open below at any pass count"},
      {"the maximum", {45.0, std::nullopt}, 10000, 1000, ',', "the maximum: from 45,000, open above at any pass count"},
  };
  // The case name follows the check so a failing row says which one it was.
  for (const TCase& C : Cases)
    EXPECT_EQ(IntervalText(C.Interval, C.Hundredths, C.Passes, Ns, C.Separator).toStdString(), C.Text) << C.Name;
}

// A figure with zero repeats shows its value alone; with repeats it adds their range and count
// after the value.
TEST(DetailsCells, ABaselineOfRepeatsShowsTheirMedianAndRange) {
  struct TCase {
    const char* Name;
    // Initialized as value, interval, repeat count, as the cases show: {56.1, {53.7, 62.6}, 8}
    // prints "8 repeats".
    TBaselineFigure Figure;
    char Separator;
    const char* Text;
  };
  const TCase Cases[] = {
      {"one run", {56.1, {55.0, 57.0}, 0}, '.', "56.100"},
      {"repeats", {56.1, {53.7, 62.6}, 8}, '.', "56.100 (53.700 to 62.600, 8 repeats)"},
      {"repeats, decimal comma", {56.1, {53.7, 62.6}, 8}, ',', "56,100 (53,700 to 62,600, 8 repeats)"},
  };
  for (const TCase& C : Cases) EXPECT_EQ(BaselineFigureText(C.Figure, Ns, C.Separator).toStdString(), C.Text) << C.Name;
}

// The change is now minus then, with the ratio after "×": 60 against 50 gives +10.000 and ×1.2. It
// is marked beyond noise only when the run's interval and the baseline's interval both exist and
// do not overlap: {59, 61} against {49, 51} is apart, {49.8, 51.2} against {49.5, 50.6} overlaps.
TEST(DetailsCells, AChangeIsMarkedBeyondNoiseOnlyWhenBothIntervalsKeepItApart) {
  struct TCase {
    const char* Name;
    double Now;
    TInterval NowInterval;
    TBaselineFigure Then;
    char Separator;
    const char* Text;
  };
  const TCase Cases[] = {
      {"apart", 60, {59, 61}, {50, {49, 51}, 0}, '.', "+10.000 (\u00D71.2) (beyond sampling noise)"},
      {"apart, faster", 40, {39, 41}, {50, {49, 51}, 0}, '.', "-10.000 (\u00D70.8) (beyond sampling noise)"},
      // 30 ns from a counter's two readings and 30 ns read back from an export.
      {"the same figure from ticks and from an export",
       0.030000000000001137,
       {0.030000000000001137, 0.030000000000001137},
       {0.03, {0.03, 0.03}, 0},
       '.',
       "+0.000 (\u00D71) (within sampling noise)"},
      {"overlapping", 50.5, {49.8, 51.2}, {50, {49.5, 50.6}, 0}, '.', "+0.500 (\u00D71.01) (within sampling noise)"},
      {"the run's interval open on the side that matters",
       40,
       {39, std::nullopt},
       {50, {49, 51}, 0},
       '.',
       "-10.000 (\u00D70.8) (within sampling noise)"},
      {"the baseline read without intervals",
       60,
       {59, 61},
       {50, {}, 0},
       '.',
       "+10.000 (\u00D71.2) (within sampling noise)"},
      // Repeats: their median is the value, their range the baseline's interval.
      {"beyond the repeats' range",
       60,
       {59, 61},
       {50, {45, 58}, 8},
       ',',
       "+10,000 (\u00D71,2) (beyond sampling noise)"},
      {"within the repeats' range",
       56,
       {55, 57},
       {50, {45, 58}, 8},
       '.',
       "+6.000 (\u00D71.12) (within sampling noise)"},
  };
  // This literal equals Ns.
  for (const TCase& C : Cases)
    EXPECT_EQ(PercentileChangeText(C.Now, C.NowInterval, C.Then, 1'000'000'000, C.Separator).toStdString(), C.Text)
        << C.Name;
}

// Only an extension in the given list is dropped, in any letter case, and only the last one:
// "report.csv.json" keeps ".csv". A name that is nothing but a dot and an extension, or a dot in a
// folder name, is kept whole.
TEST(SaveTarget, OnlyTheSavesOwnExtensionsAreDroppedAndADotNeverLeavesTheFolder) {
  struct TCase {
    const char* Chosen;
    QStringList Extensions;
    const char* Base;
  };
  // Extensions are listed without their dot.
  const QStringList Export = {"csv", "json"}, Chart = {"png"};
  const TCase Cases[] = {
      {"/d/report", Export, "/d/report"},
      {"/d/report.csv", Export, "/d/report"},
      {"/d/report.JSON", Export, "/d/report"},
      {"/d/report.Csv", Export, "/d/report"},
      {"/d/run 1.5us", Export, "/d/run 1.5us"},
      {"/d/run.txt", Export, "/d/run.txt"},
      {"/d/.hidden", Export, "/d/.hidden"},
      {"/d/.csv", Export, "/d/.csv"},
      {"/d/.hidden.csv", Export, "/d/.hidden"},
      {"/d/report.csv.json", Export, "/d/report.csv"},
      {"/d/a.b/name", Export, "/d/a.b/name"},
      {"/d/chart.png", Chart, "/d/chart"},
      {"/d/chart.PNG", Chart, "/d/chart"},
      {"/d/chart.csv", Chart, "/d/chart.csv"},
      {"/d/.png", Chart, "/d/.png"},
      {"/d/", Export, ""},
      {"/d/..", Export, ""},
  };
  // The chosen path labels each failing row.
  for (const TCase& C : Cases) EXPECT_EQ(SaveBase(C.Chosen, C.Extensions).toStdString(), C.Base) << C.Chosen;
}

// Three usages are made from Measured by changing copies, so each case differs from it in a known
// field or two.
TEST(RunConditionLines, TheWindowSaysWhatTheRunHadNotWhatItAskedFor) {
  TRunUsage Measured;
  Measured.Measured = true;
  Measured.CpuFirst = 1;
  Measured.CpuLast = 3;
  Measured.VoluntarySwitches = 2;
  Measured.InvoluntarySwitches = 5;
  Measured.MinorFaults = 7;
  TRunUsage SameCpu = Measured;
  // With the first and last processor equal, the line reads "at the first pass and at the last".
  SameCpu.CpuLast = 1;
  TRunUsage NoCounts = Measured;
  NoCounts.CountsKnown = false;
  // CpuFirst of -1 is shown as "unknown", and CountsKnown false folds switches and faults into one
  // line.
  NoCounts.CpuFirst = -1;
  struct TCase {
    const char* Name;
    TRunUsage Usage;
    // Whether high priority was asked for and whether it was obtained: asked but not obtained
    // gives the "refused" line, and not asked gives "normal, as asked".
    bool Asked, Obtained;
    QStringList Lines;
  };
  const TCase Cases[] = {
      {"measured",
       Measured,
       false,
       false,
       {"Priority: normal, as asked", "Processor: 1 at the first pass, 3 at the last",
        "Context switches: 2 voluntary, 5 involuntary", "Minor page faults: 7"}},
      {"granted",
       SameCpu,
       true,
       true,
       {"Priority: high, as asked", "Processor: 1 at the first pass and at the last",
        "Context switches: 2 voluntary, 5 involuntary", "Minor page faults: 7"}},
      {"refused",
       NoCounts,
       true,
       false,
       {"Priority: normal; the system refused the high priority asked for",
        "Processor: unknown at the first pass, 3 at the last",
        "Context switches and page faults: not told by this system"}},
      {"not measured",
       TRunUsage{},
       false,
       false,
       {"Priority: normal, as asked", "Processor, context switches and page faults: not measured for this run"}},
  };
  // The lines are joined with " | " so a missing, extra or reordered line fails and prints the
  // whole set in one message.
  for (const TCase& C : Cases)
    EXPECT_EQ(RunConditionLines(C.Usage, C.Asked, C.Obtained).join(" | ").toStdString(),
              C.Lines.join(" | ").toStdString())
        << C.Name;
}

// A refused benchmark names the device its name calls for; HasPasses adds that the figures shown
// come from an earlier run.
TEST(BenchmarkRows, ASweepsLeftOutBenchmarkSaysWhy) {
  struct TCase {
    TSweepStep Step;
    const char* Name;
    bool HasPasses;
    const char* Text;
  };
  const TCase Cases[] = {
      {TSweepStep::Ran, "NOP", true, "ran"},
      {TSweepStep::Refused, "DIO_ReadAll()", false, "refused: needs the USB device, which was missing"},
      {TSweepStep::Refused, "ZUK_ addr ping", false, "refused: needs the Ethernet device, which was missing"},
      {TSweepStep::Refused, "RelInPortB()", false, "refused: needs the PCI card, which was missing"},
      {TSweepStep::Refused, "Serial Write", true,
       "refused: needs an open serial port, which was missing; the figures are of an earlier run"},
      {TSweepStep::Failed, "DACDirect()", false, "failed: its run ended in an error, which ended the sweep"},
      {TSweepStep::NotReached, "NOP", false, "not reached: the sweep ended before it"},
  };
  // Each row is labelled by its benchmark name, which repeats for "NOP".
  for (const TCase& C : Cases) EXPECT_EQ(SweepStepText(C.Step, C.Name, C.HasPasses).toStdString(), C.Text) << C.Name;
}

}  // namespace
