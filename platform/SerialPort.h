#pragma once
// Serial ports through termios: exclusive open, line settings, the port scan.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <unistd.h>

namespace platform {

// The UART type behind a port (TIOCGSERIAL), or -1 when the driver does not say (ptys, USB
// adapters without the call). PORT_UNKNOWN (0) means a ttyS node with no UART behind it.
using TSerialTypeQuery = int (*)(int Fd);
int SerialPortType(int Fd);

// Ports in the folder that open, named ttyS<n>, ttyUSB<n>, ttyACM<n>: each family in ascending
// number, ttyS first. Each is opened without reading or writing and closed at once. Not listed:
// nodes that are no terminal, that another program holds exclusively, and ttyS nodes whose
// type is PORT_UNKNOWN.
std::vector<std::string> ScanSerialPorts(const std::string& Folder, TSerialTypeQuery TypeQuery = SerialPortType);

// True for the names the scan lists: a family prefix followed by decimal digits only.
bool IsSerialPortName(const std::string& Name);

// Opens the port read-write and exclusively: TIOCEXCL for other programs (root passes it) and
// an exclusive flock that every open of ours, root's included, respects. Writes block.
// Gives the descriptor, or -1 with errno set (EBUSY when held elsewhere, ENOTTY for no terminal).
int OpenSerialPort(const std::string& Path);

// Reads the line settings and writes them back with output translation off (OPOST), so that
// every byte leaves as written. Baud 19200 or 115200 also sets that speed, 8 data bits, no
// parity, one stop bit and reads that return at once (VMIN 0, VTIME 0); Baud 0 changes nothing
// else. Every other field keeps its value. Gives false when reading or writing failed.
bool ApplyLineSettings(int Fd, uint32_t Baud);

void CloseSerialPort(int Fd);

// One write of the whole buffer. Gives 0, else the write's errno; a short write, or a failure
// without an errno, gives 31 (a general failure).
inline uint32_t WriteSerial(int Fd, const void* Data, std::size_t Size) noexcept {
  errno = 0;
  const ssize_t Written = ::write(Fd, Data, Size);
  if (Written == static_cast<ssize_t>(Size)) return 0;
  const int Error = Written < 0 ? errno : 0;
  return Error != 0 ? static_cast<uint32_t>(Error) : 31;
}

}  // namespace platform
