#pragma once
// Where a series of figures (a percentile, session by session) moved to another level and stayed.
// Each place is scored by how much better two levels fit the sessions around it than one (the
// absolute deviations from each side's median, over up to Window sessions on each side); the best
// place that passes the rule is a change point, and each side is searched again. The rule: at least
// MinSegment sessions on each side, a change of the median of at least MinChange, clear of either
// side's noise, and at least MinSegment sessions on each side nearer their own side's median than
// the other's: one session off its level is no change point, a new level held for the minimum is.
#include <cstddef>
#include <vector>

struct TChangeRule {
  std::size_t MinSegment = 5;  // sessions on each side of a change point, at least
  double MinChange = 0.10;     // the least change of the median, as a share of the level before
  double NoiseFactor = 4.0;    // the change must exceed this many robust deviations of either side
  std::size_t Window = 10;     // sessions on each side that are compared, at most
};

struct TChangePoint {
  std::size_t Index = 0;  // the first value of the new level
  double Before = 0.0;    // the median of the values compared before it
  double After = 0.0;     // and of those from it on
};

// The change points of Values (in time order), by index.
std::vector<TChangePoint> FindChangePoints(const std::vector<double>& Values, const TChangeRule& Rule = {});
