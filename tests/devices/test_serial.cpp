// Guards against wrong port lists, shared ports, wrong line settings or frames, writes under 3 ms apart, crashes on a
// vanished port.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include "ScriptedRun.h"
#include "common/OpenDescriptors.h"
#include "devices/Devices.h"
#include "devices/SerialLink.h"
#include "engine/Engine.h"
#include "platform/Counter.h"
#include "platform/SerialPort.h"

namespace fs = std::filesystem;

namespace {

using velmora_test::OpenDescriptorCount;

// The file an open descriptor leads to.
std::string OpenedPath(int Fd) { return fs::read_symlink("/proc/self/fd/" + std::to_string(Fd)).string(); }

// A temporary folder of symlinks named like serial ports, each to a pseudo-terminal whose
// master end the test keeps (and whose slave end stays open for reading the line settings).
class SerialFolder : public ::testing::Test {
 protected:
  struct TPty {
    int Master = -1;
    int Slave = -1;
  };

  void SetUp() override {
    char Template[] = "/tmp/velmora-serial-XXXXXX";
    ASSERT_NE(::mkdtemp(Template), nullptr);
    Folder = Template;
    Engine = {};
    CalibrateCounter();
    Devices = {};
  }

  void TearDown() override {
    Link.ClosePort();
    for (auto& [Name, Pty] : Ptys) {
      if (Pty.Master >= 0) ::close(Pty.Master);
      ::close(Pty.Slave);
    }
    fs::remove_all(Folder);
    Devices = {};
  }

  // A raw pty linked as Name; raw so that the master sees the bytes exactly as written.
  void AddPty(const std::string& Name) {
    TPty Pty;
    ASSERT_EQ(::openpty(&Pty.Master, &Pty.Slave, nullptr, nullptr, nullptr), 0);
    termios Raw{};
    ::tcgetattr(Pty.Slave, &Raw);
    ::cfmakeraw(&Raw);
    ::tcsetattr(Pty.Slave, TCSANOW, &Raw);
    fs::create_symlink(::ttyname(Pty.Slave), Folder + "/" + Name);
    Ptys.emplace_back(Name, Pty);
  }

  TPty& Pty(const std::string& Name) {
    for (auto& [Key, Value] : Ptys)
      if (Key == Name) return Value;
    throw std::runtime_error("no pty " + Name);
  }

  std::string Path(const std::string& Name) const { return Folder + "/" + Name; }

  // What the master end has received so far.
  std::vector<uint8_t> Drain(const std::string& Name) {
    std::vector<uint8_t> Bytes;
    pollfd Poll{Pty(Name).Master, POLLIN, 0};
    while (::poll(&Poll, 1, 50) > 0 && (Poll.revents & POLLIN)) {
      uint8_t Buffer[256];
      const ssize_t Count = ::read(Pty(Name).Master, Buffer, sizeof Buffer);
      if (Count <= 0) break;
      Bytes.insert(Bytes.end(), Buffer, Buffer + Count);
    }
    return Bytes;
  }

