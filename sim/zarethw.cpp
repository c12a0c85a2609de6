// Substitute for the Ethernet device library.
//
// ZUK_Connect opens a UDP socket and connects it to the address (port 9), which sends nothing:
// only an address the machine has a route to connects. Handles are small numbers, 1 upwards.
// Busy times (spin on the tool's counter clock), near a LAN round trip to a small embedded device:
//   ZUK_DIO_WriteAll, ZUK_DIO_ReadAll   120 us
//   ZUK_Disconnect, unused entries       20 us
//   ZUK_Connect                          none beyond the socket calls
#if defined(_WIN32)
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <cstring>

#include "SimCommon.h"

namespace {

#if defined(_WIN32)
using TSocket = SOCKET;
// NoSocket marks both a free slot in TEthState::Sockets and a failed OpenUdpSocket, so a single
// comparison covers both cases.
constexpr TSocket NoSocket = INVALID_SOCKET;
void CloseSocket(TSocket Socket) { closesocket(Socket); }
// Windows Sockets, started once for the library's lifetime; without it no socket opens.
TSocket OpenUdpSocket() {
  // The static local runs WSAStartup once, on the first connect that gets this far, and keeps the
  // result: if the start fails, every later ZUK_Connect returns 0 with no second attempt.
  static const bool Started = [] {
    WSADATA Data;
    return WSAStartup(MAKEWORD(2, 2), &Data) == 0;
  }();
  return Started ? socket(AF_INET, SOCK_DGRAM, 0) : INVALID_SOCKET;
}
#else
using TSocket = int;
constexpr TSocket NoSocket = -1;
void CloseSocket(TSocket Socket) { close(Socket); }
// SOCK_CLOEXEC keeps the socket out of any program the process starts with exec.
TSocket OpenUdpSocket() { return socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0); }
#endif

// Only entries the list passes to its first macro get an E_ value; those passed to the second
// expand to nothing here and are defined further down by SIM_GENERIC.
#define SIM_ENUM_CALLED(Name, Type) E_##Name,
#define SIM_ENUM_GENERIC(Name)
enum TEthEntry { ZARETHW_ENTRY_POINTS(SIM_ENUM_CALLED, SIM_ENUM_GENERIC) EthEntryCount };

#define SIM_NAME_CALLED(Name, Type) #Name,
// The names follow TEthEntry's order, so SimEth_SetStatus turns a name into a Status index by its
// position.
const char* const EthEntryNames[EthEntryCount] = {ZARETHW_ENTRY_POINTS(SIM_NAME_CALLED, SIM_ENUM_GENERIC)};

constexpr uint32_t ErrorInvalidHandle = 6;
constexpr int64_t Us = 1000;
constexpr int32_t MaxConnections = 16;
// Every DIO call logs this many bytes of its buffer, and a successful ZUK_DIO_ReadAll fills the
// same count.
constexpr std::size_t DioBytes = 6;

struct TEthState {
  TSocket Sockets[MaxConnections];
  uint32_t Status[EthEntryCount] = {};
  int64_t DioBusyNs = 120 * Us;
  int64_t OtherBusyNs = 20 * Us;
  bool ConnectFails = false;
  int64_t CountWriteBack = -1;

  TEthState() {
    for (TSocket& Socket : Sockets) Socket = NoSocket;
  }
};

// Shared by every entry point in this library; SimEth_Reset replaces it whole.
TEthState State;

TSocket SocketOf(uint32_t Handle) {
  // Handles are slot plus one, so 0 and anything above 16 have no slot. For example, handle 3
  // reads Sockets[2].
  if (Handle == 0 || Handle > static_cast<uint32_t>(MaxConnections)) return NoSocket;
  return State.Sockets[Handle - 1];
}

void CloseAll() {
  for (TSocket& Socket : State.Sockets) {
    // This must run before State is replaced, because the new state only forgets the descriptors
    // and would otherwise leave them open.
    if (Socket != NoSocket) CloseSocket(Socket);
    Socket = NoSocket;
  }
}

uint32_t DioCall(TEthEntry Entry, const char* Name, uint32_t Handle, uint32_t* ByteCount, uint8_t* Bytes, bool Fill) {
  // The call is logged before any check, so calls with a bad handle still appear. A null ByteCount
  // is logged as -1 in the third argument.
  LogCall(Name, {Handle, Flag(ByteCount), ByteCount != nullptr ? static_cast<int64_t>(*ByteCount) : -1, Flag(Bytes)},
          {{Bytes, DioBytes}});
  Busy(State.DioBusyNs);
  // The handle is checked after the busy time, so a bad handle costs as long as a good one, and
  // ErrorInvalidHandle wins over any status a test has set.
  if (SocketOf(Handle) == NoSocket) return ErrorInvalidHandle;
  const uint32_t Status = State.Status[Entry];
  if (Status == 0 && Fill && Bytes != nullptr) std::memset(Bytes, 0x5A, DioBytes);
  // The write-back happens whatever Status is, including a nonzero status set by a test.
  if (ByteCount != nullptr && State.CountWriteBack >= 0) *ByteCount = static_cast<uint32_t>(State.CountWriteBack);
  return Status;
}

}  // namespace

