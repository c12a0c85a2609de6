// Guards a serial write that blocks for ever: a port left with flow control that the other end
// holds (XOFF), or one that nobody drains, must fail the write with its status within the write
// time-out; and a chosen speed must leave the line without any flow control.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "engine/StatusMeanings.h"
#include "platform/SerialPort.h"

namespace {

// A pseudo-terminal: the test holds the master (the far end of the line), the port opens the slave.
class FlowControl : public ::testing::Test {
 protected:
  void SetUp() override {
    char Name[64];
    ASSERT_EQ(::openpty(&Master, &Slave, Name, nullptr, nullptr), 0);
    Path = Name;
    termios Settings{};
    ASSERT_EQ(::tcgetattr(Slave, &Settings), 0);
    Settings.c_iflag |= IXON;  // the port as another program left it: XON/XOFF on
    Settings.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    ASSERT_EQ(::tcsetattr(Slave, TCSANOW, &Settings), 0);
  }
  void TearDown() override {
    if (Port != platform::NoSerialPort) platform::CloseSerialPort(Port);
    ::close(Slave);
    ::close(Master);
  }
  // The far end sends XOFF: a port that honours it stops its output.
  void HoldLine() { ASSERT_EQ(::write(Master, "\x13", 1), 1); }

  int Master = -1, Slave = -1;
  std::string Path;
  platform::TSerialHandle Port = platform::NoSerialPort;
  const char Frame[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
};

TEST_F(FlowControl, APortLeftWithFlowControlAndHeldFailsTheWriteInTime) {
  Port = platform::OpenSerialPort(Path);
  ASSERT_NE(Port, platform::NoSerialPort);
  ASSERT_TRUE(platform::ApplyLineSettings(Port, 0));  // no speed chosen: the flow control stays
  HoldLine();
  ::usleep(20000);  // the line discipline takes the XOFF in
  const auto Start = std::chrono::steady_clock::now();
  const uint32_t Status = platform::WriteSerial(Port, Frame, sizeof Frame);
  const auto Waited = std::chrono::steady_clock::now() - Start;
  EXPECT_EQ(Status, platform::SerialWriteTimedOut);
  EXPECT_GE(Waited, std::chrono::milliseconds(platform::SerialWriteTimeoutMs - 10));
  EXPECT_NE(StatusMeaning(TStatusKind::SerialWrite, Status).find("flow control holds it"), std::string::npos);
}

TEST_F(FlowControl, AChosenSpeedTurnsEveryFlowControlOff) {
  Port = platform::OpenSerialPort(Path);
  ASSERT_NE(Port, platform::NoSerialPort);
  ASSERT_TRUE(platform::ApplyLineSettings(Port, 19200));
  termios Settings{};
  ASSERT_EQ(::tcgetattr(Slave, &Settings), 0);
  EXPECT_EQ(Settings.c_iflag & (IXON | IXOFF | IXANY), 0u);
  EXPECT_EQ(Settings.c_cflag & CRTSCTS, 0u);
  EXPECT_NE(Settings.c_cflag & CLOCAL, 0u);
  HoldLine();  // now only a byte like any other
  ::usleep(20000);
  EXPECT_EQ(platform::WriteSerial(Port, Frame, sizeof Frame), 0u);
  char Got[16] = {};
  EXPECT_EQ(::read(Master, Got, sizeof Got), 16);
}

// Nobody reads the far end: once the driver's queue is full a write waits for room, and fails in
// time instead of waiting for ever.
TEST_F(FlowControl, APortNobodyDrainsFailsTheWriteInTime) {
  Port = platform::OpenSerialPort(Path);
  ASSERT_NE(Port, platform::NoSerialPort);
  ASSERT_TRUE(platform::ApplyLineSettings(Port, 115200));
  uint32_t Status = 0;
  int Writes = 0;
  while (Status == 0 && Writes < 1'000'000) {
    Status = platform::WriteSerial(Port, Frame, sizeof Frame);
    ++Writes;
  }
  EXPECT_EQ(Status, platform::SerialWriteTimedOut) << "after " << Writes << " writes";
}

}  // namespace
