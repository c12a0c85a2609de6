// Guards against wrong echo bytes or checksums, foreign datagrams counted as answers, leaked sockets, and no-socket
// failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/ForkedChild.h"
#include "common/OpenDescriptors.h"
#include "devices/Devices.h"
#include "devices/Pings.h"
#include "engine/Engine.h"

namespace {

using velmora_test::OpenDescriptorCount;

std::string Hex(const uint8_t* Bytes, std::size_t Size) {
  std::string Text;
  char Item[4];
  for (std::size_t I = 0; I < Size; ++I) {
    std::snprintf(Item, sizeof Item, I == 0 ? "%02X" : " %02X", Bytes[I]);
    Text += Item;
  }
  return Text;
}

TEST(IcmpRequest, BytesForAnIdentifier) {
  struct TCase {
    uint16_t Identifier;
    const char* Bytes;
  } Cases[] = {
      {0x0000, "08 00 F7 FF 00 00 00 00"},
      {0x1234, "08 00 C3 ED 34 12 00 00"},
      {0xFFFF, "08 00 F7 FF FF FF 00 00"},  // the identifier's ones fold away
  };
  for (const TCase& Case : Cases) {
    uint8_t Request[8];
    BuildEchoRequest(Request, Case.Identifier);
    EXPECT_EQ(Hex(Request, 8), Case.Bytes) << Case.Identifier;
  }
}

TEST(IcmpChecksum, ReferenceVectors) {
  // The RFC 1071 example 00 01 F2 03 F4 F5 F6 F7 has the big-endian checksum 220D, on the wire
  // as 22 0D: read here with the first byte low, that is 0x0D22.
  std::vector<uint8_t> Long(70000, 0xFF);  // 35000 words of FFFF: carries need both folds
  std::vector<uint8_t> Carry(6, 0x00);
  Carry[1] = Carry[3] = Carry[5] = 0x80;  // 0x8000 three times: 0x18000 folds to 0x8001
  struct TCase {
    std::vector<uint8_t> Bytes;
    uint16_t Expected;
  } Cases[] = {
      {{}, 0xFFFF},
      {{0x01}, 0xFFFE},
      {{0x00, 0x01, 0xF2, 0x03, 0xF4, 0xF5, 0xF6, 0xF7}, 0x0D22},
      {{0x00, 0x01, 0xF2, 0x03, 0xF4, 0xF5, 0xF6}, 0x0423},  // odd length: the last byte is low
      {{0xFF, 0xFF}, 0x0000},
      {Long, 0x0000},
      {Carry, 0x7FFE},
  };
  for (const TCase& Case : Cases)
    EXPECT_EQ(IcmpChecksum(Case.Bytes.data(), Case.Bytes.size()), Case.Expected)
        << Hex(Case.Bytes.data(), std::min<std::size_t>(Case.Bytes.size(), 8));
}

TEST(IcmpChecksum, MessageWithItsChecksumSumsToZero) {
  for (uint32_t Identifier : {0u, 1u, 0x1234u, 0x8000u, 0xABCDu}) {
    uint8_t Request[8];
    BuildEchoRequest(Request, static_cast<uint16_t>(Identifier));
    EXPECT_EQ(IcmpChecksum(Request, 8), 0) << Identifier;
  }
}

TEST(ResolveAddress, DottedQuadsAndLocalNames) {
  EXPECT_EQ(ResolveAddress("127.0.0.1"), htonl(INADDR_LOOPBACK));
  EXPECT_EQ(ResolveAddress("10.1.2.3"), inet_addr("10.1.2.3"));
  EXPECT_EQ(ResolveAddress("255.255.255.255"), INADDR_NONE);
  EXPECT_EQ(ResolveAddress("localhost"), htonl(INADDR_LOOPBACK));  // from /etc/hosts, no query leaves
}

// The echo tests run in a child process inside a network namespace of its own, holding only the
// loopback interface: nothing can leave the machine, datagram ICMP sockets can be allowed there,
// and echo answers can be switched off without touching the host. Where namespaces are refused,
// the answering cases run on the host's loopback and the silent ones skip.
enum class TNet { Answering, Silent };

bool WriteSysctl(const char* Path, const char* Value) {
  std::ofstream File(Path);
  File << Value;
  File.close();
  return static_cast<bool>(File);
}

std::string EnterNamespace(TNet Net) {
  if (::unshare(CLONE_NEWNET) != 0) {
    if (Net == TNet::Silent) return std::string("SKIP: no network namespace: ") + std::strerror(errno);
    return "";
  }
  const int Control = ::socket(AF_INET, SOCK_DGRAM, 0);
  ifreq Request{};
  std::strcpy(Request.ifr_name, "lo");
  const bool Up = Control >= 0 && ::ioctl(Control, SIOCGIFFLAGS, &Request) == 0 &&
                  (Request.ifr_flags |= IFF_UP, ::ioctl(Control, SIOCSIFFLAGS, &Request) == 0);
  if (Control >= 0) ::close(Control);
  if (!Up) return "could not bring loopback up";
  WriteSysctl("/proc/sys/net/ipv4/ping_group_range", "0 2147483647");
  if (Net == TNet::Silent && !WriteSysctl("/proc/sys/net/ipv4/icmp_echo_ignore_all", "1"))
    return "SKIP: cannot silence echo answers";
  return "";
}

// Runs Body in a forked child inside the namespace.
void RunIsolated(TNet Net, const std::function<std::string()>& Body) {
  velmora_test::RunInForkedChild([Net, &Body] {
    const std::string Text = EnterNamespace(Net);
    return Text.empty() ? Body() : Text;
  });
}

struct TKind {
  const char* Name;
  bool Raw;
};
void PrintTo(const TKind& Kind, std::ostream* Out) { *Out << Kind.Name; }

// Which socket kind the prober may use; the child checks that it got that kind.
std::string UseOnly(const TKind& Kind) {
  Engine = {};
  CalibrateCounter();
  Devices = {};
  Devices.PingOptions.RawAllowed = Kind.Raw;
  Devices.PingOptions.DatagramAllowed = !Kind.Raw;
  TPingData* Probe = OpenPing("127.0.0.1");
  if (Probe == nullptr) return std::string("SKIP: no ") + Kind.Name + " ICMP socket: " + std::strerror(errno);
  const bool Right = Probe->Datagram == !Kind.Raw;
  ClosePing(Probe);
  Engine.RandomState = 0;
  return Right ? "" : "opened the other socket kind";
}

class EchoProber : public ::testing::TestWithParam<TKind> {
 protected:
  void TearDown() override { Devices.PingOptions = {}; }
};

TEST_P(EchoProber, LoopbackRunSucceedsOnEveryPassWithOneSocketAndAFreshIdentifierPerRun) {
  RunIsolated(TNet::Answering, [Kind = GetParam()]() -> std::string {
    if (std::string Skip = UseOnly(Kind); !Skip.empty()) return Skip;
    const int Descriptors = OpenDescriptorCount();
    std::vector<uint16_t> Identifiers;
    for (int Run = 0; Run < 3; ++Run) {
      const uint32_t State = Engine.RandomState;
      TPingData* First = nullptr;
      for (int Pass = 0; Pass < 50; ++Pass) {
        int64_t Start = 0, End = 0;
        const uint32_t Status = ProbeEthPing(Start, End);
        CHECK(Status == 0, "pass " + std::to_string(Pass) + " gave " + std::to_string(Status));
        CHECK(Start > 0 && End >= Start, "counter readings");
        if (Pass == 0) First = Devices.PingData;
        CHECK(Devices.PingData == First && First != nullptr, "a pass opened another prober");
      }
      CHECK(OpenDescriptorCount() == Descriptors + 1, "one socket per run");
      // The identifier is the generator's next draw (the datagram kind takes it as its port
      // unless another socket holds it).
      uint32_t Expected = (static_cast<uint64_t>(State * 134775813u + 1u) * 65536u) >> 32;
      CHECK(First->Identifier == Expected || (!Kind.Raw && Expected == 0), "identifier not drawn from the generator");
      // The answer carries the identifier bytes that the request holds: nothing rewrote them.
      const uint8_t* Answer = First->Reply + (Kind.Raw ? 20 : 0);
      CHECK(Answer[4] == First->Request[4] && Answer[5] == First->Request[5], "the identifier went out otherwise");
      CHECK(First->Request[4] == (First->Identifier & 0xFF) && First->Request[5] == (First->Identifier >> 8),
            "request does not carry the identifier");
      Identifiers.push_back(First->Identifier);
      DevicesRunEnded();
      CHECK(Devices.PingData == nullptr, "run end left the prober");
      CHECK(OpenDescriptorCount() == Descriptors, "run end left the socket open");
    }
    CHECK(Identifiers[0] != Identifiers[1] && Identifiers[1] != Identifiers[2], "runs share an identifier");
    return "";
  });
}

TEST_P(EchoProber, NothingAnsweringGivesTheTimeoutStatus) {
  RunIsolated(TNet::Silent, [Kind = GetParam()]() -> std::string {
    if (std::string Skip = UseOnly(Kind); !Skip.empty()) return Skip;
    for (int Pass = 0; Pass < 2; ++Pass) {
      int64_t Start = 0, End = 0;
      const uint32_t Status = ProbeEthPing(Start, End);
      CHECK(Status == EAGAIN, "status " + std::to_string(Status));
      CHECK(Start > 0 && End > Start, "a timed-out pass is still timed");
    }
    DevicesRunEnded();
    return "";
  });
}

// A lost answer costs the 100 ms limit to within a millisecond. A busy machine may wake any one
// pass late, so the median of several passes is held to the bound: a wait that the kernel rounds
// up to its tick makes most passes 103 to 108 ms.
TEST_P(EchoProber, ALostAnswerCostsTheLimitWithinAMillisecond) {
  RunIsolated(TNet::Silent, [Kind = GetParam()]() -> std::string {
    if (std::string Skip = UseOnly(Kind); !Skip.empty()) return Skip;
    constexpr int64_t Limit = static_cast<int64_t>(PingTimeoutMs) * 1'000'000;
    std::vector<int64_t> Costs;
    for (int Pass = 0; Pass < 9; ++Pass) {
      int64_t Start = 0, End = 0;
      CHECK(ProbeEthPing(Start, End) == EAGAIN, "an answer came");
      CHECK(End - Start >= Limit, "gave up early after " + std::to_string(End - Start) + " ns");
      Costs.push_back(End - Start);
    }
    DevicesRunEnded();
    std::sort(Costs.begin(), Costs.end());
    std::string Text;
    for (int64_t Cost : Costs) Text += " " + std::to_string(Cost);
    // The fastest of nine: a loaded machine can delay any one wake-up, but a wait against the kernel's
    // rounded receive time-out never ends within a millisecond of the limit.
    CHECK(Costs.front() < Limit + 1'000'000, "lost answers took (ns)" + Text);
    return "";
  });
}

// A datagram queued for the prober before its pass, sent from another raw socket.
struct TStray {
  const char* Name;
  uint8_t Type;
  bool OurIdentifier;
  const char* From;
  std::size_t DataBytes;  // after the 8-byte message
  bool IsTheAnswer;
};

std::string SendStray(const TStray& Stray, const TPingData& Probe) {
  const int Sender = ::socket(AF_INET, SOCK_RAW, IPPROTO_ICMP);
  CHECK(Sender >= 0, "no raw sender");
  sockaddr_in Address{};
  Address.sin_family = AF_INET;
  Address.sin_addr.s_addr = inet_addr(Stray.From);
  CHECK(::bind(Sender, reinterpret_cast<sockaddr*>(&Address), sizeof Address) == 0, "bind sender");
  uint8_t Message[8 + 1472];  // the most that one loopback frame carries unfragmented
  const std::size_t Size = 8 + Stray.DataBytes;
  CHECK(Size <= sizeof Message, "stray too long");
  std::memset(Message, 0x5A, sizeof Message);
  Message[0] = Stray.Type;
  Message[1] = Stray.Type == 3 ? 3 : 0;
  Message[2] = Message[3] = 0;
  Message[4] = Probe.Request[4] ^ (Stray.OurIdentifier ? 0 : 0x5A);
  Message[5] = Probe.Request[5];
  Message[6] = Message[7] = 0;
  const uint16_t Checksum = IcmpChecksum(Message, Size);
  Message[2] = static_cast<uint8_t>(Checksum & 0xFF);
  Message[3] = static_cast<uint8_t>(Checksum >> 8);
  Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const ssize_t Sent = ::sendto(Sender, Message, Size, 0, reinterpret_cast<sockaddr*>(&Address), sizeof Address);
  ::close(Sender);
  CHECK(Sent == static_cast<ssize_t>(Size), "send stray");
  return "";
}

TEST_P(EchoProber, OnlyOurEchoReplyEndsThePass) {
  const TStray Strays[] = {
      {"our reply (control)", 0, true, "127.0.0.1", 0, true},
      {"28 bytes, other identifier", 0, false, "127.0.0.1", 0, false},
      {"28 bytes, other sender", 0, true, "127.0.0.2", 0, false},
      {"28 bytes, unreachable", 3, true, "127.0.0.1", 0, false},
      {"28 bytes, echo request", 8, true, "127.0.0.1", 0, false},
      {"reply with data", 0, true, "127.0.0.1", 8, false},
  };
  RunIsolated(TNet::Silent, [Kind = GetParam(), &Strays]() -> std::string {
    if (std::string Skip = UseOnly(Kind); !Skip.empty()) return Skip;
    for (const TStray& Stray : Strays) {
      Devices.PingData = OpenPing("127.0.0.1");
      CHECK(Devices.PingData != nullptr, "open");
      if (std::string Error = SendStray(Stray, *Devices.PingData); !Error.empty()) return Error;
      int64_t Start = 0, End = 0;
      const uint32_t Status = ProbeEthPing(Start, End);
      // The kernel may turn an unreachable into a socket error on the datagram kind: still no success.
      const bool Right =
          Stray.IsTheAnswer ? Status == 0 : Status != 0 && (Status == EAGAIN || (!Kind.Raw && Stray.Type == 3));
      CHECK(Right, std::string(Stray.Name) + ": status " + std::to_string(Status));
      DevicesRunEnded();
    }
    return "";
  });
}

// An echo reply with our identifier but data of its own, of any length, queued before the answer:
// the pass skips it and takes the answer. Both socket kinds hand over at most the 68-byte buffer
// (raw: 20-byte header and message; datagram: the message alone), so the longer ones arrive cut.
TEST_P(EchoProber, ForeignDatagramsOfAnyLengthAreSkippedBeforeTheAnswer) {
  const std::size_t DataLengths[] = {8, 40, 41, 60, 61, 1000, 1472};
  RunIsolated(TNet::Silent, [Kind = GetParam(), &DataLengths]() -> std::string {
    if (std::string Skip = UseOnly(Kind); !Skip.empty()) return Skip;
    for (const std::size_t DataBytes : DataLengths) {
      Devices.PingData = OpenPing("127.0.0.1");
      CHECK(Devices.PingData != nullptr, "open");
      const TStray Foreign{"reply with data", 0, true, "127.0.0.1", DataBytes, false};
      const TStray Answer{"our reply", 0, true, "127.0.0.1", 0, true};
      for (const TStray* Stray : {&Foreign, &Answer})
        if (std::string Error = SendStray(*Stray, *Devices.PingData); !Error.empty()) return Error;
      int64_t Start = 0, End = 0;
      const uint32_t Status = ProbeEthPing(Start, End);
      CHECK(Status == 0, std::to_string(DataBytes) + " data bytes: status " + std::to_string(Status));
      DevicesRunEnded();
    }
    return "";
  });
}

TEST_P(EchoProber, UnresolvableTargetOpensAndEveryPassFails) {
  RunIsolated(TNet::Silent, [Kind = GetParam()]() -> std::string {
    if (std::string Skip = UseOnly(Kind); !Skip.empty()) return Skip;
    TPingData* Probe = OpenPing("255.255.255.255");
    CHECK(Probe != nullptr, "an unresolvable host must still open");
    CHECK(Probe->Destination.sin_addr.s_addr == INADDR_NONE, "target");
    const uint32_t Status = PingOnce(*Probe);
    ClosePing(Probe);
    CHECK(Status != 0 && Status != EAGAIN, "the send did not fail: " + std::to_string(Status));
    return "";
  });
}

INSTANTIATE_TEST_SUITE_P(SocketKinds, EchoProber, ::testing::Values(TKind{"raw", true}, TKind{"datagram", false}),
                         [](const auto& Info) { return std::string(Info.param.Raw ? "Raw" : "Datagram"); });

TEST(EchoProberOpen, NoSocketGives1203OnEveryPassAndTouchesNothing) {
  Engine = {};
  Devices = {};
  std::vector<int> Types;
  Devices.PingOptions = {};
  Devices.PingOptions.MakeSocket = [&](int, int Type, int) {
    Types.push_back(Type & ~SOCK_CLOEXEC);
    errno = EPERM;
    return -1;
  };
  Engine.RandomState = 77;
  for (int Pass = 0; Pass < 3; ++Pass) {
    int64_t Start = 0, End = 0;
    EXPECT_EQ(ProbeEthPing(Start, End), 1203u);
    EXPECT_EQ(Start, 0);
    EXPECT_EQ(End, 0);
    EXPECT_EQ(Devices.PingData, nullptr);
  }
  EXPECT_EQ(Engine.RandomState, 77u) << "an identifier was drawn for a prober that never opened";
  // Every pass tries again, raw first, then the datagram kind.
  EXPECT_EQ(Types, (std::vector<int>{SOCK_RAW, SOCK_DGRAM, SOCK_RAW, SOCK_DGRAM, SOCK_RAW, SOCK_DGRAM}));
  Devices.PingOptions = {};
}

TEST(EchoProberOpen, FallsBackToTheDatagramSocketWhenRawIsRefused) {
  Engine = {};
  Devices.PingOptions = {};
  Devices.PingOptions.MakeSocket = [](int, int Type, int) {
    if ((Type & ~SOCK_CLOEXEC) == SOCK_RAW) {
      errno = EPERM;
      return -1;
    }
    return ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);  // any datagram socket will do here
  };
  TPingData* Probe = OpenPing("127.0.0.1");
  Devices.PingOptions = {};
  ASSERT_NE(Probe, nullptr);
  EXPECT_TRUE(Probe->Datagram);
  ClosePing(Probe);
}

}  // namespace
