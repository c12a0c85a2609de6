#pragma once
// Waits for the main window's chart, the state a window test needs before it reads the pane or
// counts what the render's end let happen.
#include "graphs/Graphs.h"
#include "tests/common/RunUntil.h"

// The chart of the tab on show is drawn: nothing stale, no render running, no repaint waiting for idle.
inline bool ChartDrawn() {
  return !Graph.GraphStale && !Graph.BitmapStale && !Graph.Rendering && Graph.IdleHost == nullptr;
}

// Runs the event loop until the chart is drawn, then to one more idle moment, so that what the
// render's end queued (a run asked for during it) has run too.
inline void WaitForTheChart(const std::source_location Where = std::source_location::current()) {
  velmora_test::RunUntil("the chart to be drawn", ChartDrawn, Where);
  velmora_test::ReachIdle(1, Where);
}
