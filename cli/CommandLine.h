#pragma once
// velmora-run from its parsed options to its exit status.
#include "Options.h"

// The device libraries are bound by the caller. Gives a TExitStatus.
int RunCommandLine(const TCliOptions& Options);
