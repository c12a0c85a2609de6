#pragma once
// Serial ports: exclusive open, line settings, the port scan. POSIX systems: termios on the
// ttyS, ttyUSB and ttyACM nodes of a folder. Windows: the file and comm API on \\.\COM1 to
// \\.\COM255.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <unistd.h>
#endif

namespace platform {

// An open port: a file descriptor, or on Windows a HANDLE held as an integer. -1 is none (on
// Windows that is INVALID_HANDLE_VALUE).
#if defined(_WIN32)
using TSerialHandle = intptr_t;
#else
using TSerialHandle = int;
#endif
inline constexpr TSerialHandle NoSerialPort = -1;

// Where the scan looks and the picked port is opened: "/dev", or the device namespace "\\.\".
#if defined(_WIN32)
inline constexpr const char* DefaultSerialFolder = "\\\\.\\";
#else
inline constexpr const char* DefaultSerialFolder = "/dev";
#endif
// The path of a port of the scan's list in Folder.
inline std::string SerialPortPath(const std::string& Folder, const std::string& Name) {
#if defined(_WIN32)
  return Folder + Name;
#else
  return Folder + "/" + Name;
#endif
}

// A port given as a path ("/dev/ttyUSB0", "\\.\COM7") or a bare name ("ttyUSB0", "COM7") as the
// folder that SerialPortPath takes and the name: the inverse of SerialPortPath.
struct TSerialFolderAndName {
  std::string Folder;
  std::string Name;
};
inline TSerialFolderAndName SplitSerialPath(const std::string& Path) {
#if defined(_WIN32)
  const std::size_t Cut = Path.find_last_of("/\\");
  if (Cut == std::string::npos) return {DefaultSerialFolder, Path};
  return {Path.substr(0, Cut + 1), Path.substr(Cut + 1)};
#else
  const std::size_t Cut = Path.find_last_of('/');
  if (Cut == std::string::npos) return {DefaultSerialFolder, Path};
  return {Path.substr(0, Cut == 0 ? 1 : Cut), Path.substr(Cut + 1)};
#endif
}

// The UART type behind a port (TIOCGSERIAL), or -1 when the driver does not say (ptys, USB
// adapters without the call, and every Windows port). PORT_UNKNOWN (0) means a ttyS node with
// no UART behind it.
using TSerialTypeQuery = int (*)(TSerialHandle Fd);
int SerialPortType(TSerialHandle Fd);

// POSIX: ports in the folder that open, named ttyS<n>, ttyUSB<n>, ttyACM<n>: each family in
// ascending number, ttyS first. Each is opened without reading or writing and closed at once.
// Not listed: nodes that are no terminal, that another program holds exclusively, and ttyS nodes
// whose type is PORT_UNKNOWN.
// Windows: COM1 to COM255 in ascending order, each opened with access 0 and read and write
// sharing and closed at once; the ports that open are listed ("COM7"). TypeQuery is not used.
std::vector<std::string> ScanSerialPorts(const std::string& Folder, TSerialTypeQuery TypeQuery = SerialPortType);

// True for the names the scan lists: a family prefix followed by decimal digits only; on Windows
// "COM" followed by 1 to 255 without leading zeros.
bool IsSerialPortName(const std::string& Name);

// How long one write may wait for the port to take its bytes: a port held by flow control (or one
// that nobody drains) fails the write with SerialWriteTimedOut instead of blocking it for ever. A
// frame of 16 bytes takes 8.3 ms on the line at 19,200 baud; a write waits only for room in the
// driver's queue.
inline constexpr int SerialWriteTimeoutMs = 500;
#if defined(_WIN32)
inline constexpr uint32_t SerialWriteTimedOut = 1460;  // ERROR_TIMEOUT
#else
inline constexpr uint32_t SerialWriteTimedOut = ETIMEDOUT;
#endif

// POSIX: opens the port read-write and exclusively: TIOCEXCL for other programs (root passes it)
// and an exclusive flock that every open of ours, root's included, respects. The descriptor stays
// non-blocking: WriteSerial waits for room itself, up to SerialWriteTimeoutMs.
// Gives the descriptor, or -1 with errno set (EBUSY when held elsewhere, ENOTTY for no terminal).
// Windows: CreateFileA for reading and writing, share mode 0 (exclusive), OPEN_EXISTING,
// FILE_ATTRIBUTE_NORMAL; gives the handle, or -1 with the thread's last error set.
TSerialHandle OpenSerialPort(const std::string& Path);

// The driver's queue sizes: SetupComm on Windows; Linux has nothing to set them with.
#if defined(_WIN32)
void SetupSerialQueues(TSerialHandle Port, uint32_t InputBytes, uint32_t OutputBytes) noexcept;
#else
inline void SetupSerialQueues(TSerialHandle, uint32_t, uint32_t) noexcept {}
#endif

// Reads the line settings and writes them back. Baud 19200 or 115200 sets that speed, 8 data
// bits, no parity, one stop bit, and the flow control such a three-wire line has: none (no
// RTS/CTS or DSR/DTR handshake, no XON/XOFF, modem lines ignored); every other field keeps its
// value.
// POSIX: output translation goes off (OPOST) whatever the choice, so that every byte leaves as
// written; a chosen baud also sets reads that return at once (VMIN 0, VTIME 0); Baud 0 changes
// nothing else.
// Windows: GetCommState and GetCommTimeouts, then SetCommState and SetCommTimeouts; the write
// time-out becomes SerialWriteTimeoutMs whatever the choice; a chosen baud also sets reads that
// return at once (read interval MAXDWORD, the rest 0).
// Gives false when reading or writing failed.
bool ApplyLineSettings(TSerialHandle Fd, uint32_t Baud);

void CloseSerialPort(TSerialHandle Fd);

// One write of the whole buffer. Gives 0, else the write's error code; SerialWriteTimedOut when
// the port did not take every byte within SerialWriteTimeoutMs; a failure without a code gives 31
// (a general failure). On Windows one synchronous WriteFile under the port's write time-out, and
// the thread's last error is fetched whatever its result; a write that returns with fewer bytes
// written ran out of time. POSIX: one write, and only when the queue is full a wait for room
// (FinishSerialWrite); an interrupt ends the wait with EINTR.
#if defined(_WIN32)
uint32_t WriteSerial(TSerialHandle Port, const void* Data, std::size_t Size) noexcept;
#else
uint32_t FinishSerialWrite(int Fd, const void* Data, std::size_t Size, ssize_t Written) noexcept;
inline uint32_t WriteSerial(int Fd, const void* Data, std::size_t Size) noexcept {
  errno = 0;
  const ssize_t Written = ::write(Fd, Data, Size);
  if (Written == static_cast<ssize_t>(Size)) return 0;
  return FinishSerialWrite(Fd, Data, Size, Written);
}
#endif

}  // namespace platform
