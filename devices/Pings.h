#pragma once
// The ICMP echo prober. (Placeholder until the prober lands: it never opens.)
#include <cstdint>
#include <string>

struct TPingData;

TPingData* OpenPing(const std::string& Host);
int ClosePing(TPingData* Data);
uint32_t ProbeEthPing(int64_t& Start, int64_t& End);
