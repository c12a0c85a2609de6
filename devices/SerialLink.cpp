#include "SerialLink.h"

#include "Devices.h"

uint32_t ProbeSerialWrite(int64_t&, int64_t&) {
  if (Devices.SerialPort < 0) return 6;
  return 6;
}
