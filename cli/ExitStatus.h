#pragma once
// What velmora-run's exit status says.
enum TExitStatus : int {
  ExitMeasured = 0,
  ExitBadUsage = 1,
  ExitCouldNotRun = 2,   // a device missing, a bad pass count, no memory, a file that cannot be written or read
  ExitSlower = 3,        // the regression gate tripped
  ExitDriverFailed = 4,  // under --isolate a call crashed or did not return in time: the run ended early there
  ExitNotStored = 5,     // the run measured and wrote its files, but the results store could not take it
  ExitInterrupted = 130,
};
