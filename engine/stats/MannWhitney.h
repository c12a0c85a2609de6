#pragma once
// The exact two-sided Mann-Whitney test of two small sets of values (a figure of each repeat of a
// run against the same figure of each repeat of a baseline), and the verdict drawn from it. Repeats
// are what tells a change from drift: runs of the same call spread by more than one run's own
// interval admits, so one run against one run decides nothing.
#include <cstdint>
#include <string>
#include <vector>

// The probability, when both sets come from one distribution, of a rank sum at least as far from
// its mean as the one seen, over every way of splitting the pooled values into sets of these sizes
// (mid-ranks for ties). 1 when either set is empty.
double MannWhitneyP(const std::vector<double>& A, const std::vector<double>& B);

// The smallest p any split of sets of M and N values can give (no ties): 2 / C(M + N, M), or 1.
double SmallestP(int M, int N);
// Whether some split of sets of M and N values can give p below 0.05: C(M + N, M) > 40, decided in
// whole numbers, so that no build's arithmetic can tip the tie at 2 / 40 either way.
bool SplitCanGiveFivePercent(int M, int N);
// The fewest repeats against N that can give p below 0.05; 0 when no count up to 1000 can.
int RepeatsNeeded(int N);

enum class TVerdict { Slower, Faster, NoClearChange, TooFewRepeats };

struct TJudgement {
  TVerdict Verdict = TVerdict::TooFewRepeats;
  double P = 1.0;
  double Change = 0.0;  // median of Now / median of Then - 1
  int Needed = 0;       // with TooFewRepeats: the repeats the run needs against the baseline's (0: none suffice)
  int Against = 0;      // the baseline's repeats
};

// Slower or faster when p < 0.05 and the medians differ by at least MinChange (0.01: 1 %); no clear
// change otherwise; too few repeats when no split of these sizes could give p < 0.05.
TJudgement Judge(const std::vector<double>& Now, const std::vector<double>& Then, double MinChange = 0.01);
// "slower", "faster", "no clear change", or "too few repeats: needs 5 against the baseline's 3".
std::string VerdictText(const TJudgement& Judgement);
