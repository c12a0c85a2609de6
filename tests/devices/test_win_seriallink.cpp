// Guards the serial link on Windows against a wrong baud choice or lost line settings, a port left
// open by a change of pick, frames that arrive other than written, writes closer than 3 ms at the
// performance counter's frequency, and a missing or vanished port not reported. The ports are COM
// ports that wine maps to pseudo-terminals (tests/platform/wine_serial_ports.py); without them only
// the cases that need no port run.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ScriptedRun.h"
#include "common/WineSerialPorts.h"
#include "devices/Devices.h"
#include "devices/SerialLink.h"
#include "engine/Engine.h"
#include "platform/Counter.h"
#include "platform/SerialPort.h"

namespace {

using velmora_test::After;
using velmora_test::Captured;
using velmora_test::TMappedPort;

std::vector<uint8_t> Range(uint8_t First, uint8_t Last) {
  std::vector<uint8_t> Bytes;
  for (int B = First; B <= Last; ++B) Bytes.push_back(static_cast<uint8_t>(B));
  return Bytes;
}

HANDLE Open() { return reinterpret_cast<HANDLE>(Devices.SerialPort); }

// Every setting of a line, in a form that tests compare and print.
std::vector<unsigned> DcbFields(const DCB& S) {
  return {S.BaudRate,
          S.fBinary,
          S.fParity,
          S.fOutxCtsFlow,
          S.fOutxDsrFlow,
          S.fDtrControl,
          S.fDsrSensitivity,
          S.fTXContinueOnXoff,
          S.fOutX,
          S.fInX,
          S.fErrorChar,
          S.fNull,
          S.fRtsControl,
          S.fAbortOnError,
          S.XonLim,
          S.XoffLim,
          S.ByteSize,
          S.Parity,
          S.StopBits,
          static_cast<unsigned char>(S.XonChar),
          static_cast<unsigned char>(S.XoffChar),
          static_cast<unsigned char>(S.ErrorChar),
          static_cast<unsigned char>(S.EofChar),
          static_cast<unsigned char>(S.EvtChar)};
}

class WinSerialLinkBase : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine = {};
    CalibrateCounter();
    Devices = {};
  }
  void TearDown() override {
    Link.ClosePort();
    Devices = {};
  }
  TSerialLink Link;
  velmora_test::TScriptedRun Scripted;  // the run the serial probe sees, when a test sets it
};

class WinSerialLink : public WinSerialLinkBase {
 protected:
  std::vector<TMappedPort> Ports = velmora_test::MappedPorts();

  void SetUp() override {
    WinSerialLinkBase::SetUp();
    if (Ports.size() < 3) GTEST_SKIP() << "no COM ports mapped to pseudo-terminals: run through wine_serial_ports.py";
  }
  static std::size_t CapturedSoFar(const TMappedPort& Port) { return Captured(Port, 0).size(); }

