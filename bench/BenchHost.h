#pragma once
// velmora-run's headless host as the benches run it: the NOP benchmark, 1,000 passes, and the
// window's strip width, so that the loop reports its progress as often as in the window. Benches
// override what they watch.
#include "cli/HeadlessHost.h"

class TBenchHost : public THeadlessHost {
 public:
  TBenchHost() {
    PassCount = "1000";
    ListIndex = 16;  // "NOP"
  }
  int ProgressWidth() const override { return 976; }
};