  std::string Folder;
  std::vector<std::pair<std::string, TPty>> Ptys;
  TSerialLink Link{"/nonexistent"};
  velmora_test::TScriptedRun Scripted;  // the run the serial probe sees, when a test sets it
};

std::vector<uint8_t> Range(uint8_t First, uint8_t Last) {
  std::vector<uint8_t> Bytes;
  for (int B = First; B <= Last; ++B) Bytes.push_back(static_cast<uint8_t>(B));
  return Bytes;
}

TEST_F(SerialFolder, ScanListsOpenablePortsInFamilyAndNumberOrder) {
  for (const char* Name : {"ttyACM3", "ttyUSB10", "ttyUSB2", "ttyS1"}) AddPty(Name);
  // Not listed: no digits, trailing text, a file that is no terminal, a dangling link, other names.
  AddPty("ttyUSB");
  AddPty("ttyS1a");
  AddPty("console");
  std::ofstream(Path("ttyACM0")) << "not a terminal";
  fs::create_symlink(Folder + "/missing", Path("ttyACM1"));

  const int Before = OpenDescriptorCount();
  TSerialLink Scanner(Folder);
  EXPECT_EQ(Scanner.ScanPorts(), (std::vector<std::string>{"ttyS1", "ttyUSB2", "ttyUSB10", "ttyACM3"}));
  EXPECT_EQ(OpenDescriptorCount(), Before) << "the scan left a port open";
  EXPECT_EQ(Devices.SerialPort, -1);
}

// Every query answers with one type, so the table says what the check does with each answer.
template <int Type>
int FixedType(int) {
  return Type;
}

TEST_F(SerialFolder, TtySNodesWithoutUartAreNotListed) {
  AddPty("ttyS0");
  AddPty("ttyUSB0");
  struct TCase {
    platform::TSerialTypeQuery Query;
    std::vector<std::string> Expected;
  } Cases[] = {
      {FixedType<PORT_UNKNOWN>, {"ttyUSB0"}},  // the check applies to ttyS only
      {FixedType<PORT_16550A>, {"ttyS0", "ttyUSB0"}},
      {FixedType<-1>, {"ttyS0", "ttyUSB0"}},             // the driver does not say: listed
      {platform::SerialPortType, {"ttyS0", "ttyUSB0"}},  // ptys do not answer the query
  };
  for (const TCase& Case : Cases) EXPECT_EQ(TSerialLink(Folder, Case.Query).ScanPorts(), Case.Expected);
}

TEST_F(SerialFolder, PortHeldByAnOpenIsNotListedAndCannotBeOpenedTwice) {
  AddPty("ttyUSB0");
  AddPty("ttyUSB1");
  TSerialLink First(Folder);
  ASSERT_TRUE(First.OpenPort("ttyUSB0", -1));
  ASSERT_GE(Devices.SerialPort, 0);
  EXPECT_EQ(OpenedPath(Devices.SerialPort), ::ttyname(Pty("ttyUSB0").Slave)) << "another port was opened";

  errno = 0;
  EXPECT_EQ(platform::OpenSerialPort(Path("ttyUSB0")), -1) << "a second open of an open port succeeded";
  EXPECT_EQ(errno, EBUSY);
  EXPECT_EQ(platform::ScanSerialPorts(Folder), std::vector<std::string>{"ttyUSB1"});

  // The link's own scan first closes its port, so the port is listed and free again.
  EXPECT_EQ(First.ScanPorts(), (std::vector<std::string>{"ttyUSB0", "ttyUSB1"}));
  EXPECT_EQ(Devices.SerialPort, -1);
  const int Again = platform::OpenSerialPort(Path("ttyUSB0"));
  EXPECT_GE(Again, 0);
  platform::CloseSerialPort(Again);
}

TEST_F(SerialFolder, PortChangeClosesTheOldPortAndLeavesNoneWhenThePickFails) {
  AddPty("ttyUSB0");
  AddPty("ttyUSB1");
  Link = TSerialLink(Folder);
  ASSERT_TRUE(Link.SerialComboChange("ttyUSB0", -1));

  // The pick is held elsewhere: the old port is closed first and nothing is open after.
  const int Holder = platform::OpenSerialPort(Path("ttyUSB1"));
  ASSERT_GE(Holder, 0);
  EXPECT_FALSE(Link.SerialComboChange("ttyUSB1", 0));
  EXPECT_EQ(Devices.SerialPort, -1);
  const int Reopened = platform::OpenSerialPort(Path("ttyUSB0"));
  EXPECT_GE(Reopened, 0) << "the old port stayed open";
  platform::CloseSerialPort(Reopened);
  platform::CloseSerialPort(Holder);

  // "No Serial Port" closes and opens nothing; names outside the scan's form never open.
  ASSERT_TRUE(Link.SerialComboChange("ttyUSB1", -1));
  EXPECT_TRUE(Link.SerialComboChange("", -1));
  EXPECT_EQ(Devices.SerialPort, -1);
  fs::create_symlink(::ttyname(Pty("ttyUSB0").Slave), Path("evil"));
  for (const char* Name : {"evil", "../ttyUSB0", "ttyUSB0/", "ttyUSB 0"}) EXPECT_FALSE(Link.OpenPort(Name, -1)) << Name;
  EXPECT_EQ(Devices.SerialPort, -1);
}

TEST_F(SerialFolder, BaudChoiceSetsEightNOneWithoutFlowControlAndKeepsEveryOtherField) {
  AddPty("ttyUSB0");
  const int Slave = Pty("ttyUSB0").Slave;
  // A port left at 9600 7E2 with line processing on, reads waiting for 5 bytes.
  termios Old{};
  ::tcgetattr(Slave, &Old);
  Old.c_iflag = ICRNL | IXON;
  Old.c_oflag = OPOST | ONLCR;
  Old.c_lflag = ICANON | ECHO;
  Old.c_cflag = (Old.c_cflag & ~(CSIZE | CRTSCTS)) | CS7 | PARENB | CSTOPB | CLOCAL | CREAD | CRTSCTS;
  Old.c_cc[VMIN] = 5;
  Old.c_cc[VTIME] = 3;
  ::cfsetispeed(&Old, B9600);
  ::cfsetospeed(&Old, B9600);
  ASSERT_EQ(::tcsetattr(Slave, TCSANOW, &Old), 0);
  ::tcgetattr(Slave, &Old);

  struct TCase {
    int BaudIndex;
    speed_t Speed;
  } Cases[] = {{0, B19200}, {1, B115200}, {-1, B9600}};
  Link = TSerialLink(Folder);
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.BaudIndex);
    ASSERT_EQ(::tcsetattr(Slave, TCSANOW, &Old), 0);
    ASSERT_TRUE(Link.OpenPort("ttyUSB0", Case.BaudIndex));
    termios Now{};
    ASSERT_EQ(::tcgetattr(Slave, &Now), 0);
    EXPECT_EQ(::cfgetospeed(&Now), Case.Speed);
    EXPECT_EQ(::cfgetispeed(&Now), Case.Speed);
    // A chosen speed is a three-wire line: no XON/XOFF, no RTS/CTS, modem lines ignored; without
    // a choice the flow control stays as found.
    const tcflag_t Flow = IXON | IXOFF | IXANY;
    EXPECT_EQ(Now.c_iflag & ~Flow, Old.c_iflag & ~Flow);
    EXPECT_EQ(Now.c_iflag & Flow, Case.BaudIndex < 0 ? Old.c_iflag & Flow : 0u);
    EXPECT_EQ(Now.c_lflag, Old.c_lflag);
    EXPECT_EQ(Now.c_cflag & CREAD, Old.c_cflag & CREAD);
    EXPECT_EQ(Now.c_cflag & (CLOCAL | CRTSCTS), Case.BaudIndex < 0 ? Old.c_cflag & (CLOCAL | CRTSCTS) : CLOCAL);
    // Output goes out untranslated whatever the choice, or a binary frame's 0x0A would leave as
    // 0x0D 0x0A; the other output flags stay.
    EXPECT_EQ(Now.c_oflag, Old.c_oflag & ~static_cast<tcflag_t>(OPOST));
    if (Case.BaudIndex < 0) {
      EXPECT_EQ(Now.c_cflag, Old.c_cflag);
      EXPECT_EQ(Now.c_cc[VMIN], 5);
      EXPECT_EQ(Now.c_cc[VTIME], 3);
    } else {
      EXPECT_EQ(Now.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
      EXPECT_EQ(Now.c_cflag & (PARENB | CSTOPB), 0u);
      EXPECT_EQ(Now.c_cc[VMIN], 0);
      EXPECT_EQ(Now.c_cc[VTIME], 0);
    }
    Link.ClosePort();
  }
}