  // Leaves the port's line at 9600 baud, 7 data bits, even parity, two stop bits, with hardware
  // flow control, through a handle of the test's own; gives the settings the port then reports.
  static DCB LeaveAtNineThousandSixHundredSevenEvenTwo(const TMappedPort& Port) {
    DCB State{};
    State.DCBlength = sizeof State;
    const HANDLE Handle = CreateFileA(("\\\\.\\" + Port.Name).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(Handle, INVALID_HANDLE_VALUE) << Port.Name;
    if (Handle == INVALID_HANDLE_VALUE) return State;
    EXPECT_TRUE(GetCommState(Handle, &State));
    State.BaudRate = 9600;
    State.ByteSize = 7;
    State.Parity = EVENPARITY;
    State.StopBits = TWOSTOPBITS;
    State.fOutxCtsFlow = TRUE;
    State.fRtsControl = RTS_CONTROL_HANDSHAKE;
    EXPECT_TRUE(SetCommState(Handle, &State));
    EXPECT_TRUE(GetCommState(Handle, &State));
    CloseHandle(Handle);
    return State;
  }
};

TEST_F(WinSerialLink, TheScanListsBothEndsOfTheRangeAndClosesTheOpenPortFirst) {
  ASSERT_TRUE(Link.OpenPort(Ports[0].Name, -1));
  const std::vector<std::string> Found = Link.ScanPorts();
  for (const TMappedPort& Port : Ports)
    EXPECT_NE(std::find(Found.begin(), Found.end(), Port.Name), Found.end()) << Port.Name;
  EXPECT_TRUE(std::is_sorted(Found.begin(), Found.end(), [](const std::string& A, const std::string& B) {
    return std::stoi(A.substr(3)) < std::stoi(B.substr(3));
  }));
  EXPECT_EQ(Devices.SerialPort, platform::NoSerialPort);
  // Every listed name is one the link opens.
  for (const TMappedPort& Port : Ports) {
    EXPECT_TRUE(Link.OpenPort(Port.Name, -1)) << Port.Name;
    EXPECT_NE(Devices.SerialPort, platform::NoSerialPort);
  }
}

TEST_F(WinSerialLink, TheBaudChoiceSetsEightNOneWithoutHandshakeAndKeepsEveryOtherField) {
  struct TCase {
    int BaudIndex;
    DWORD Baud;  // 0: no choice, the line stays as it was
  } Cases[] = {{0, 19200}, {1, 115200}, {-1, 0}};
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.BaudIndex);
    DCB Expected = LeaveAtNineThousandSixHundredSevenEvenTwo(Ports[1]);
    ASSERT_EQ(Expected.BaudRate, 9600u);
    ASSERT_TRUE(Expected.fOutxCtsFlow);
    if (Case.Baud != 0) {
      Expected.BaudRate = Case.Baud;
      Expected.ByteSize = 8;
      Expected.Parity = NOPARITY;
      Expected.StopBits = ONESTOPBIT;
      // and no handshake: the CTS flow control the port was left with goes
      Expected.fOutxCtsFlow = FALSE;
      Expected.fOutxDsrFlow = FALSE;
      Expected.fDsrSensitivity = FALSE;
      Expected.fDtrControl = DTR_CONTROL_ENABLE;
      Expected.fRtsControl = RTS_CONTROL_ENABLE;
      Expected.fOutX = FALSE;
      Expected.fInX = FALSE;
    }
    ASSERT_TRUE(Link.OpenPort(Ports[1].Name, Case.BaudIndex));
    DCB State{};
    State.DCBlength = sizeof State;
    ASSERT_TRUE(GetCommState(Open(), &State));
    EXPECT_EQ(DcbFields(State), DcbFields(Expected));
    COMMTIMEOUTS Timeouts{};
    ASSERT_TRUE(GetCommTimeouts(Open(), &Timeouts));
    if (Case.Baud != 0) {
      EXPECT_EQ(Timeouts.ReadIntervalTimeout, MAXDWORD);
      EXPECT_EQ(Timeouts.ReadTotalTimeoutMultiplier, 0u);
      EXPECT_EQ(Timeouts.ReadTotalTimeoutConstant, 0u);
    }
    // Whatever the choice, a write ends within the write time-out.
    EXPECT_EQ(Timeouts.WriteTotalTimeoutMultiplier, 0u);
    EXPECT_EQ(Timeouts.WriteTotalTimeoutConstant, static_cast<DWORD>(platform::SerialWriteTimeoutMs));
    Link.ClosePort();
  }
}

TEST_F(WinSerialLink, AChangeOfPickClosesTheOldPortAndOnlyScannedNamesOpen) {
  ASSERT_TRUE(Link.SerialComboChange(Ports[0].Name, -1));
  ASSERT_TRUE(Link.SerialComboChange(Ports[2].Name, -1));
  const std::size_t Before[2] = {CapturedSoFar(Ports[0]), CapturedSoFar(Ports[2])};
  Devices.SerialNextWrite = platform::ReadCounter();
  int64_t Start = 0, End = 0;
  ASSERT_EQ(ProbeSerialWrite(Start, End), 0u);
  EXPECT_EQ(After(Captured(Ports[2], Before[1] + 16), Before[1]), Range(0x31, 0x40));
  EXPECT_EQ(CapturedSoFar(Ports[0]), Before[0]) << "the frame went to the old pick";

  // "No Serial Port" closes and opens nothing.
  EXPECT_TRUE(Link.SerialComboChange("", -1));
  EXPECT_EQ(Devices.SerialPort, platform::NoSerialPort);

  // Names the scan never lists do not open, a path to a real port included; nor does a port that
  // is not there. The pick is then cleared: no port stays open.
  for (const std::string& Name :
       {std::string("COM0"), std::string("COM256"), std::string("COM01"), "\\\\.\\" + Ports[0].Name,
        "..\\" + Ports[0].Name, Ports[0].Name + " ", std::string("COM254")}) {
    ASSERT_TRUE(Link.OpenPort(Ports[0].Name, -1));
    EXPECT_FALSE(Link.SerialComboChange(Name, -1)) << Name;
    EXPECT_EQ(Devices.SerialPort, platform::NoSerialPort) << Name;
  }
}

TEST_F(WinSerialLink, TheFrameIsBinaryOrCharactersAndArrivesWhole) {
  ASSERT_TRUE(Link.OpenPort(Ports[0].Name, 1));
  struct TCase {
    std::function<bool()> XmitBinary;
    std::vector<uint8_t> Expected;
  } Cases[] = {
      {[] { return true; }, Range(0x01, 0x10)},  // 0x0A and 0x0D included: nothing is translated
      {[] { return false; }, Range(0x31, 0x40)},
      {nullptr, Range(0x31, 0x40)},  // no choice made
  };
  for (const TCase& Case : Cases) {
    const std::size_t Before = CapturedSoFar(Ports[0]);
    Scripted.Binary = Case.XmitBinary;
    Devices.Run = &Scripted;
    Devices.SerialNextWrite = platform::ReadCounter();
    int64_t Start = 0, End = 0;
    ASSERT_EQ(ProbeSerialWrite(Start, End), 0u);
    EXPECT_LE(Start, End);
    EXPECT_EQ(After(Captured(Ports[0], Before + 16), Before), Case.Expected);
  }
}

