#pragma once
// The probes that the benchmarks time, and the table that registers the seventeen benchmarks.
// Each probe prepares everything first, reads the counter, makes its one device call, reads the
// counter again, and only then releases what it prepared.
#include <array>
#include <cstdint>

#include "ZarApi.h"
#include "engine/Bench.h"
#include "engine/StatusMeanings.h"

// A probe whose library lacks the entry point it calls (or is not loaded at all) returns
// StatusProcNotFound without reading the counter.

// The two frames that DACMultiDirect alternates between: channel k with value k, and channel k
// with value 0xFFFF.
extern const std::array<TDacEntry, 16> DacFrameLow;
extern const std::array<TDacEntry, 16> DacFrameFull;

uint32_t ProbeDioWriteAll(int64_t& Start, int64_t& End);
uint32_t ProbeDioReadAll(int64_t& Start, int64_t& End);
uint32_t ProbeDacDioWriteAll(int64_t& Start, int64_t& End);
uint32_t ProbeDacMultiDirect(int64_t& Start, int64_t& End);
uint32_t ProbeDacDirect(int64_t& Start, int64_t& End);
uint32_t ProbeAdcGetScan(int64_t& Start, int64_t& End);
uint32_t ProbeAdcGetScanV(int64_t& Start, int64_t& End);
// Sets fast-scan mode up on the first pass of a run (FastScanReady); a failed set-up returns its
// status without reading the counter, and the next pass tries again.
uint32_t ProbeAdcFastScanV(int64_t& Start, int64_t& End);
uint32_t ProbeAdcSetCalAuto(int64_t& Start, int64_t& End);
uint32_t ProbeCtrOutputFreq(int64_t& Start, int64_t& End);
uint32_t ProbeEthDioWriteAll(int64_t& Start, int64_t& End);
uint32_t ProbeEthDioReadAll(int64_t& Start, int64_t& End);
// The port-I/O probes return the low 16 bits of the library's result.
uint32_t ProbeRelInPortB(int64_t& Start, int64_t& End);
uint32_t ProbeRelOutPortB(int64_t& Start, int64_t& End);
// Two counter reads and nothing between them: the floor under every other benchmark.
uint32_t ProbeNop(int64_t& Start, int64_t& End);

struct TRegistration {
  const char* Name;
  TProbeProc Probe;
  TStatusKind Kind;  // where its statuses come from
};

// The seventeen benchmarks in registration order; the index is the benchmark's index everywhere.
extern const std::array<TRegistration, 17> Registrations;
