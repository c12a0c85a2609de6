#include "Pings.h"

#include "Devices.h"

struct TPingData {};

TPingData* OpenPing(const std::string&) { return nullptr; }

int ClosePing(TPingData* Data) {
  delete Data;
  return 0;
}

uint32_t ProbeEthPing(int64_t&, int64_t&) {
  if (Devices.PingData == nullptr) Devices.PingData = OpenPing(DefaultDeviceAddress);
  if (Devices.PingData == nullptr) return 1203;
  return 1203;
}