TEST_F(WinSerialLink, WritesStartThreeMillisecondsApartInPerformanceCounterTicks) {
  LARGE_INTEGER Frequency{};
  ASSERT_TRUE(QueryPerformanceFrequency(&Frequency));
  ASSERT_EQ(Engine.PerfFrequency, Frequency.QuadPart);
  const int64_t Spacing = static_cast<int64_t>(std::nearbyint(static_cast<long double>(Frequency.QuadPart) * 0.003L));
  ASSERT_TRUE(Link.OpenPort(Ports[1].Name, 0));
  int Pumps = 0;
  Scripted.Pump = [&] { ++Pumps; };
  Devices.RunObserver = &Scripted;
  const std::size_t Before = CapturedSoFar(Ports[1]);

  DevicesRunStarting(platform::ReadCounter());
  int64_t Starts[4] = {};
  for (int64_t& Start : Starts) {
    int64_t End = 0;
    ASSERT_EQ(ProbeSerialWrite(Start, End), 0u);
    EXPECT_EQ(Devices.SerialNextWrite, Start + Spacing);
  }
  for (int I = 1; I < 4; ++I) EXPECT_GE(Starts[I] - Starts[I - 1], Spacing);
  EXPECT_EQ(Pumps, 0) << "a wait shorter than 1/32 s pumped messages";

  // A long wait pumps while more than 1/32 s is left and still ends at the target.
  const int64_t Target = platform::ReadCounter() + Frequency.QuadPart / 8;
  Devices.SerialNextWrite = Target;
  int64_t Start = 0, End = 0;
  EXPECT_EQ(ProbeSerialWrite(Start, End), 0u);
  EXPECT_GT(Pumps, 0);
  EXPECT_GE(Start, Target);
  EXPECT_EQ(After(Captured(Ports[1], Before + 80), Before).size(), 80u);
}

TEST_F(WinSerialLink, AFailedWriteGivesTheSystemsErrorAndStillMovesTheSpacingClock) {
  ASSERT_TRUE(Link.OpenPort(Ports[0].Name, -1));
  CloseHandle(Open());  // the port's handle goes behind the link's back
  Devices.SerialNextWrite = platform::ReadCounter();
  int64_t Start = 0, End = 0;
  EXPECT_EQ(ProbeSerialWrite(Start, End), static_cast<uint32_t>(ERROR_INVALID_HANDLE));
  EXPECT_GT(Start, 0);
  EXPECT_EQ(Devices.SerialNextWrite,
            Start + static_cast<int64_t>(std::nearbyint(static_cast<long double>(Engine.PerfFrequency) * 0.003L)));
  Devices.SerialPort = platform::NoSerialPort;
}

TEST_F(WinSerialLink, APortClosedOrChangedDuringTheWaitIsReadAfresh) {
  ASSERT_TRUE(Link.OpenPort(Ports[0].Name, -1));
  const std::size_t Before[2] = {CapturedSoFar(Ports[0]), CapturedSoFar(Ports[2])};
  int64_t Start = 0, End = 0;

  Scripted.Pump = [&] { Link.ClosePort(); };
  Devices.RunObserver = &Scripted;
  Devices.SerialNextWrite = platform::ReadCounter() + Engine.PerfFrequency / 10;
  EXPECT_EQ(ProbeSerialWrite(Start, End), 6u);

  ASSERT_TRUE(Link.OpenPort(Ports[0].Name, -1));
  Scripted.Pump = [&] { Link.SerialComboChange(Ports[2].Name, -1); };
  Devices.RunObserver = &Scripted;
  Devices.SerialNextWrite = platform::ReadCounter() + Engine.PerfFrequency / 10;
  EXPECT_EQ(ProbeSerialWrite(Start, End), 0u);
  EXPECT_EQ(After(Captured(Ports[2], Before[1] + 16), Before[1]), Range(0x31, 0x40));
  EXPECT_EQ(CapturedSoFar(Ports[0]), Before[0]);
}

using WinSerialProbe = WinSerialLinkBase;

TEST_F(WinSerialProbe, NoPortGivesSixWithTheCountersUntouched) {
  int64_t Start = 0, End = 0;
  const int64_t Next = Devices.SerialNextWrite = 12345;
  EXPECT_EQ(ProbeSerialWrite(Start, End), 6u);
  EXPECT_EQ(Start, 0);
  EXPECT_EQ(End, 0);
  EXPECT_EQ(Devices.SerialNextWrite, Next);
  // A pick that does not open leaves no port either.
  EXPECT_FALSE(Link.OpenPort("COM254", 0));
  EXPECT_EQ(ProbeSerialWrite(Start, End), 6u);
}

}  // namespace
