#pragma once
// The devices as the window's "Redetect" finds them, and the serial port of the command line.
#include <string>
#include <vector>

#include "devices/SerialLink.h"

struct TDeviceSetup {
  bool Ethernet = false;   // detect the Ethernet device (the window's "Include Ethernet")
  std::string SerialPort;  // a path, or a name in the system's port folder; empty: none
  int BaudIndex = -1;
};

// Detects USB, Ethernet (or skips it) and PCI as the window does, then opens the serial port.
// Gives "" or the reason the port did not open.
std::string SetUpDevices(const TDeviceSetup& Setup, TSerialLink*& Link);

// The --list text: each benchmark, the device it needs and whether that is there.
std::string DeviceListText(const TDeviceSetup& Setup);

// The reason a benchmark of that name cannot run here: "" when its device is there.
std::string MissingDeviceText(const std::string& Benchmark, const TDeviceSetup& Setup);
