/*
 * Publishes the run and its observer in the Devices globals while it lasts, clearing both at its
 * end.
 */
#include "DeviceRun.h"

#include "Devices.h"

void TDeviceRun::RunStarting(int64_t RunStart, TRunObserver& Observer) {
  Devices.Run = this;
  Devices.RunObserver = &Observer;
  DevicesRunStarting(RunStart);
}

void TDeviceRun::RunEnded() noexcept {
  DevicesRunEnded();
  Devices.Run = nullptr;
  Devices.RunObserver = nullptr;
}
