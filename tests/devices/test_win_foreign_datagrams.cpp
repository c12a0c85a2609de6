// Guards against a foreign ICMP datagram longer than the prober's buffer ending a Windows echo pass with an error
// (WSAEMSGSIZE) instead of being skipped like any other datagram that is not the answer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "devices/Devices.h"
#include "devices/Pings.h"
#include "engine/Engine.h"

// After the prober's header: its address field is named as in sockaddr_in, without the macro
// that <winsock2.h> puts behind that name.
#include <winsock2.h>
#include <ws2tcpip.h>
#undef s_addr

namespace {

class WinForeignDatagrams : public ::testing::TestWithParam<std::size_t> {
 protected:
  void SetUp() override {
    Engine = {};
    Devices = {};
    CalibrateCounter();
  }
  void TearDown() override {
    DevicesRunEnded();
    Devices = {};
  }
};

// An echo reply from 127.0.0.1 carrying the prober's identifier and DataBytes of data of its own:
// only its length tells it from the answer.
bool SendForeignReply(const TPingData& Probe, std::size_t DataBytes) {
  const SOCKET Sender = socket(AF_INET, SOCK_RAW, IPPROTO_ICMP);
  if (Sender == INVALID_SOCKET) return false;
  uint8_t Message[8 + 1472];  // the most that one loopback frame carries unfragmented
  const std::size_t Size = 8 + DataBytes;
  std::memset(Message, 0x5A, sizeof Message);
  Message[0] = 0;  // echo reply
  Message[1] = 0;
  Message[2] = Message[3] = 0;
  Message[4] = Probe.Request[4];
  Message[5] = Probe.Request[5];
  Message[6] = Message[7] = 0;
  const uint16_t Checksum = IcmpChecksum(Message, Size);
  Message[2] = static_cast<uint8_t>(Checksum & 0xFF);
  Message[3] = static_cast<uint8_t>(Checksum >> 8);
  sockaddr_in To{};
  To.sin_family = AF_INET;
  To.sin_addr.S_un.S_addr = htonl(INADDR_LOOPBACK);
  const int Sent = sendto(Sender, reinterpret_cast<const char*>(Message), static_cast<int>(Size), 0,
                          reinterpret_cast<const sockaddr*>(&To), sizeof To);
  closesocket(Sender);
  return Sent == static_cast<int>(Size);
}

// The datagram is queued before the pass; the loopback's own answer to the pass's request comes
// after it. The buffer holds 68 bytes: 20 of IPv4 header and 48 of message.
TEST_P(WinForeignDatagrams, AreSkippedAndTheAnswerEndsThePass) {
  if (std::string(DefaultDeviceAddress) != "127.0.0.1") GTEST_SKIP() << "the device address is not 127.0.0.1";
  Devices.PingData = OpenPing("127.0.0.1");
  if (Devices.PingData == nullptr) GTEST_SKIP() << "raw ICMP sockets are refused to this user";
  ASSERT_TRUE(SendForeignReply(*Devices.PingData, GetParam()));
  int64_t Start = 0;
  int64_t End = 0;
  EXPECT_EQ(ProbeEthPing(Start, End), 0u);
}

INSTANTIATE_TEST_SUITE_P(Lengths, WinForeignDatagrams, ::testing::Values(8, 40, 41, 100, 1000, 1472),
                         [](const auto& Info) { return std::to_string(Info.param) + "DataBytes"; });

}  // namespace
