#include "Pings.h"

#include <cstring>

#include "Devices.h"
#include "engine/Engine.h"
#include "engine/StatusMeanings.h"
#include "platform/Counter.h"

namespace {

constexpr uint8_t EchoReplyType = 0;
constexpr uint8_t EchoRequestType = 8;

bool IsEchoReply(const TPingData& Data, const uint8_t* Message) noexcept {
  return Message[0] == EchoReplyType && Message[1] == 0 && Message[6] == Data.Request[6] &&
         Message[7] == Data.Request[7] &&
         (Data.Datagram || (Message[4] == Data.Request[4] && Message[5] == Data.Request[5]));
}

// The answer to our request and nothing else: an echo reply from the destination carrying our
// identifier (the datagram socket's system already matched the identifier) and no data. A raw
// socket's datagram is the IPv4 header, then the message; a datagram longer than the buffer is
// never the answer.
bool IsOurReply(const TPingData& Data, int32_t Length, uint32_t From) noexcept {
  if (From != Data.Destination.sin_addr.s_addr) return false;
  if (Data.Datagram) return Length == 8 && IsEchoReply(Data, Data.Reply);
  if (Length < 28 || Length > static_cast<int32_t>(sizeof Data.Reply) || (Data.Reply[0] >> 4) != 4) return false;
  const int32_t HeaderLength = (Data.Reply[0] & 0x0F) * 4;
  return HeaderLength >= 20 && Length == HeaderLength + 8 && IsEchoReply(Data, Data.Reply + HeaderLength);
}

}  // namespace

uint16_t IcmpChecksum(const uint8_t* Buffer, std::size_t Length) noexcept {
  uint32_t Sum = 0;
  std::size_t I = 0;
  for (; I + 1 < Length; I += 2) Sum += static_cast<uint32_t>(Buffer[I]) | static_cast<uint32_t>(Buffer[I + 1]) << 8;
  if (I < Length) Sum += Buffer[I];
  Sum = (Sum >> 16) + (Sum & 0xFFFF);
  Sum += Sum >> 16;
  return static_cast<uint16_t>(~Sum & 0xFFFF);
}

void BuildEchoRequest(uint8_t (&Request)[8], uint16_t Identifier) noexcept {
  std::memset(Request, 0, sizeof Request);
  Request[0] = EchoRequestType;
  Request[4] = static_cast<uint8_t>(Identifier & 0xFF);
  Request[5] = static_cast<uint8_t>(Identifier >> 8);
  const uint16_t Checksum = IcmpChecksum(Request, sizeof Request);
  Request[2] = static_cast<uint8_t>(Checksum & 0xFF);
  Request[3] = static_cast<uint8_t>(Checksum >> 8);
}

uint32_t ResolveAddress(const std::string& Host) { return platform::ResolveIPv4(Host.c_str()); }

TPingData* OpenPing(const std::string& Host) {
  const TPingOptions& Options = Devices.PingOptions;
  bool Datagram = false;
  platform::TEchoSocket Socket =
      Options.RawAllowed ? platform::OpenRawIcmpSocket(PingTimeoutMs, Options.MakeSocket) : platform::NoEchoSocket;
  if (Socket == platform::NoEchoSocket && Options.DatagramAllowed) {
    Socket = platform::OpenDatagramIcmpSocket(Options.MakeSocket);
    Datagram = Socket != platform::NoEchoSocket;
  }
  if (Socket == platform::NoEchoSocket) return nullptr;

  auto* Data = new TPingData;
  Data->Socket = Socket;
  Data->Datagram = Datagram;
  Data->Identifier = static_cast<uint16_t>(RandomInt(65536));
  // The request holds what goes on the wire: the datagram socket's system puts its own there.
  if (Datagram) Data->Identifier = platform::BindEchoIdentifier(Socket, Data->Identifier);
  BuildEchoRequest(Data->Request, Data->Identifier);
  Data->Destination.sin_family = 2;  // AF_INET
  Data->Destination.sin_addr.s_addr = ResolveAddress(Host);
  return Data;
}

int ClosePing(TPingData* Data) {
  if (Data == nullptr) return 0;
  platform::CloseEchoSocket(Data->Socket);
  delete Data;
  return 0;
}

uint32_t PingOnce(TPingData& Data) {
  const uint32_t SendError =
      platform::SendDatagram(Data.Socket, Data.Request, sizeof Data.Request, Data.Destination.sin_addr.s_addr);
  if (SendError != 0) return SendError;
  // Every wait runs against one deadline, so that a lost answer costs the limit and no more; our
  // own request looped back, and every other datagram, is skipped within it.
  const int64_t Deadline = platform::ReadCounter() + platform::CounterFrequency * PingTimeoutMs / 1000;
  for (;;) {
    const int64_t Left = Deadline - platform::ReadCounter();
    // Rounded up: a wait a fraction of a microsecond short would end the pass before the limit.
    const int64_t WaitMicroseconds =
        Left > 0 ? (Left * 1'000'000 + platform::CounterFrequency - 1) / platform::CounterFrequency : 0;
    uint32_t From = 0;
    uint32_t Error = 0;
    const int32_t Length =
        platform::ReceiveDatagram(Data.Socket, Data.Reply, sizeof Data.Reply, WaitMicroseconds, From, Error);
    if (Length < 0) return Error;
    if (IsOurReply(Data, Length, From)) return 0;
  }
}

uint32_t ProbeEthPing(int64_t& Start, int64_t& End) {
  if (Devices.PingData == nullptr) Devices.PingData = OpenPing(DefaultDeviceAddress);
  if (Devices.PingData == nullptr) return StatusNoEchoSocket;
  Start = platform::ReadCounter();
  const uint32_t Status = PingOnce(*Devices.PingData);
  End = platform::ReadCounter();
  return Status;
}
