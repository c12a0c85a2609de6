// Guards the Windows serial port's file and comm calls against wrong line settings or time-outs,
// lost or altered bytes, ports missed by the scan and failures reported as success, on COM ports
// that the wine prefix maps to pseudo-terminals (tests/common/WineSerialPorts.h).
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/WineSerialPorts.h"
#include "platform/SerialPort.h"

namespace {

using velmora_test::After;
using velmora_test::Captured;
using velmora_test::TMappedPort;

std::vector<uint8_t> Frames(uint8_t First, int Count) {
  std::vector<uint8_t> Bytes;
  for (int F = 0; F < Count; ++F)
    for (int I = 0; I < 16; ++I) Bytes.push_back(static_cast<uint8_t>(First + I));
  return Bytes;
}

std::vector<uint8_t> Frame(uint8_t First) { return Frames(First, 1); }

class WinSerial : public ::testing::Test {
 protected:
  std::vector<TMappedPort> Ports = velmora_test::MappedPorts();
  platform::TSerialHandle Port = platform::NoSerialPort;

  void SetUp() override {
    if (Ports.size() < 2) GTEST_SKIP() << "no COM ports mapped to pseudo-terminals: run through wine_serial_ports.py";
  }
  void TearDown() override { Close(); }

  // Opens a mapped port through the platform calls alone: exclusive open, queues, line settings.
  bool OpenPort(const TMappedPort& Mapped, uint32_t Baud) {
    Close();
    Port = platform::OpenSerialPort(platform::SerialPortPath(platform::DefaultSerialFolder, Mapped.Name));
    if (Port == platform::NoSerialPort) return false;
    platform::SetupSerialQueues(Port, 1026, 255);
    EXPECT_TRUE(platform::ApplyLineSettings(Port, Baud));
    return true;
  }
  void Close() {
    platform::CloseSerialPort(Port);
    Port = platform::NoSerialPort;
  }
  HANDLE Open() const { return reinterpret_cast<HANDLE>(Port); }
  static std::size_t CapturedSoFar(const TMappedPort& Mapped) { return Captured(Mapped, 0).size(); }
};

TEST_F(WinSerial, TheScanFindsTheMappedPortsInAscendingOrder) {
  const std::vector<std::string> Found = platform::ScanSerialPorts(platform::DefaultSerialFolder);
  for (const TMappedPort& Mapped : Ports)
    EXPECT_NE(std::find(Found.begin(), Found.end(), Mapped.Name), Found.end()) << Mapped.Name;
  EXPECT_TRUE(std::is_sorted(Found.begin(), Found.end(), [](const std::string& A, const std::string& B) {
    return std::stoi(A.substr(3)) < std::stoi(B.substr(3));
  }));
  for (const std::string& Name : Found) EXPECT_TRUE(platform::IsSerialPortName(Name)) << Name;
  // Every port the scan opened is closed again: the exclusive open succeeds.
  ASSERT_TRUE(OpenPort(Ports[0], 0));
}

TEST(WinSerialNames, AreComOneToTwoHundredFiftyFive) {
  for (const char* Name : {"COM1", "COM9", "COM10", "COM200", "COM255"})
    EXPECT_TRUE(platform::IsSerialPortName(Name)) << Name;
  for (const char* Name : {"COM0", "COM256", "COM01", "COM", "COM1 ", "LPT1", "..\\COM1", "com1"})
    EXPECT_FALSE(platform::IsSerialPortName(Name)) << Name;
  EXPECT_EQ(platform::SerialPortPath(platform::DefaultSerialFolder, "COM12"), "\\\\.\\COM12");
}

TEST_F(WinSerial, NineteenThousandTwoHundredIsSetWithTheTimeouts) {
  ASSERT_TRUE(OpenPort(Ports[0], 19200));
  DCB State{};
  State.DCBlength = sizeof State;
  ASSERT_TRUE(GetCommState(Open(), &State));
  EXPECT_EQ(State.BaudRate, 19200u);
  EXPECT_EQ(State.ByteSize, 8);
  EXPECT_EQ(State.Parity, NOPARITY);
  EXPECT_EQ(State.StopBits, ONESTOPBIT);
  COMMTIMEOUTS Timeouts{};
  ASSERT_TRUE(GetCommTimeouts(Open(), &Timeouts));
  EXPECT_EQ(Timeouts.ReadIntervalTimeout, MAXDWORD);
  EXPECT_EQ(Timeouts.ReadTotalTimeoutMultiplier, 0u);
  EXPECT_EQ(Timeouts.ReadTotalTimeoutConstant, 0u);
  // A write that the port does not take ends: a port held by flow control fails the pass.
  EXPECT_EQ(Timeouts.WriteTotalTimeoutMultiplier, 0u);
  EXPECT_EQ(Timeouts.WriteTotalTimeoutConstant, static_cast<DWORD>(platform::SerialWriteTimeoutMs));
  // A three-wire line: no handshake.
  EXPECT_FALSE(State.fOutxCtsFlow);
  EXPECT_FALSE(State.fOutxDsrFlow);
  EXPECT_FALSE(State.fOutX);
  EXPECT_FALSE(State.fInX);
  EXPECT_EQ(State.fRtsControl, static_cast<DWORD>(RTS_CONTROL_ENABLE));
}

TEST_F(WinSerial, OneHundredFifteenThousandTwoHundredIsSetAndKeptWithNoChoice) {
  ASSERT_TRUE(OpenPort(Ports[1], 115200));
  ASSERT_TRUE(OpenPort(Ports[1], 0));
  DCB State{};
  State.DCBlength = sizeof State;
  ASSERT_TRUE(GetCommState(Open(), &State));
  EXPECT_EQ(State.BaudRate, 115200u);  // no choice: what the port had
  EXPECT_EQ(State.ByteSize, 8);
}

TEST_F(WinSerial, BinaryFramesReachTheOtherEndWhole) {
  ASSERT_TRUE(OpenPort(Ports[0], 115200));
  const std::size_t Before = CapturedSoFar(Ports[0]);
  const std::vector<uint8_t> Binary = Frame(0x01);
  for (int Pass = 0; Pass < 5; ++Pass) ASSERT_EQ(platform::WriteSerial(Port, Binary.data(), Binary.size()), 0u);
  EXPECT_EQ(After(Captured(Ports[0], Before + 80), Before), Frames(0x01, 5));
}

TEST_F(WinSerial, CharacterFramesReachTheOtherEndWithTheSettingsKept) {
  ASSERT_TRUE(OpenPort(Ports[1], 0));
  const std::size_t Before = CapturedSoFar(Ports[1]);
  const std::vector<uint8_t> Text = Frame(0x31);
  for (int Pass = 0; Pass < 2; ++Pass) ASSERT_EQ(platform::WriteSerial(Port, Text.data(), Text.size()), 0u);
  EXPECT_EQ(After(Captured(Ports[1], Before + 32), Before), Frames(0x31, 2));
}

// The open asks for share mode 0; the refusal of a second open is the Windows serial driver's,
// which wine does not reproduce on a pseudo-terminal, so only the reopen after a close is checked.
TEST_F(WinSerial, AClosedPortOpensAgain) {
  ASSERT_TRUE(OpenPort(Ports[0], 19200));
  Close();
  ASSERT_TRUE(OpenPort(Ports[0], 19200));
}

TEST_F(WinSerial, APortThatIsNotThereDoesNotOpen) {
  EXPECT_EQ(platform::OpenSerialPort(platform::SerialPortPath(platform::DefaultSerialFolder, "COM254")),
            platform::NoSerialPort);
}

TEST_F(WinSerial, AFailedWriteGivesTheSystemsError) {
  ASSERT_TRUE(OpenPort(Ports[0], 19200));
  CloseHandle(Open());  // the handle of a closed port
  const std::vector<uint8_t> Binary = Frame(0x01);
  EXPECT_EQ(platform::WriteSerial(Port, Binary.data(), Binary.size()), static_cast<uint32_t>(ERROR_INVALID_HANDLE));
  Port = platform::NoSerialPort;
}

}  // namespace