TEST_F(SerialFolder, FrameIsBinaryOrCharacters) {
  AddPty("ttyUSB0");
  Link = TSerialLink(Folder);
  ASSERT_TRUE(Link.OpenPort("ttyUSB0", -1));
  struct TCase {
    std::function<bool()> XmitBinary;
    std::vector<uint8_t> Expected;
  } Cases[] = {
      {[] { return true; }, Range(0x01, 0x10)},
      {[] { return false; }, Range(0x31, 0x40)},
      {nullptr, Range(0x31, 0x40)},  // no choice made
  };
  for (const TCase& Case : Cases) {
    Scripted.Binary = Case.XmitBinary;
    Devices.Run = &Scripted;
    Devices.SerialNextWrite = platform::ReadCounter();
    int64_t Start = 0, End = 0;
    EXPECT_EQ(ProbeSerialWrite(Start, End), 0u);
    EXPECT_LE(Start, End);
    EXPECT_GT(Start, 0);
    EXPECT_EQ(Drain("ttyUSB0"), Case.Expected);
  }
}

TEST_F(SerialFolder, BinaryFrameLeavesUntranslatedWhenABaudIsChosen) {
  AddPty("ttyUSB0");
  termios Cooked{};
  ::tcgetattr(Pty("ttyUSB0").Slave, &Cooked);
  Cooked.c_oflag = OPOST | ONLCR;
  ::tcsetattr(Pty("ttyUSB0").Slave, TCSANOW, &Cooked);
  Link = TSerialLink(Folder);
  ASSERT_TRUE(Link.OpenPort("ttyUSB0", 1));
  Scripted.Binary = [] { return true; };
  Devices.Run = &Scripted;
  int64_t Start = 0, End = 0;
  EXPECT_EQ(ProbeSerialWrite(Start, End), 0u);
  EXPECT_EQ(Drain("ttyUSB0"), Range(0x01, 0x10));
}