SIM_EXPORT uint32_t ZAR_CALL ZUK_Connect(const char* Address, uint32_t Flags) {
  const std::size_t Size = Address != nullptr ? std::strlen(Address) + 1 : 0;
  // The text is logged with its terminator. LogCall copies at most the 64 bytes that Data holds.
  LogCall("ZUK_Connect", {Flag(Address), Flags}, {{Address, Size}});
  // A status set for ZUK_Connect is not returned; it makes the connect fail with handle 0.
  if (State.ConnectFails || Address == nullptr || State.Status[E_ZUK_Connect] != 0) return 0;
  sockaddr_in Peer{};
  Peer.sin_family = AF_INET;
  Peer.sin_port = htons(9);
  // Only dotted IPv4 text parses; a host name returns 0.
  if (inet_pton(AF_INET, Address, &Peer.sin_addr) != 1) return 0;
  int Slot = 0;
  while (Slot < MaxConnections && State.Sockets[Slot] != NoSocket) ++Slot;
  // With all 16 slots open, the 17th connect returns 0 without opening a socket.
  if (Slot == MaxConnections) return 0;
  const TSocket Socket = OpenUdpSocket();
  if (Socket == NoSocket) return 0;
  if (connect(Socket, reinterpret_cast<const sockaddr*>(&Peer), sizeof(Peer)) != 0) {
    // The socket is closed here so that a failed connect leaves no descriptor and no slot in use.
    CloseSocket(Socket);
    return 0;
  }
  State.Sockets[Slot] = Socket;
  return static_cast<uint32_t>(Slot + 1);
}

SIM_EXPORT uint32_t ZAR_CALL ZUK_Disconnect(uint32_t Handle) {
  LogCall("ZUK_Disconnect", {Handle});
  Busy(State.OtherBusyNs);
  const TSocket Socket = SocketOf(Handle);
  if (Socket == NoSocket) return ErrorInvalidHandle;
  CloseSocket(Socket);
  // Handle - 1 is in range because SocketOf accepted the handle.
  State.Sockets[Handle - 1] = NoSocket;
  // A status set by a test is returned only after the close, so a failing disconnect still frees
  // the handle.
  return State.Status[E_ZUK_Disconnect];
}

SIM_EXPORT uint32_t ZAR_CALL ZUK_DIO_WriteAll(uint32_t Handle, uint32_t* ByteCount, uint8_t* Bytes) {
  return DioCall(E_ZUK_DIO_WriteAll, "ZUK_DIO_WriteAll", Handle, ByteCount, Bytes, false);
}

SIM_EXPORT uint32_t ZAR_CALL ZUK_DIO_ReadAll(uint32_t Handle, uint32_t* ByteCount, uint8_t* Bytes) {
  return DioCall(E_ZUK_DIO_ReadAll, "ZUK_DIO_ReadAll", Handle, ByteCount, Bytes, true);
}

// Each entry the list passes to its second macro becomes a no-argument export that logs, spins
// OtherBusyNs and returns 0; SimEth_SetStatus cannot reach these.
#define SIM_GENERIC(Name)                   \
  SIM_EXPORT uint32_t ZAR_CALL Name(void) { \
    LogCall(#Name, {});                     \
    Busy(State.OtherBusyNs);                \
    return 0;                               \
  }
#define SIM_SKIP_CALLED(Name, Type)
ZARETHW_ENTRY_POINTS(SIM_SKIP_CALLED, SIM_GENERIC)

SIM_EXPORT void SimEth_Reset(void) {
  CloseAll();
  State = TEthState{};
  // The log is reset along with the state, so call indices start from 0 again.
  LogCount = 0;
}

SIM_EXPORT void SimEth_SetConnectFails(int32_t Fails) { State.ConnectFails = Fails != 0; }

SIM_EXPORT int32_t SimEth_OpenCount(void) {
  int32_t Count = 0;
  for (TSocket Socket : State.Sockets) Count += Socket != NoSocket ? 1 : 0;
  return Count;
}

SIM_EXPORT int32_t SimEth_SetStatus(const char* Entry, uint32_t Status) {
  if (Entry == nullptr) return 0;
  // The lookup is a linear strcmp over the named entries; a generic entry or an unknown name
  // returns 0 and changes nothing.
  for (int E = 0; E < EthEntryCount; ++E) {
    if (std::strcmp(Entry, EthEntryNames[E]) == 0) {
      State.Status[E] = Status;
      return 1;
    }
  }
  return 0;
}

// A value >= 0 is written back into the byte count of every DIO call; -1 leaves it alone.
SIM_EXPORT void SimEth_SetCountWriteBack(int64_t Value) { State.CountWriteBack = Value; }

SIM_EXPORT void SimEth_SetBusyNs(int64_t Ns) {
  // One value sets both busy times. A negative value restores 120 us for DIO calls and 20 us for
  // the rest.
  State.DioBusyNs = Ns < 0 ? 120 * Us : Ns;
  State.OtherBusyNs = Ns < 0 ? 20 * Us : Ns;
}

SIM_EXPORT int32_t SimEth_CallCount(void) { return LogCount; }
SIM_EXPORT int32_t SimEth_GetCall(int32_t Index, TSimCall* Out) { return GetLoggedCall(Index, Out); }
// Only the count is reset; old entries stay in LogEntries until later calls overwrite them.
SIM_EXPORT void SimEth_ClearLog(void) { LogCount = 0; }
