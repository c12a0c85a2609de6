#pragma once
// velmora-run --duration: a long run of one benchmark, back to back or paced, its interval log
// written as it goes and its files (JSON, CSV of intervals, Markdown) when it ends, by its
// duration or by Ctrl-C.
#include <optional>
#include <vector>

#include "DeviceSetup.h"
#include "Gate.h"
#include "Options.h"
#include "OutputCheck.h"

// Index: the benchmark's in the catalogue. Outputs: the files the options name, tried before the
// first pass with the interval log. With --baseline, the run is compared with an earlier long run's
// JSON and Gate judged. Gives a TExitStatus: 130 after an interrupt, with the files written.
int RunLongCommand(const TCliOptions& Options, int Index, const TDeviceSetup& Setup, std::vector<TOutputFile> Outputs,
                   const std::optional<TGate>& Gate);