// A port as the system leaves it (a pseudo-terminal keeps the default line settings of a real
// port: OPOST with ONLCR), opened with no baud chosen: every frame reaches the wire as its 16 bytes.
TEST_F(SerialFolder, BinaryFramesLeaveUntranslatedOnAPortWithDefaultSettings) {
  const int Master = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(Master, 0) << std::strerror(errno);
  ASSERT_EQ(::grantpt(Master), 0);
  ASSERT_EQ(::unlockpt(Master), 0);
  const char* SlaveName = ::ptsname(Master);
  ASSERT_NE(SlaveName, nullptr);
  // The slave stays open here so that the line settings live on after the link closes the port.
  const int Slave = ::open(SlaveName, O_RDWR | O_NOCTTY);
  ASSERT_GE(Slave, 0) << std::strerror(errno);
  termios Before{};
  ASSERT_EQ(::tcgetattr(Slave, &Before), 0);
  ASSERT_TRUE((Before.c_oflag & OPOST) && (Before.c_oflag & ONLCR)) << "not the default settings";
  fs::create_symlink(SlaveName, Folder + "/ttyUSB0");
  Ptys.emplace_back("ttyUSB0", TPty{Master, Slave});

  Link = TSerialLink(Folder);
  ASSERT_TRUE(Link.OpenPort("ttyUSB0", -1));
  Scripted.Binary = [] { return true; };
  Devices.Run = &Scripted;
  DevicesRunStarting(platform::ReadCounter());
  std::vector<uint8_t> Expected;
  for (int Frame = 0; Frame < 50; ++Frame) {
    int64_t Start = 0, End = 0;
    ASSERT_EQ(ProbeSerialWrite(Start, End), 0u);
    const std::vector<uint8_t> One = Range(0x01, 0x10);
    Expected.insert(Expected.end(), One.begin(), One.end());
  }
  const std::vector<uint8_t> Sent = Drain("ttyUSB0");
  EXPECT_EQ(Sent.size(), 800u);
  EXPECT_EQ(Sent, Expected);

  // Nothing else of the port's settings changed.
  termios After{};
  ASSERT_EQ(::tcgetattr(Slave, &After), 0);
  EXPECT_EQ(After.c_oflag, Before.c_oflag & ~static_cast<tcflag_t>(OPOST));
  EXPECT_EQ(After.c_iflag, Before.c_iflag);
  EXPECT_EQ(After.c_cflag, Before.c_cflag);
  EXPECT_EQ(After.c_lflag, Before.c_lflag);
  EXPECT_EQ(std::vector<cc_t>(After.c_cc, After.c_cc + NCCS), std::vector<cc_t>(Before.c_cc, Before.c_cc + NCCS));
}

