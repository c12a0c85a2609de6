// Guards against a probe calling the wrong entry point or with wrong arguments, timing its
// set-up or buffers along with the call, losing the DAC frame alternation or the fast-scan
// set-up and reset, and mangling the port-I/O status.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "SimFixture.h"
#include "common/CatalogueNames.h"
#include "devices/Pings.h"
#include "devices/Probes.h"
#include "devices/SerialLink.h"

namespace {

constexpr int32_t Device = 3;  // a device index other than 0 shows that the probe passes the global

class TProbeTest : public TSimFixture {
 protected:
  uint32_t Handle = 0;

  void SetUp() override {
    TSimFixture::SetUp();
    if (HasFatalFailure()) return;
    SetDeviceMask(1u << Device);
    Devices.UsbDeviceIndex = Device;
    Handle = Libraries.ZarEth.ZUK_Connect("127.0.0.1", 0);
    ASSERT_NE(Handle, 0u);
    Devices.EthHandle = Handle;
    Devices.PciCard = 0;
    Usb.ClearLog();
    Eth.ClearLog();
    SimWdm_ClearLog();
  }

  // Runs Probe once with both counter outputs zeroed first, as the run does; the callers check
  // what the outputs and the call log say.
  static uint32_t Pass(TProbeProc Probe, int64_t& Start, int64_t& End) {
    Start = 0;
    End = 0;
    return Probe(Start, End);
  }
};

std::vector<uint8_t> Bytes(const void* Data, std::size_t Size) {
  const auto* P = static_cast<const uint8_t*>(Data);
  return {P, P + Size};
}

std::vector<uint8_t> Zeros(std::size_t Size) { return std::vector<uint8_t>(Size, 0); }

std::vector<uint8_t> FrameBytes(const std::array<TDacEntry, 16>& Frame) { return Bytes(Frame.data(), 64); }

enum TLib { LibUsb, LibEth, LibWdm };

struct TCallCase {
  const char* Label;
  TProbeProc Probe;
  TLib Lib;
  const char* Entry;
  std::vector<int64_t> Args;  // the handle is filled in for the Ethernet cases
  std::vector<uint8_t> Data;  // buffers as the library saw them on entry (first 64 bytes)
};

const double Hz = 10000.0;

const TCallCase CallCases[] = {
    {"DioWriteAll", ProbeDioWriteAll, LibUsb, "DIO_WriteAll", {Device, 1}, Zeros(12)},
    {"DioReadAll", ProbeDioReadAll, LibUsb, "DIO_ReadAll", {Device, 1}, Zeros(12)},
    {"DacDioWriteAll", ProbeDacDioWriteAll, LibUsb, "DACDIO_WriteAll", {Device, 1, 1}, Zeros(6)},
    {"DacDirect", ProbeDacDirect, LibUsb, "DACDirect", {Device, 0, 32768}, {}},
    {"AdcGetScan", ProbeAdcGetScan, LibUsb, "ADC_GetScan", {Device, 1}, Zeros(64)},
    {"AdcGetScanV", ProbeAdcGetScanV, LibUsb, "ADC_GetScanV", {Device, 1}, Zeros(64)},
    {"AdcSetCalAuto", ProbeAdcSetCalAuto, LibUsb, "ADC_SetCal", {Device, 1}, Bytes(":AUTO:", 7)},
    {"CtrOutputFreq", ProbeCtrOutputFreq, LibUsb, "CTR_StartOutputFreq", {Device, 0, 1}, Bytes(&Hz, sizeof Hz)},
    {"EthDioWriteAll", ProbeEthDioWriteAll, LibEth, "ZUK_DIO_WriteAll", {0, 1, 6, 1}, Zeros(6)},
    {"EthDioReadAll", ProbeEthDioReadAll, LibEth, "ZUK_DIO_ReadAll", {0, 1, 6, 1}, Zeros(6)},
    {"RelInPortB", ProbeRelInPortB, LibWdm, "RelInPortB", {0, 0}, {}},
    {"RelOutPortB", ProbeRelOutPortB, LibWdm, "RelOutPortB", {0, 0, 0}, {}},
};

void PrintTo(const TCallCase& Case, std::ostream* Out) { *Out << Case.Label; }

class TProbeCallTest : public TProbeTest, public ::testing::WithParamInterface<TCallCase> {
 protected:
  std::vector<TSimCall> Calls(TLib Lib) const {
    if (Lib == LibUsb) return Usb.Calls();
    if (Lib == LibEth) return Eth.Calls();
    return WdmCalls();
  }
  void SetStatus(const TCallCase& Case, uint32_t Status) {
    if (Case.Lib == LibUsb) {
      ASSERT_TRUE(SetUsbStatus(Case.Entry, Status));
    } else if (Case.Lib == LibEth) {
      ASSERT_TRUE(SetEthStatus(Case.Entry, Status));
    } else if (std::strcmp(Case.Entry, "RelInPortB") == 0) {
      SimWdm_SetInPortResult(static_cast<int32_t>(Status));
    } else {
      SimWdm_SetOutPortResult(static_cast<int32_t>(Status));
    }
  }
};

// Two passes: the second must see fresh zero-filled buffers and a fresh count even though the
// library wrote into the first pass's (the substitutes fill read buffers and the count is
// overwritten below).
TEST_P(TProbeCallTest, MakesExactlyItsCallWithItsArgumentsBetweenTheTwoReads) {
  const TCallCase& Case = GetParam();
  SetCountWriteBack(2);
  std::vector<int64_t> Args = Case.Args;
  if (Case.Lib == LibEth) Args[0] = Handle;
  for (int PassNo = 0; PassNo < 2; ++PassNo) {
    int64_t Start = 0, End = 0;
    EXPECT_EQ(Pass(Case.Probe, Start, End), 0u);
    const std::vector<TSimCall> Log = Calls(Case.Lib);
    ASSERT_EQ(Log.size(), static_cast<std::size_t>(PassNo + 1));
    const TSimCall& Call = Log.back();
    EXPECT_STREQ(Call.Name, Case.Entry);
    EXPECT_EQ(ArgsOf(Call), Args);
    EXPECT_EQ(DataOf(Call), Case.Data);
    // Buffers the table lists as zeros must be zero-filled over their full size, not only the
    // logged first 64 bytes.
    const bool ZeroData = std::all_of(Case.Data.begin(), Case.Data.end(), [](uint8_t B) { return B == 0; });
    EXPECT_EQ(Call.BufferZero, ZeroData ? 1 : 0);
    EXPECT_LE(Start, Call.TimeNs);
    EXPECT_LE(Call.TimeNs, End);
  }
  // Nothing went to the other libraries.
  for (TLib Other : {LibUsb, LibEth, LibWdm}) {
    if (Other != Case.Lib) {
      EXPECT_TRUE(Calls(Other).empty());
    }
  }
}

TEST_P(TProbeCallTest, ReturnsTheStatusOfTheCall) {
  const TCallCase& Case = GetParam();
  SetStatus(Case, 1167);
  int64_t Start = 0, End = 0;
  EXPECT_EQ(Pass(Case.Probe, Start, End), 1167u);
  EXPECT_NE(Start, 0);  // a failed call is still timed
  EXPECT_LE(Start, End);
}

INSTANTIATE_TEST_SUITE_P(Probes, TProbeCallTest, ::testing::ValuesIn(CallCases),
                         [](const auto& Info) { return std::string(Info.param.Label); });

TEST_F(TProbeTest, PortStatusIsTheLowSixteenBitsOfTheResult) {
  struct TCase {
    int32_t Result;
    uint32_t Status;
  };
  for (const TCase& Case : {TCase{0x12345, 0x2345}, TCase{0x70000, 0}, TCase{-1, 0xFFFF}, TCase{0x8001, 0x8001}}) {
    SimWdm_SetInPortResult(Case.Result);
    SimWdm_SetOutPortResult(Case.Result);
    int64_t Start = 0, End = 0;
    EXPECT_EQ(Pass(ProbeRelInPortB, Start, End), Case.Status) << std::hex << Case.Result;
    EXPECT_EQ(Pass(ProbeRelOutPortB, Start, End), Case.Status) << std::hex << Case.Result;
  }
}

TEST_F(TProbeTest, DacMultiDirectAlternatesFramesAcrossRunsWithRangeSetOutsideTheTiming) {
  std::vector<std::vector<uint8_t>> Frames;
  for (int Run = 0; Run < 2; ++Run) {
    for (int PassNo = 0; PassNo < (Run == 0 ? 3 : 1); ++PassNo) {
      Usb.ClearLog();
      int64_t Start = 0, End = 0;
      EXPECT_EQ(Pass(ProbeDacMultiDirect, Start, End), 0u);
      const std::vector<TSimCall> Log = Usb.Calls();
      ASSERT_EQ(Log.size(), 2u);
      EXPECT_STREQ(Log[0].Name, "DACSetBoardRange");
      EXPECT_EQ(ArgsOf(Log[0]), (std::vector<int64_t>{Device, 0}));
      EXPECT_LT(Log[0].TimeNs, Start);
      EXPECT_STREQ(Log[1].Name, "DACMultiDirect");
      EXPECT_EQ(ArgsOf(Log[1]), (std::vector<int64_t>{Device, 1, 16}));
      EXPECT_LE(Start, Log[1].TimeNs);
      EXPECT_LE(Log[1].TimeNs, End);
      Frames.push_back(DataOf(Log[1]));
    }
    DevicesRunEnded();
  }
  const auto Low = FrameBytes(DacFrameLow), Full = FrameBytes(DacFrameFull);
  EXPECT_EQ(Frames, (std::vector<std::vector<uint8_t>>{Low, Full, Low, Full}));
}

TEST_F(TProbeTest, DacFramesHoldChannelThenValue) {
  for (uint16_t K = 0; K < 16; ++K) {
    EXPECT_EQ(DacFrameLow[K].Channel, K);
    EXPECT_EQ(DacFrameLow[K].Value, K);
    EXPECT_EQ(DacFrameFull[K].Channel, K);
    EXPECT_EQ(DacFrameFull[K].Value, 0xFFFF);
  }
  // Channel first in memory: bytes 4..7 of the low frame are channel 1, value 1, little-endian.
  const std::vector<uint8_t> Low = FrameBytes(DacFrameLow);
  EXPECT_EQ(std::vector<uint8_t>(Low.begin() + 4, Low.begin() + 8), (std::vector<uint8_t>{1, 0, 1, 0}));
}

TEST_F(TProbeTest, DacMultiDirectAlternatesAlsoWhenTheCallFails) {
  SetUsbStatus("DACMultiDirect", 31);
  int64_t Start = 0, End = 0;
  EXPECT_EQ(Pass(ProbeDacMultiDirect, Start, End), 31u);
  EXPECT_EQ(Devices.DacToggle, 0);
  EXPECT_EQ(Pass(ProbeDacMultiDirect, Start, End), 31u);
  EXPECT_EQ(Devices.DacToggle, 1);
}

TEST_F(TProbeTest, FastScanIsSetUpOncePerRunAndResetOnceAtItsEnd) {
  const std::vector<std::string> OneRun = {"ADC_CSA_InitFastScanV", "ADC_CSA_GetFastScanV", "ADC_CSA_GetFastScanV",
                                           "ADC_CSA_GetFastScanV", "ADC_CSA_ResetFastScanV"};
  for (int Run = 0; Run < 2; ++Run) {
    Usb.ClearLog();
    for (int PassNo = 0; PassNo < 3; ++PassNo) {
      int64_t Start = 0, End = 0;
      EXPECT_EQ(Pass(ProbeAdcFastScanV, Start, End), 0u);
      const std::vector<TSimCall> Log = Usb.Calls();
      ASSERT_FALSE(Log.empty());
      EXPECT_LT(Log.front().TimeNs, Start);  // the set-up lies before the timed call
      EXPECT_LE(Start, Log.back().TimeNs);
      EXPECT_TRUE(Devices.FastScanReady);
    }
    DevicesRunEnded();
    EXPECT_FALSE(Devices.FastScanReady);
    EXPECT_FALSE(FastScanActive());
    EXPECT_EQ(Usb.Names(), OneRun) << "run " << Run;
    for (const TSimCall& Call : Usb.Calls()) EXPECT_EQ(ArgsOf(Call).front(), Device);
  }
  // A run of any other benchmark makes no fast-scan call.
  Usb.ClearLog();
  int64_t Start = 0, End = 0;
  Pass(ProbeDioWriteAll, Start, End);
  DevicesRunEnded();
  EXPECT_EQ(Usb.Names(), std::vector<std::string>{"DIO_WriteAll"});
}

TEST_F(TProbeTest, FailingFastScanSetUpIsRetriedEachPassWithoutReadingTheCounter) {
  SetUsbStatus("ADC_CSA_InitFastScanV", 1167);
  for (int PassNo = 0; PassNo < 3; ++PassNo) {
    int64_t Start = 0, End = 0;
    EXPECT_EQ(Pass(ProbeAdcFastScanV, Start, End), 1167u);
    EXPECT_EQ(Start, 0);
    EXPECT_EQ(End, 0);
    EXPECT_FALSE(Devices.FastScanReady);
  }
  DevicesRunEnded();
  EXPECT_EQ(Usb.Names(), std::vector<std::string>(3, "ADC_CSA_InitFastScanV"));
}

TEST_F(TProbeTest, NopCallsNothingAndEndsNoEarlierThanItStarts) {
  int64_t Start = 0, End = 0;
  EXPECT_EQ(Pass(ProbeNop, Start, End), 0u);
  EXPECT_NE(Start, 0);
  EXPECT_LE(Start, End);
  EXPECT_TRUE(Usb.Names().empty());
  EXPECT_TRUE(Eth.Names().empty());
  EXPECT_TRUE(WdmCalls().empty());
}

TEST(Registrations, SeventeenBenchmarksInOrderEachWithItsDeviceTest) {
  for (std::size_t I = 0; I < 17; ++I) {
    EXPECT_STREQ(Registrations[I].Name, velmora_test::CatalogueNames[I]) << I;
    EXPECT_NE(Registrations[I].Probe, nullptr) << I;
  }
  EXPECT_EQ(Registrations[3].Probe, &ProbeDacMultiDirect);
  EXPECT_EQ(Registrations[7].Probe, &ProbeAdcFastScanV);
  EXPECT_EQ(Registrations[12].Probe, &ProbeEthPing);
  EXPECT_EQ(Registrations[13].Probe, &ProbeRelInPortB);
  EXPECT_EQ(Registrations[15].Probe, &ProbeSerialWrite);
  EXPECT_EQ(Registrations[16].Probe, &ProbeNop);

  // Each name reaches the device its probe drives: with one device present, exactly its
  // benchmarks and "NOP" pass the run's test.
  struct TOnly {
    void (*Set)();
    std::size_t First, Last;
  };
  const TOnly Only[] = {{[] { Devices.UsbDeviceIndex = 0; }, 0, 9},
                        {[] { Devices.EthHandle = 1; }, 10, 12},
                        {[] { Devices.PciCard = 0; }, 13, 14},
                        {[] { Devices.SerialPort = 5; }, 15, 15}};
  for (const TOnly& Case : Only) {
    Devices = {};
    Case.Set();
    for (std::size_t I = 0; I < 17; ++I) {
      EXPECT_EQ(DeviceAvailable(Registrations[I].Name), (I >= Case.First && I <= Case.Last) || I == 16)
          << Registrations[I].Name;
    }
  }
  Devices = {};
}

}  // namespace
