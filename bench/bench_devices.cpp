// The serial and echo probes against the bare system calls they time, on a pseudo-terminal and
// on 127.0.0.1. Goals: echo probe / bare exchange <= 1.1, serial probe / bare write <= 1.2.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <linux/icmp.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include "devices/Devices.h"
#include "devices/Pings.h"
#include "devices/SerialLink.h"
#include "engine/Engine.h"
#include "platform/Counter.h"

namespace {

// Both figures are in microseconds, converted from counter ticks by Summarise.
struct TFigures {
  double Median = 0.0;
  double Mean = 0.0;
};

// Nanosecond durations to microsecond figures.
TFigures Summarise(std::vector<int64_t> Ticks) {
  TFigures F;
  // An empty sample yields zeros, which PrintPair turns into a ratio of 0.
  if (Ticks.empty()) return F;
  std::sort(Ticks.begin(), Ticks.end());
  const std::size_t N = Ticks.size();
  // With an even count the two middle values are averaged, e.g. sorted ticks 10, 20, 30, 40 give
  // 25.
  const double Middle = N % 2 ? static_cast<double>(Ticks[N / 2]) : (Ticks[N / 2 - 1] + Ticks[N / 2]) / 2.0;
  // Ticks become microseconds: if PerfFrequency is 1,000,000,000, Scale is 0.001 and a 25,000-tick
  // median reads 25 us.
  const double Scale = 1e6 / static_cast<double>(Engine.PerfFrequency);
  F.Median = Middle * Scale;
  F.Mean =
      static_cast<double>(std::accumulate(Ticks.begin(), Ticks.end(), int64_t{0})) / static_cast<double>(N) * Scale;
  return F;
}

void PrintPair(const char* Name, const char* BareName, const TFigures& Probe, const TFigures& Bare, double Goal) {
  std::printf("  %-26s median %9.3f us  mean %9.3f us\n", Name, Probe.Median, Probe.Mean);
  std::printf("  %-26s median %9.3f us  mean %9.3f us\n", BareName, Bare.Median, Bare.Mean);
  // A bare median of zero gives a ratio of 0 instead of a division by zero.
  const double Ratio = Bare.Median > 0 ? Probe.Median / Bare.Median : 0.0;
  std::printf("  ratio probe/bare: median %.3f  mean %.3f  (goal %.1f or less: %s)\n", Ratio,
              Bare.Mean > 0 ? Probe.Mean / Bare.Mean : 0.0, Goal, Ratio <= Goal ? "met" : "NOT met");
}

// One echo exchange written straight on the socket calls: send, then receive until the reply.
bool BareEcho(int Socket, const sockaddr_in& To, const uint8_t (&Request)[8], bool Datagram) {
  // The request is 8 bytes, and anything short of a full send counts as a failed exchange.
  if (::sendto(Socket, Request, sizeof Request, 0, reinterpret_cast<const sockaddr*>(&To), sizeof To) != 8)
    return false;
  // Replies that are not this echo's are skipped; the socket's receive timeout makes recvfrom
  // fail, which ends the wait.
  for (;;) {
    uint8_t Reply[68];
    sockaddr_in From{};
    socklen_t Length = sizeof From;
    const ssize_t Count = ::recvfrom(Socket, Reply, sizeof Reply, 0, reinterpret_cast<sockaddr*>(&From), &Length);
    if (Count < 0) return false;
    // On a raw socket the reply begins with the IP header, whose length is the low nibble of its
    // first byte in 4-byte words, e.g. 0x45 skips 20 bytes; a datagram socket gives the ICMP
    // message alone.
    const uint8_t* Message = Reply + (Datagram ? 0 : (Reply[0] & 0x0F) * 4);
    // Type 0 is an echo reply; on a raw socket bytes 4 and 5 must also equal the request's, since
    // it sees other echo replies too.
    if (Message[0] == 0 && (Datagram || (Message[4] == Request[4] && Message[5] == Request[5]))) return true;
  }
}

void BenchEcho() {
  constexpr int Rounds = 10, PerRound = 1000;
  std::printf("ICMP echo to 127.0.0.1, %d passes each, in alternating blocks of %d\n", Rounds * PerRound, PerRound);
  std::vector<int64_t> ProbeTicks, BareTicks;
  int ProbeFailures = 0, BareFailures = 0;
  bool Datagram = false;

  // Probe and bare blocks alternate within each round, so a drift of the machine reaches both
  // alike.
  for (int Round = 0; Round < Rounds; ++Round) {
    // A run of the probe: it opens on its first pass and closes at the end, as in the tool.
    DevicesRunStarting(platform::ReadCounter());
    for (int I = 0; I < PerRound; ++I) {
      int64_t Start = 0, End = 0;
      if (ProbeEthPing(Start, End) != 0)
        ++ProbeFailures;
      else
        ProbeTicks.push_back(End - Start);
    }
    // The probe opens its socket on its first pass, so only after the loop does a null socket mean
    // none could be made.
    if (Devices.PingData == nullptr) {
      std::printf("  no ICMP socket could be made (needs root or cap_net_raw, or ping_group_range)\n");
      return;
    }
    // The kind is read while the probe's run is still open, so that the bare loop uses the same
    // socket type.
    Datagram = Devices.PingData->Datagram;
    DevicesRunEnded();

    // The bare loop on a socket of the same kind and filter.
    const int Socket = ::socket(AF_INET, (Datagram ? SOCK_DGRAM : SOCK_RAW) | SOCK_CLOEXEC, IPPROTO_ICMP);
    // The receive timeout equals the probe's, so a lost reply fails a bare exchange after the same
    // wait.
    timeval Timeout{0, PingTimeoutMs * 1000};
    ::setsockopt(Socket, SOL_SOCKET, SO_RCVTIMEO, &Timeout, sizeof Timeout);
    uint8_t Request[8];
    // The value changes with the round, e.g. 0x4D03 in round 3.
    BuildEchoRequest(Request, static_cast<uint16_t>(0x4D00 + Round));
    if (!Datagram) {
      // ICMP_FILTER drops the types whose bits are set, so this mask lets only echo replies (type
      // 0) through.
      icmp_filter Filter{~(1U << ICMP_ECHOREPLY)};
      ::setsockopt(Socket, SOL_RAW, ICMP_FILTER, &Filter, sizeof Filter);
    }
    sockaddr_in To{};
    To.sin_family = AF_INET;
    To.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Each timed exchange covers both the send and the wait for the matching reply.
    for (int I = 0; I < PerRound; ++I) {
      const int64_t Start = platform::ReadCounter();
      const bool Ok = BareEcho(Socket, To, Request, Datagram);
      const int64_t End = platform::ReadCounter();
      if (Ok)
        BareTicks.push_back(End - Start);
      else
        ++BareFailures;
    }
    ::close(Socket);
  }
  std::printf("  socket kind: %s; failed passes: probe %d, bare %d\n", Datagram ? "datagram" : "raw", ProbeFailures,
              BareFailures);
  PrintPair("ProbeEthPing", "bare sendto+recvfrom", Summarise(ProbeTicks), Summarise(BareTicks), 1.1);

  // For context: the system's ping over the same path, run after the loops so that its traffic
  // does not reach the raw sockets above.
  std::printf("  for context, ping -c 1000 -i 0.002 -q 127.0.0.1:\n");
  // Only ping's summary lines are printed; "rror" matches both "Error" and "error".
  if (FILE* Ping = ::popen("ping -c 1000 -i 0.002 -q 127.0.0.1 2>&1", "r")) {
    char Line[256];
    while (std::fgets(Line, sizeof Line, Ping)) {
      if (std::strstr(Line, "transmitted") || std::strstr(Line, "rtt") || std::strstr(Line, "rror"))
        std::printf("    %s", Line);
    }
    ::pclose(Ping);
  }
}

void BenchSerial() {
  constexpr int Rounds = 10, PerRound = 200;
  std::printf("Serial Write on a pseudo-terminal, %d passes each, in alternating blocks of %d\n", Rounds * PerRound,
              PerRound);
  int Master = -1, Slave = -1;
  if (::openpty(&Master, &Slave, nullptr, nullptr, nullptr) != 0) {
    std::printf("  no pseudo-terminal: %s\n", std::strerror(errno));
    return;
  }
  // Raw mode stops the terminal from translating or echoing the frame bytes.
  termios Raw{};
  ::tcgetattr(Slave, &Raw);
  ::cfmakeraw(&Raw);
  ::tcsetattr(Slave, TCSANOW, &Raw);
  // mkdtemp fills in the XXXXXX; the symlink lets TSerialLink, rooted at this folder, open the
  // pseudo-terminal under the name ttyUSB0.
  char Template[] = "/tmp/velmora-bench-XXXXXX";
  const std::string Folder = ::mkdtemp(Template);
  std::filesystem::create_symlink(::ttyname(Slave), Folder + "/ttyUSB0");

  // Drains the master so that no write ever blocks on a full buffer.
  std::atomic<bool> Stop{false};
  // The 20 ms poll timeout bounds how long the reader takes to notice Stop.
  std::thread Reader([&] {
    uint8_t Buffer[4096];
    pollfd Poll{Master, POLLIN, 0};
    while (!Stop.load()) {
      if (::poll(&Poll, 1, 20) > 0 && ::read(Master, Buffer, sizeof Buffer) < 0) break;
    }
  });

  TSerialLink Link(Folder);
  std::vector<int64_t> ProbeTicks, BareTicks;
  int Failures = 0;
  if (!Link.OpenPort("ttyUSB0", 1)) {
    std::printf("  the port did not open: %s\n", std::strerror(errno));
  } else {
    // 3 ms in counter ticks: at a frequency of 1,000,000,000 this is 3,000,000.
    const int64_t Spacing = Engine.PerfFrequency * 3 / 1000;
    uint8_t Frame[16];
    BuildSerialFrame(Frame, false);
    for (int Round = 0; Round < Rounds; ++Round) {
      DevicesRunStarting(platform::ReadCounter());
      for (int I = 0; I < PerRound; ++I) {
        int64_t Start = 0, End = 0;
        if (ProbeSerialWrite(Start, End) != 0)
          ++Failures;
        else
          ProbeTicks.push_back(End - Start);
      }
      // The same writes on the same terminal, spaced alike outside the timed part.
      int64_t Next = platform::ReadCounter();
      for (int I = 0; I < PerRound; ++I) {
        // Busy-waits until the next slot, keeping the wait outside the timed write.
        while (platform::ReadCounter() < Next) {
        }
        const int64_t Start = platform::ReadCounter();
        // Writes on the descriptor the link opened, the same one the probe uses.
        const ssize_t Written = ::write(Devices.SerialPort, Frame, sizeof Frame);
        const int64_t End = platform::ReadCounter();
        // Spacing is counted from each write's start, so writes begin 3 ms apart whatever they
        // take.
        Next = Start + Spacing;
        if (Written == 16)
          BareTicks.push_back(End - Start);
        else
          ++Failures;
      }
    }
    std::printf("  failed writes: %d\n", Failures);
    PrintPair("ProbeSerialWrite", "bare write() of 16 bytes", Summarise(ProbeTicks), Summarise(BareTicks), 1.2);
    Link.ClosePort();
  }
  // The reader is stopped and joined before the master it reads is closed.
  Stop = true;
  Reader.join();
  ::close(Master);
  ::close(Slave);
  // Removes the symlink together with its temporary folder.
  std::filesystem::remove_all(Folder);
}

}  // namespace

int main() {
  // Calibration comes before both benches, which time with the counter and scale by
  // Engine.PerfFrequency.
  CalibrateCounter();
  BenchEcho();
  BenchSerial();
  return 0;
}
