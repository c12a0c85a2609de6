#include "Devices.h"

#include "Libraries.h"
#include "Pings.h"

#ifndef VELMORA_DEVICE_ADDRESS
#define VELMORA_DEVICE_ADDRESS "127.0.0.1"
#endif

TDeviceState Devices;
const char* const DefaultDeviceAddress = VELMORA_DEVICE_ADDRESS;

bool DeviceAvailable(const std::string& Name) {
  if (Name.rfind("Rel", 0) == 0) return Devices.PciCard >= 0;
  if (Name.rfind("ZUK_", 0) == 0) return Devices.EthHandle != 0;
  if (Name.rfind("Serial ", 0) == 0) return Devices.SerialPort != platform::NoSerialPort;
  if (Name == "NOP") return true;
  return Devices.UsbDeviceIndex != -1;
}

void DevicesRunStarting(int64_t RunStart) { Devices.SerialNextWrite = RunStart; }

void DevicesRunEnded() {
  if (Devices.FastScanReady) {
    if (Libraries.UsbLoaded && Libraries.ZarUsb.ADC_CSA_ResetFastScanV != nullptr)
      Libraries.ZarUsb.ADC_CSA_ResetFastScanV(Devices.UsbDeviceIndex);
    Devices.FastScanReady = false;
  }
  if (Devices.PingData != nullptr) {
    ClosePing(Devices.PingData);
    Devices.PingData = nullptr;
  }
}

void BindDeviceLibraries() {
  BindZarUsb();
  BindZarEth();
}

void ReleaseDeviceLibraries() {
  ReleaseZarEth();
  ReleaseZarUsb();
}
