#include "SerialPort.h"

#include <windows.h>

namespace platform {

namespace {

constexpr int FirstPort = 1;
constexpr int LastPort = 255;

HANDLE HandleOf(TSerialHandle Port) { return reinterpret_cast<HANDLE>(Port); }

}  // namespace

int SerialPortType(TSerialHandle) { return -1; }

bool IsSerialPortName(const std::string& Name) {
  if (Name.size() < 4 || Name.size() > 6 || Name.compare(0, 3, "COM") != 0 || Name[3] == '0') return false;
  int Number = 0;
  for (std::size_t I = 3; I < Name.size(); ++I) {
    if (Name[I] < '0' || Name[I] > '9') return false;
    Number = Number * 10 + (Name[I] - '0');
  }
  return Number >= FirstPort && Number <= LastPort;
}

std::vector<std::string> ScanSerialPorts(const std::string& Folder, TSerialTypeQuery) {
  std::vector<std::string> Ports;
  for (int Number = FirstPort; Number <= LastPort; ++Number) {
    const std::string Name = "COM" + std::to_string(Number);
    // Neither reading nor writing: the open alone tells whether the port is there.
    const HANDLE Port = CreateFileA(SerialPortPath(Folder, Name).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (Port == INVALID_HANDLE_VALUE) continue;
    Ports.push_back(Name);
    CloseHandle(Port);
  }
  return Ports;
}

TSerialHandle OpenSerialPort(const std::string& Path) {
  const HANDLE Port = CreateFileA(Path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (Port == INVALID_HANDLE_VALUE) return NoSerialPort;
  return reinterpret_cast<TSerialHandle>(Port);
}

void SetupSerialQueues(TSerialHandle Port, uint32_t InputBytes, uint32_t OutputBytes) noexcept {
  (void)SetupComm(HandleOf(Port), InputBytes, OutputBytes);
}

bool ApplyLineSettings(TSerialHandle Port, uint32_t Baud) {
  DCB State{};
  State.DCBlength = sizeof State;
  COMMTIMEOUTS Timeouts{};
  const bool StateRead = GetCommState(HandleOf(Port), &State) != FALSE;
  const bool TimeoutsRead = GetCommTimeouts(HandleOf(Port), &Timeouts) != FALSE;
  if (Baud == 19200 || Baud == 115200) {
    State.BaudRate = Baud;
    State.ByteSize = 8;
    State.Parity = NOPARITY;
    State.StopBits = ONESTOPBIT;
    // A three-wire line: no handshake on either side, the control lines held on.
    State.fOutxCtsFlow = FALSE;
    State.fOutxDsrFlow = FALSE;
    State.fDsrSensitivity = FALSE;
    State.fDtrControl = DTR_CONTROL_ENABLE;
    State.fRtsControl = RTS_CONTROL_ENABLE;
    State.fOutX = FALSE;
    State.fInX = FALSE;
    // Reads return at once with what is buffered.
    Timeouts.ReadIntervalTimeout = MAXDWORD;
    Timeouts.ReadTotalTimeoutMultiplier = 0;
    Timeouts.ReadTotalTimeoutConstant = 0;
  }
  // Whatever the choice, a write that the port does not take (flow control left on) ends.
  Timeouts.WriteTotalTimeoutMultiplier = 0;
  Timeouts.WriteTotalTimeoutConstant = SerialWriteTimeoutMs;
  // Written back, the line settings first; but only what could be read: a zeroed structure
  // written over a port's settings would leave it at 0 baud.
  const bool StateWritten = StateRead && SetCommState(HandleOf(Port), &State) != FALSE;
  const bool TimeoutsWritten = TimeoutsRead && SetCommTimeouts(HandleOf(Port), &Timeouts) != FALSE;
  return StateWritten && TimeoutsWritten;
}

void CloseSerialPort(TSerialHandle Port) {
  if (Port != NoSerialPort) CloseHandle(HandleOf(Port));
}

uint32_t WriteSerial(TSerialHandle Port, const void* Data, std::size_t Size) noexcept {
  DWORD Written = 0;
  const BOOL Ok = WriteFile(HandleOf(Port), Data, static_cast<DWORD>(Size), &Written, nullptr);
  const DWORD Error = GetLastError();  // fetched whatever the result, inside the timed interval
  if (Ok && Written == Size) return 0;
  if (Ok) return SerialWriteTimedOut;  // a synchronous write returns short only when its time ran out
  return Error != 0 ? static_cast<uint32_t>(Error) : 31;
}

}  // namespace platform
