#pragma once
// The serial link: opening the port picked in the serial list, and the "Serial Write" probe.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/SerialPort.h"

class TSerialLink {
 public:
  // Folder holds the port nodes; TypeQuery tells ttyS nodes without a UART (tests replace it).
  explicit TSerialLink(std::string Folder = platform::DefaultSerialFolder,
                       platform::TSerialTypeQuery TypeQuery = platform::SerialPortType);

  // Closes the open port, then lists the ports that open, in scan order (after a scan no port
  // is open, and a port of ours would not be listed anyway).
  std::vector<std::string> ScanPorts();
  // Closes the port this link opened, if any, and clears Devices.SerialPort.
  void ClosePort();
  // Opens Name (a scanned entry such as "ttyUSB0") exclusively, after closing the open port.
  // BaudIndex is the "Serial Baud" choice: -1 keeps the port's settings, 0 sets 19200 and
  // 1 115200 baud, both 8N1; whatever the choice, output translation is switched off. Gives false, with no port open,
  // when the port does not open.
  bool OpenPort(const std::string& Name, int BaudIndex);
  // The list's change: Name empty is "No Serial Port". Gives false when the pick did not open,
  // and the caller then clears the list's selection.
  bool SerialComboChange(const std::string& Name, int BaudIndex);

 private:
  std::string Folder_;
  platform::TSerialTypeQuery TypeQuery_;
  std::string SerialName_;  // the open port's entry, empty when none is open
};

// The 16-byte frame: bytes 0x01..0x10 in "Binary" mode, else the characters 0x31..0x40.
void BuildSerialFrame(uint8_t (&Frame)[16], bool Binary) noexcept;

// Probe of "Serial Write": waits until Devices.SerialNextWrite (pumping messages while more than
// 1/32 s is left), then times one 16-byte write. StatusNoSerialPort with no port (counters
// untouched), else 0 or the write's error (StatusWriteFailed when it gives none). The next write
// may start 3 ms after this one started, whether or not it succeeded.
uint32_t ProbeSerialWrite(int64_t& Start, int64_t& End);
