#pragma once
// The exact two-sided Mann-Whitney test of two small sets of values (a figure of each repeat of a
// run against the same figure of each repeat of a baseline), and how many repeats can reach p < 0.05.
// Repeats are what tells a change from drift: runs of the same call spread by more than one run's
// own interval admits, so one run against one run decides nothing.
#include <cstdint>
#include <vector>

// The probability, when both sets come from one distribution, of a rank sum at least as far from
// its mean as the one seen, over every way of splitting the pooled values into sets of these sizes
// (mid-ranks for ties). 1 when either set is empty.
double MannWhitneyP(const std::vector<double>& A, const std::vector<double>& B);

// Whether some split of sets of M and N values can give p below 0.05: C(M + N, M) > 40, decided in
// whole numbers, so that no build's arithmetic can tip the tie at 2 / 40 either way.
bool SplitCanGiveFivePercent(int M, int N);
// The fewest repeats against N that can give p below 0.05; 0 when no count up to 1000 can.
int RepeatsNeeded(int N);
