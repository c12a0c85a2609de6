/*
 * Holds the process-wide device state and maps a benchmark name to the device it needs, so a run
 * can test availability before it starts. Detection fills the state. The run-start hook resets the
 * serial spacing, and the run-end hook tears down fast-scan mode and the echo prober. The
 * libraries are bound and released in opposite orders.
 */
#include "Devices.h"

#include "Libraries.h"
#include "Pings.h"

#ifndef VELMORA_DEVICE_ADDRESS
#define VELMORA_DEVICE_ADDRESS "127.0.0.1"
#endif

TDeviceState Devices;
const char* const DefaultDeviceAddress = VELMORA_DEVICE_ADDRESS;

TDevice DeviceOf(const std::string& Name) {
  // rfind at position 0 matches only at the start of the name; a name that matches no prefix, the
  // empty one included, falls to the USB device.
  if (Name.rfind("Rel", 0) == 0) return TDevice::Pci;
  if (Name.rfind("ZUK_", 0) == 0) return TDevice::Ethernet;
  if (Name.rfind("Serial ", 0) == 0) return TDevice::SerialPort;
  if (Name == "NOP") return TDevice::None;
  return TDevice::Usb;
}

const char* DeviceText(TDevice Device) {
  switch (Device) {
    case TDevice::Usb:
      return "the USB device";
    case TDevice::Ethernet:
      return "the Ethernet device";
    case TDevice::Pci:
      return "the PCI card";
    case TDevice::SerialPort:
      return "an open serial port";
    case TDevice::None:
      break;
  }
  return "nothing";
}

bool DevicePresent(TDevice Device) {
  switch (Device) {
    case TDevice::Usb:
      return Devices.UsbDeviceIndex != -1;
    case TDevice::Ethernet:
      return Devices.EthHandle != 0;
    case TDevice::Pci:
      return Devices.PciCard >= 0;
    case TDevice::SerialPort:
      return Devices.SerialPort != platform::NoSerialPort;
    case TDevice::None:
      break;
  }
  // A benchmark that needs no device counts as always present.
  return true;
}

bool DeviceAvailable(const std::string& Name) { return DevicePresent(DeviceOf(Name)); }

void DevicesRunStarting(int64_t RunStart) { Devices.SerialNextWrite = RunStart; }

void DevicesRunEnded() {
  // The device is reset only when a probe enabled fast scan; the flag is cleared even when the
  // library lacks the reset entry.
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
  BindZarWdm();
  BindZarUsb();
  BindZarEth();
}

void ReleaseDeviceLibraries() {
  ReleaseZarEth();
  ReleaseZarUsb();
  ReleaseZarWdm();
}
