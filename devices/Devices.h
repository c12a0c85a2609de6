#pragma once
// The device globals and the per-run device state shared by detection, the probes and the run.
#include <cstdint>
#include <string>

#include "platform/EchoSocket.h"
#include "platform/SerialPort.h"

struct TPingData;  // the open echo prober, see Pings.h
class TDeviceRun;
class TRunObserver;

// Which socket kinds the echo prober tries (raw first) and how it makes them. Tests replace these;
// `Devices = {};` restores the defaults. Windows has only the raw socket, so DatagramAllowed
// changes nothing there; what MakeSocket does on each system is in platform/EchoSocket.h.
struct TPingOptions {
  bool RawAllowed = true;
  bool DatagramAllowed = true;
  platform::TSocketMaker MakeSocket;  // unset: socket()
};

struct TDeviceState {
  int32_t UsbDeviceIndex = -1;                                  // -1: none
  uint32_t EthHandle = 0;                                       // 0: none
  int32_t PciCard = -1;                                         // -1: none
  platform::TSerialHandle SerialPort = platform::NoSerialPort;  // the open serial port, -1: none
  TPingData* PingData = nullptr;
  int64_t SerialNextWrite = 0;  // counter value before which no serial write starts
  bool FastScanReady = false;
  int32_t DacToggle = 1;  // 1 selects DacFrameLow for the next DACMultiDirect pass

  // The run under way, from its passes' start to its end (TDeviceRun): whether its "Serial Mode"
  // is "Binary", and whom the serial spacing's wait lets handle messages. Outside a run nothing is
  // pumped and the mode is the character form.
  const TDeviceRun* Run = nullptr;
  TRunObserver* RunObserver = nullptr;

  TPingOptions PingOptions;
};

// Process-wide; tests reset it with `Devices = {};` (after closing what they opened).
extern TDeviceState Devices;

// The device a benchmark needs, by its name: "Rel" the PCI card, "ZUK_" the Ethernet device,
// "Serial " an open serial port, "NOP" nothing, every other name the USB device.
enum class TDevice { None, Usb, Ethernet, Pci, SerialPort };
TDevice DeviceOf(const std::string& Name);
// "the USB device", "the Ethernet device", "the PCI card", "an open serial port", "nothing".
const char* DeviceText(TDevice Device);
// Whether detection found it (an open port for the serial benchmark).
bool DevicePresent(TDevice Device);
// The run's device test by name.
bool DeviceAvailable(const std::string& Name);
// The first serial write of a run never waits.
void DevicesRunStarting(int64_t RunStart);
// Ends fast-scan mode if a probe set it up and closes the echo prober if one was opened.
void DevicesRunEnded();

// The Ethernet device's address, dotted quad: a build setting (VELMORA_DEVICE_ADDRESS).
extern const char* const DefaultDeviceAddress;

// Binds the PCI library, then loads and binds the two optional device libraries, USB first, then
// Ethernet. At program start, before the window exists.
void BindDeviceLibraries();
// Releases them in reverse order, Ethernet first, the PCI library last; after the window is gone, so
// that its destruction can still disconnect the Ethernet device.
void ReleaseDeviceLibraries();
