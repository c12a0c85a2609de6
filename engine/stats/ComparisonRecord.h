#pragma once
// What a comparison concluded, in whichever mode it was drawn (repeats against a baseline's,
// interleaved blocks against the other side's, today against earlier sessions): per percentile both
// values in whole nanoseconds, the change as a ratio with its interval, the test and its p, and the
// verdict; the differences between what the two sides measured; the gate's rule and outcome.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/FileIdentity.h"

enum class TComparisonMode { Baseline, Versus, History };
// "baseline", "versus", "history": the mode's name in the files.
const char* ComparisonModeName(TComparisonMode Mode);

enum class TFinding { Slower, Faster, NoClearChange, CannotJudge };

struct TComparisonRow {
  int32_t Hundredths = 0;          // the percentile, as SummaryPercentiles hold it
  std::optional<int64_t> NowNs;    // today's (the run's, side A's) value; none without passes
  std::optional<int64_t> ThenNs;   // the baseline's (side B's, the earlier sessions')
  std::optional<double> Ratio;     // the change as now / then (the median of the pairs' ratios for blocks)
  std::optional<double> RatioLow;  // its 95 % interval where the test gives one
  std::optional<double> RatioHigh;
  int64_t LeastChangeNs = 0;  // the least change a verdict needs: 1 % of then, at least one tick
  std::string Test;           // what the verdict rests on, in words
  std::optional<double> P;    // the test's p, where it was run
  TFinding Finding = TFinding::CannotJudge;
  std::string Needs;  // with CannotJudge: what a verdict needs ("6 block pairs, has 4")
};

// A difference between how the two sides were measured: what, and each side's value as text.
struct TSetupDifference {
  std::string What;
  std::string Now;
  std::string Then;
};

struct TGateRecord {
  std::string Rule;     // "--fail-if-slower p99:5%", "--max-failed 0"
  std::string Outcome;  // "passed", "tripped", "cannot judge"
  std::string Reason;   // the line the program says about it
  int ExitStatus = 0;
};

// One side of a comparison: its label, what it is, and the device-library file it measured.
struct TComparedSide {
  std::string Label;  // "A", "B" (interleaved); "today", "baseline", "earlier sessions"
  std::string What;   // "DIO_ReadAll() with new/libzarusb.so"
  std::optional<platform::TFileIdentity> Library;
};

struct TComparisonRecord {
  TComparisonMode Mode = TComparisonMode::Baseline;
  std::string Now;                   // what today's side is: "DIO_ReadAll()", "DIO_ReadAll() with libzarusb.so"
  std::string Then;                  // the other side: a baseline file, the --versus side, a history folder
  std::vector<TComparedSide> Sides;  // today's (A) first, then the other (B)
  std::vector<TSetupDifference> Differences;
  bool DifferencesAllowed = false;  // --allow-different: judged all the same
  std::vector<std::string> Notes;   // said above the verdicts (disturbed blocks, sessions left out)
  // Earlier sessions left out as measured differently: each difference with the sessions it left out.
  std::vector<std::pair<std::string, int>> LeftOut;
  std::vector<TComparisonRow> Rows;
  std::vector<TGateRecord> Gates;
  std::string Counts;             // "A: 12 blocks of 1000 passes, 0 failed; B: ..."
  std::string Machine;            // the machine and its processor, where today ran
  std::size_t VerdictRow = 1;     // the row the verdict line states: the gate's percentile, else p50
  double VerdictThreshold = 0.0;  // the gate's least change, a fraction
};

// The two sides were measured differently and that was not allowed: nothing is judged.
bool RefusedAsUnlike(const TComparisonRecord& Comparison);

// "slower", "faster", "no clear change", or "cannot judge: " and what it needs.
std::string FindingText(const TComparisonRow& Row);
// The row's verdict as a sentence naming both sides: "DIO_ReadAll() with new/libzarusb.so slower than
// DIO_ReadAll() with current/libzarusb.so" ("faster than", "no clear change against", "cannot judge
// against ...: " and what it needs).
std::string SidesVerdictText(const TComparisonRecord& Comparison, const TComparisonRow& Row);
// "A: DIO_ReadAll() with new/libzarusb.so; library new/libzarusb.so (...)": a line per side.
std::vector<std::string> SideLines(const TComparisonRecord& Comparison);
// The change of Ratio, (Ratio - 1) in percent, with two decimals or as many more as it takes for the
// text to fall on the same side of Threshold (a fraction) as the change itself: "+1.996 %" against
// 2 %, never "+2.00 %".
std::string ChangePercentText(double Ratio, double Threshold);
// The verdict in one line: the verdict row's sentence with its change, then each gate's outcome.
std::string VerdictLine(const TComparisonRecord& Comparison);
// "machine: 43, passes per run: 2": every difference that left sessions out, with its count.
std::string LeftOutText(const TComparisonRecord& Comparison);
// "p = 0.0312", "p < 0.0001" below that, "-" where no test was run.
std::string PText(const std::optional<double>& P);

// The least change a verdict on a value of ThenNs needs: 1 % of it rounded up, at least one tick of
// a counter of TicksPerSecond (whole nanoseconds, rounded up).
int64_t LeastChangeNs(int64_t ThenNs, int64_t TicksPerSecond);
