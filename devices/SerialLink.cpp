#include "SerialLink.h"

#include <cmath>
#include <utility>

#include "DeviceRun.h"
#include "Devices.h"
#include "engine/Engine.h"
#include "engine/StatusMeanings.h"
#include "platform/Counter.h"

namespace {
// The driver's queues asked for on opening (SetupComm on Windows; Linux has nothing to set them with).
constexpr uint32_t InputQueueBytes = 1026;
constexpr uint32_t OutputQueueBytes = 255;
}  // namespace

TSerialLink::TSerialLink(std::string Folder, platform::TSerialTypeQuery TypeQuery)
    : Folder_(std::move(Folder)), TypeQuery_(TypeQuery) {}

std::vector<std::string> TSerialLink::ScanPorts() {
  ClosePort();
  return platform::ScanSerialPorts(Folder_, TypeQuery_);
}

void TSerialLink::ClosePort() {
  if (SerialName_.empty()) return;
  SerialName_.clear();
  platform::CloseSerialPort(Devices.SerialPort);
  Devices.SerialPort = platform::NoSerialPort;
}

bool TSerialLink::OpenPort(const std::string& Name, int BaudIndex) {
  ClosePort();
  // Only names of the scan's form: a picked entry never reaches outside the folder.
  if (!platform::IsSerialPortName(Name)) return false;
  const platform::TSerialHandle Fd = platform::OpenSerialPort(platform::SerialPortPath(Folder_, Name));
  if (Fd == platform::NoSerialPort) return false;
  Devices.SerialPort = Fd;
  platform::SetupSerialQueues(Fd, InputQueueBytes, OutputQueueBytes);
  const uint32_t Baud = BaudIndex == 0 ? 19200 : BaudIndex == 1 ? 115200 : 0;
  platform::ApplyLineSettings(Fd, Baud);  // a port that refuses its settings stays open as it is
  SerialName_ = Name;
  return true;
}

bool TSerialLink::SerialComboChange(const std::string& Name, int BaudIndex) {
  ClosePort();
  if (Name.empty()) return true;
  return OpenPort(Name, BaudIndex);
}

void BuildSerialFrame(uint8_t (&Frame)[16], bool Binary) noexcept {
  const uint8_t Base = Binary ? 0x00 : 0x30;
  for (int I = 0; I < 16; ++I) Frame[I] = static_cast<uint8_t>(Base + I + 1);
}

uint32_t ProbeSerialWrite(int64_t& Start, int64_t& End) {
  if (Devices.SerialPort == platform::NoSerialPort) return StatusNoSerialPort;
  uint8_t Frame[16];
  BuildSerialFrame(Frame, Devices.Run != nullptr && Devices.Run->XmitBinary());

  // Busy wait on the counter; messages are pumped only while more than 1/32 s is left, so a
  // short wait pumps nothing.
  const int64_t PumpMargin = Engine.PerfFrequency / 32;
  for (;;) {
    const int64_t Now = platform::ReadCounter();
    if (Now >= Devices.SerialNextWrite) break;
    if (Devices.SerialNextWrite - Now > PumpMargin && Devices.RunObserver != nullptr)
      Devices.RunObserver->ProcessMessages();
  }

  // A handler run from the pump may have closed or changed the port: read it afresh.
  const platform::TSerialHandle Port = Devices.SerialPort;
  Start = platform::ReadCounter();
  const uint32_t Status =
      Port != platform::NoSerialPort ? platform::WriteSerial(Port, Frame, sizeof Frame) : StatusNoSerialPort;
  End = platform::ReadCounter();

  Devices.SerialNextWrite =
      Start + static_cast<int64_t>(std::nearbyint(static_cast<long double>(Engine.PerfFrequency) * 0.003L));
  return Status;
}
