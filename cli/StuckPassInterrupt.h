#pragma once
// Ctrl-C while a pass does not return. The first interrupt asks the run to stop, which a run only
// sees once its pass returns: when it has not within half a second, velmora-run says which pass
// waits and for how long. The next interrupt then ends velmora-run at once with exit status 130,
// its isolated child (if any) with it; the system takes back the priority and conditions.
void WatchStuckPasses();