TEST_F(SerialFolder, WritesStartAtLeastThreeMillisecondsApartAndTheFirstOfARunDoesNotWait) {
  AddPty("ttyUSB0");
  Link = TSerialLink(Folder);
  ASSERT_TRUE(Link.OpenPort("ttyUSB0", -1));
  int Pumps = 0;
  Scripted.Pump = [&] { ++Pumps; };
  Devices.RunObserver = &Scripted;
  const int64_t Spacing = Engine.PerfFrequency * 3 / 1000;

  const int64_t RunStart = platform::ReadCounter();
  DevicesRunStarting(RunStart);
  int64_t Starts[4] = {};
  for (int64_t& Start : Starts) {
    int64_t End = 0;
    ASSERT_EQ(ProbeSerialWrite(Start, End), 0u);
    EXPECT_EQ(Devices.SerialNextWrite, Start + Spacing);
  }
  EXPECT_LT(Starts[0] - RunStart, Spacing) << "the first write of a run waited";
  for (int I = 1; I < 4; ++I) EXPECT_GE(Starts[I] - Starts[I - 1], Spacing);
  EXPECT_EQ(Pumps, 0) << "a wait shorter than 1/32 s pumped messages";

  // A long wait pumps while more than 1/32 s is left and still ends at the target.
  const int64_t Target = platform::ReadCounter() + Engine.PerfFrequency / 8;
  Devices.SerialNextWrite = Target;
  int64_t Start = 0, End = 0;
  EXPECT_EQ(ProbeSerialWrite(Start, End), 0u);
  EXPECT_GT(Pumps, 0);
  EXPECT_GE(Start, Target);
  EXPECT_EQ(Drain("ttyUSB0").size(), 5u * 16u);
}

TEST_F(SerialFolder, NoPortGivesSixWithCountersUntouched) {
  int64_t Start = 0, End = 0;
  const int64_t Next = Devices.SerialNextWrite = 12345;
  EXPECT_EQ(ProbeSerialWrite(Start, End), 6u);
  EXPECT_EQ(Start, 0);
  EXPECT_EQ(End, 0);
  EXPECT_EQ(Devices.SerialNextWrite, Next);
}

TEST_F(SerialFolder, FailedWriteGivesItsErrorAndStillMovesTheSpacingClock) {
  AddPty("ttyUSB0");
  Link = TSerialLink(Folder);
  ASSERT_TRUE(Link.OpenPort("ttyUSB0", -1));
  ::close(Pty("ttyUSB0").Master);  // the line hangs up: writes fail with EIO
  Pty("ttyUSB0").Master = -1;
  Devices.SerialNextWrite = platform::ReadCounter();
  int64_t Start = 0, End = 0;
  EXPECT_EQ(ProbeSerialWrite(Start, End), static_cast<uint32_t>(EIO));
  EXPECT_GT(Start, 0);
  EXPECT_EQ(Devices.SerialNextWrite, Start + Engine.PerfFrequency * 3 / 1000);
}

TEST_F(SerialFolder, PortChangedDuringTheWaitIsReadAfresh) {
  AddPty("ttyUSB0");
  AddPty("ttyUSB1");
  Link = TSerialLink(Folder);
  ASSERT_TRUE(Link.OpenPort("ttyUSB0", -1));
  int64_t Start = 0, End = 0;

  // A handler run from the pump closes the port: the write fails with a status.
  Scripted.Pump = [&] { Link.ClosePort(); };
  Devices.RunObserver = &Scripted;
  Devices.SerialNextWrite = platform::ReadCounter() + Engine.PerfFrequency / 10;
  EXPECT_EQ(ProbeSerialWrite(Start, End), 6u);
  EXPECT_TRUE(Drain("ttyUSB0").empty());

  // ...or picks another port, which then receives the frame.
  ASSERT_TRUE(Link.OpenPort("ttyUSB0", -1));
  Scripted.Pump = [&] { Link.SerialComboChange("ttyUSB1", -1); };
  Devices.RunObserver = &Scripted;
  Devices.SerialNextWrite = platform::ReadCounter() + Engine.PerfFrequency / 10;
  EXPECT_EQ(ProbeSerialWrite(Start, End), 0u);
  EXPECT_TRUE(Drain("ttyUSB0").empty());
  EXPECT_EQ(Drain("ttyUSB1"), Range(0x31, 0x40));
}

}  // namespace
