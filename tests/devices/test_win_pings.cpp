// The echo prober on Windows: the raw ICMP socket of Windows Sockets, its receive time-out and
// its error codes; the echo goes to 127.0.0.1 only.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devices/Devices.h"
#include "devices/Pings.h"
#include "engine/Engine.h"
#include "platform/Counter.h"
#include "platform/EchoSocket.h"

// After the prober's header: its address field is named as in sockaddr_in, without the macro
// that <winsock2.h> puts behind that name.
#include <winsock2.h>
#include <ws2tcpip.h>
#undef s_addr

namespace {

class WinEchoProber : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine = {};
    Devices = {};
    Devices.PingOptions = {};
    CalibrateCounter();
  }
  void TearDown() override {
    DevicesRunEnded();
    Devices = {};
    Devices.PingOptions = {};
  }
};

TEST_F(WinEchoProber, TheRequestIsTheDesignsEightBytes) {
  struct TCase {
    uint16_t Identifier;
    std::vector<uint8_t> Bytes;
  } Cases[] = {{0x0000, {0x08, 0x00, 0xF7, 0xFF, 0x00, 0x00, 0x00, 0x00}},
               {0x1234, {0x08, 0x00, 0xC3, 0xED, 0x34, 0x12, 0x00, 0x00}}};
  for (const TCase& Case : Cases) {
    uint8_t Request[8];
    BuildEchoRequest(Request, Case.Identifier);
    EXPECT_EQ(std::vector<uint8_t>(Request, Request + 8), Case.Bytes) << Case.Identifier;
  }
  static_assert(sizeof(TIPv4SocketAddress) == sizeof(sockaddr_in));
}

TEST_F(WinEchoProber, AddressesResolveThroughTheSocketsLibrary) {
  EXPECT_EQ(ResolveAddress("127.0.0.1"), htonl(INADDR_LOOPBACK));
  EXPECT_EQ(ResolveAddress("10.1.2.3"), inet_addr("10.1.2.3"));
  EXPECT_EQ(ResolveAddress("255.255.255.255"), INADDR_NONE);
  EXPECT_EQ(ResolveAddress("localhost"), htonl(INADDR_LOOPBACK));
}

TEST_F(WinEchoProber, ARefusedSocketGives1203AndTouchesNothing) {
  int Tries = 0;
  Devices.PingOptions.MakeSocket = [&](int Domain, int Type, int Protocol) {
    EXPECT_EQ(Domain, AF_INET);
    EXPECT_EQ(Type, SOCK_RAW);
    EXPECT_EQ(Protocol, IPPROTO_ICMP);
    ++Tries;
    return -1;
  };
  Engine.RandomState = 77;
  for (int Pass = 0; Pass < 3; ++Pass) {
    int64_t Start = 0;
    int64_t End = 0;
    EXPECT_EQ(ProbeEthPing(Start, End), 1203u);
    EXPECT_EQ(Start, 0);
    EXPECT_EQ(End, 0);
    EXPECT_EQ(Devices.PingData, nullptr);
  }
  EXPECT_EQ(Tries, 3);  // every pass tries again
  EXPECT_EQ(Engine.RandomState, 77u);
}

// Raw sockets need an administrator on Windows and root under wine: elsewhere only the refusal
// can be checked.
TPingData* OpenOrSkip(const std::string& Host) {
  TPingData* Data = OpenPing(Host);
  if (Data == nullptr) {
    int64_t Start = 0;
    int64_t End = 0;
    EXPECT_EQ(ProbeEthPing(Start, End), 1203u);
    EXPECT_EQ(Start, 0);
  }
  return Data;
}

TEST_F(WinEchoProber, TheLoopbackAnswersEveryPassThroughOneRawSocket) {
  if (std::string(DefaultDeviceAddress) != "127.0.0.1") GTEST_SKIP() << "the device address is not 127.0.0.1";
  TPingData* Probe = OpenOrSkip("127.0.0.1");
  if (Probe == nullptr) GTEST_SKIP() << "raw ICMP sockets are refused to this user: the 1203 status was checked";
  ClosePing(Probe);
  for (int Pass = 0; Pass < 5; ++Pass) {
    int64_t Start = 0;
    int64_t End = 0;
    EXPECT_EQ(ProbeEthPing(Start, End), 0u) << Pass;
    EXPECT_LE(Start, End);
    ASSERT_NE(Devices.PingData, nullptr);
  }
  const TPingSocket First = Devices.PingData->Socket;
  int64_t Start = 0;
  int64_t End = 0;
  ProbeEthPing(Start, End);
  EXPECT_EQ(Devices.PingData->Socket, First);  // the run keeps its socket
  EXPECT_EQ(Devices.PingData->Destination.sin_addr.s_addr, htonl(INADDR_LOOPBACK));
}

TEST_F(WinEchoProber, AnUnresolvableHostOpensAndItsSendFailsWithTheSocketsError) {
  TPingData* Probe = OpenOrSkip("no-such-host.invalid");
  if (Probe == nullptr) GTEST_SKIP() << "raw ICMP sockets are refused to this user: the 1203 status was checked";
  EXPECT_EQ(Probe->Destination.sin_addr.s_addr, INADDR_NONE);
  // 255.255.255.255 without the broadcast option: the system refuses the send itself.
  EXPECT_EQ(PingOnce(*Probe), static_cast<uint32_t>(WSAEACCES));
  ClosePing(Probe);
}

TEST_F(WinEchoProber, NothingToReceiveGivesTheTimeoutError) {
  const platform::TEchoSocket Socket = platform::OpenRawIcmpSocket(PingTimeoutMs);
  if (Socket == platform::NoEchoSocket) GTEST_SKIP() << "raw ICMP sockets are refused to this user";
  // The receive time-out the prober sets, read back.
  DWORD Timeout = 0;
  int Size = sizeof Timeout;
  ASSERT_EQ(getsockopt(Socket, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<char*>(&Timeout), &Size), 0);
  EXPECT_EQ(Timeout, 100u);
  uint8_t Buffer[68];
  uint32_t From = 0;
  uint32_t Error = 0;
  const int64_t Before = platform::ReadCounter();
  EXPECT_EQ(platform::ReceiveDatagram(Socket, Buffer, sizeof Buffer, 20'000, From, Error), -1);
  const int64_t Waited = platform::ReadCounter() - Before;
  EXPECT_EQ(Error, static_cast<uint32_t>(WSAETIMEDOUT));
  EXPECT_GE(Waited * 1000 / platform::CounterFrequency, 15);
  platform::CloseEchoSocket(Socket);
}

}  // namespace
