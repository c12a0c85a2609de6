#pragma once
// The runs of --versus and --versus-library: the named benchmark (side A) and the other side (side
// B, the baseline) in alternating blocks, each side's blocks kept as its runs and pooled, with the
// progress bar saying which block runs.
#include <cstdint>
#include <string>

#include "TerminalHost.h"
#include "devices/VersusLibrary.h"
#include "engine/RunRequest.h"
#include "engine/stats/InterleavedResults.h"

using TVersusMeasurement = TInterleavedResults;

// Library null: side B is the benchmark at IndexB; else the benchmark at IndexA bound to Library.
// Passes passes a side in blocks of BlockPasses, each block as Base asks. An error or an interrupt
// leaves as EVelmoraError.
TVersusMeasurement MeasureVersus(TTerminalHost& Host, const TRunRequest& Base, int IndexA, int IndexB,
                                 TVersusLibrary* Library, int32_t Passes, int32_t BlockPasses);
