// Guards against detection picking the wrong USB device, skipping the closes, querying absent
// devices, leaking or dropping the Ethernet connection, calling a library that did not load, and
// labels that disagree with the device globals.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "SimFixture.h"
#include "devices/ConventionCheck.h"
#include "devices/Detection.h"
#include "devices/Probes.h"

namespace {

using TDetectionTest = TSimFixture;
using TTexts = std::vector<std::string>;

// One USB detection scenario: Mask has a bit set for each device index the simulator reports,
// Failing indices get query status 31, Queried is the expected query order, and Index is the
// expected UsbDeviceIndex, which is -1 when no device answers.
struct TUsbCase {
  const char* Label;
  uint32_t Mask;
  std::vector<int32_t> Failing;  // indices whose query fails
  std::vector<int32_t> Queried;  // indices queried, in order
  int32_t Index;
  const char* Text;
};

void PrintTo(const TUsbCase& Case, std::ostream* Out) { *Out << Case.Label; }

class TUsbDetectionTest : public TSimFixture, public ::testing::WithParamInterface<TUsbCase> {};

// DetectUsb must close every index from 0 to 31 first, then call GetDevices, then query the mask's
// set bits in ascending order and stop at the first query that succeeds.
TEST_P(TUsbDetectionTest, ClosesAllThenTakesTheFirstAnsweringDeviceOfTheMask) {
  const TUsbCase& Case = GetParam();
  SetDeviceMask(Case.Mask);
  for (int32_t Index : Case.Failing) SetQueryStatus(Index, 31);
  Devices.UsbDeviceIndex = 7;  // a detection never keeps an earlier device
  TLabelRecorder Label;
  DetectUsb(Label.Setter());

  EXPECT_EQ(Devices.UsbDeviceIndex, Case.Index);
  // The label is cleared to "" when detection starts, then set once to the result.
  EXPECT_EQ(Label.Texts, (TTexts{"", Case.Text}));
  const std::vector<TSimCall> Log = Usb.Calls();
  // The log holds 32 closes, one GetDevices and one entry per query, so FirstFails expects 32 + 1
  // + 2 = 35 calls.
  ASSERT_EQ(Log.size(), 33 + Case.Queried.size());
  for (int32_t Index = 0; Index < 32; ++Index) {
    EXPECT_STREQ(Log[static_cast<std::size_t>(Index)].Name, "ZARUSB_CloseDevice");
    EXPECT_EQ(ArgsOf(Log[static_cast<std::size_t>(Index)]), std::vector<int64_t>{Index});
  }
  EXPECT_STREQ(Log[32].Name, "GetDevices");
  for (std::size_t I = 0; I < Case.Queried.size(); ++I) {
    EXPECT_STREQ(Log[33 + I].Name, "QueryDeviceInfo");
    // The index, the address of a 32-bit output, then four null pointers.
    EXPECT_EQ(ArgsOf(Log[33 + I]), (std::vector<int64_t>{Case.Queried[I], 1, 0, 0, 0, 0}));
  }
}

// 0x24 sets bits 2 and 5, so index 2 is queried before 5. A mask of 0 gives no query at all.
// 0x80000000 is bit 31, the last closed index.
const TUsbCase UsbCases[] = {
    {"BothAnswer", 0x24, {}, {2}, 2, "USB @ 2"},      {"FirstFails", 0x24, {2}, {2, 5}, 5, "USB @ 5"},
    {"BothFail", 0x24, {2, 5}, {2, 5}, -1, "No USB"}, {"NoDevice", 0, {}, {}, -1, "No USB"},
    {"IndexZero", 1, {}, {0}, 0, "USB @ 0"},          {"TopBitOnly", 0x80000000u, {}, {31}, 31, "USB @ 31"},
};

// Each test is named after its case Label, so a failure names its scenario.
INSTANTIATE_TEST_SUITE_P(Masks, TUsbDetectionTest, ::testing::ValuesIn(UsbCases),
                         [](const auto& Info) { return std::string(Info.param.Label); });

// With Ethernet unchecked, DetectEth sets one label, leaves the handle at zero and makes no
// library call.
TEST_F(TDetectionTest, UncheckedEthernetIsSkippedWithoutAnyCall) {
  TLabelRecorder Label;
  DetectEth(false, Label.Setter());
  EXPECT_EQ(Label.Texts, TTexts{"ETH Skipped"});
  EXPECT_EQ(Devices.EthHandle, 0u);
  EXPECT_TRUE(Eth.Names().empty());
}

TEST_F(TDetectionTest, CheckedEthernetConnectsToTheDefaultAddress) {
  TLabelRecorder Label;
  DetectEth(true, Label.Setter());
  EXPECT_NE(Devices.EthHandle, 0u);
  EXPECT_EQ(Label.Texts, (TTexts{"ETH Scanning", DefaultDeviceAddress}));
  const std::vector<TSimCall> Log = Eth.Calls();
  ASSERT_EQ(Log.size(), 1u);
  EXPECT_STREQ(Log[0].Name, "ZUK_Connect");
  // A non-null pointer argument is logged as 1, as in the USB query, so the address text itself is
  // compared through the call's Data.
  EXPECT_EQ(ArgsOf(Log[0]), (std::vector<int64_t>{1, 0}));
  EXPECT_STREQ(reinterpret_cast<const char*>(Log[0].Data), DefaultDeviceAddress);
  // A live handle makes the Ethernet benchmarks available by name.
  EXPECT_TRUE(DeviceAvailable("ZUK_DIO_WriteAll()"));
}

// The log is cleared between the two detections so that only the second one's calls are counted.
// That detection must disconnect the first handle before it connects again.
TEST_F(TDetectionTest, RedetectingDisconnectsTheOldHandleBeforeConnectingAgain) {
  TLabelRecorder Label;
  DetectEth(true, Label.Setter());
  const uint32_t First = Devices.EthHandle;
  Eth.ClearLog();
  DetectEth(true, Label.Setter());
  const std::vector<TSimCall> Log = Eth.Calls();
  ASSERT_EQ(Log.size(), 2u);
  EXPECT_STREQ(Log[0].Name, "ZUK_Disconnect");
  EXPECT_EQ(ArgsOf(Log[0]), std::vector<int64_t>{First});
  EXPECT_STREQ(Log[1].Name, "ZUK_Connect");
  EXPECT_NE(Devices.EthHandle, 0u);
  EXPECT_EQ(EthOpenCount(), 1);  // the old connection did not leak
}

// SetConnectFails(1) makes the next connect fail. The old connection is still closed, so nothing
// stays open and the Ethernet benchmarks become unavailable.
TEST_F(TDetectionTest, FailedReconnectLeavesNoConnection) {
  TLabelRecorder Label;
  DetectEth(true, Label.Setter());
  SetConnectFails(1);
  Label.Texts.clear();
  DetectEth(true, Label.Setter());
  EXPECT_EQ(Devices.EthHandle, 0u);
  EXPECT_EQ(Label.Texts, (TTexts{"ETH Scanning", "No OPT2 ETH"}));
  EXPECT_EQ(EthOpenCount(), 0);
  EXPECT_FALSE(DeviceAvailable("ZUK_DIO_ReadAll()"));
}

// Unchecking changes only the label: the existing handle, and the benchmarks that need it, stay
// available.
TEST_F(TDetectionTest, UncheckingKeepsTheConnection) {
  TLabelRecorder Label;
  DetectEth(true, Label.Setter());
  const uint32_t Handle = Devices.EthHandle;
  Eth.ClearLog();
  Label.Texts.clear();
  DetectEth(false, Label.Setter());
  EXPECT_EQ(Label.Texts, TTexts{"ETH Skipped"});
  EXPECT_EQ(Devices.EthHandle, Handle);
  EXPECT_TRUE(Eth.Names().empty());
  EXPECT_TRUE(DeviceAvailable("ZUK_ addr ping"));
}

// With no connection, DisconnectEth makes no call. With one, it disconnects that handle once and
// zeroes it.
TEST_F(TDetectionTest, DisconnectAtWindowEndClosesAConnectedDeviceOnly) {
  DisconnectEth();
  EXPECT_TRUE(Eth.Names().empty());
  TLabelRecorder Label;
  DetectEth(true, Label.Setter());
  const uint32_t Handle = Devices.EthHandle;
  Eth.ClearLog();
  DisconnectEth();
  const std::vector<TSimCall> Log = Eth.Calls();
  ASSERT_EQ(Log.size(), 1u);
  EXPECT_STREQ(Log[0].Name, "ZUK_Disconnect");
  EXPECT_EQ(ArgsOf(Log[0]), std::vector<int64_t>{Handle});
  EXPECT_EQ(Devices.EthHandle, 0u);
  EXPECT_EQ(EthOpenCount(), 0);
}

// Any positive card count selects card 0. A count of zero or below leaves PciCard at -1, so -1 is
// treated the same as 0.
TEST_F(TDetectionTest, PciCardIsZeroOnlyWhenTheLibraryCountsACard) {
  struct TCase {
    int32_t Cards;
    int32_t PciCard;
    const char* Text;
  };
  for (const TCase& Case :
       {TCase{4, 0, "PCI @ 0"}, TCase{1, 0, "PCI @ 0"}, TCase{0, -1, "No PCI Found"}, TCase{-1, -1, "No PCI Found"}}) {
    SimWdm_SetNumCards(Case.Cards);
    SimWdm_ClearLog();
    Devices.PciCard = Case.PciCard == 0 ? -1 : 0;  // the opposite of the outcome
    TLabelRecorder Label;
    DetectPci(Label.Setter());
    EXPECT_EQ(Devices.PciCard, Case.PciCard) << Case.Cards;
    EXPECT_EQ(Label.Texts, (TTexts{"", Case.Text})) << Case.Cards;
    // Where the library may follow either calling convention, a card found is read once, untimed, to
    // check it: card 0, port offset 0.
    std::vector<std::string> Names;
    for (const TSimCall& Call : WdmCalls()) Names.emplace_back(Call.Name);
    // The extra RelInPortB check read is expected only when both calling conventions are possible
    // and a card was counted.
    const bool Checked = TwoCallingConventions && Case.Cards > 0;
    EXPECT_EQ(Names, (Checked ? TTexts{"GetNumCards", "RelInPortB"} : TTexts{"GetNumCards"})) << Case.Cards;
    // Index 1 is read only when the call log really holds two calls, so a failed name check cannot
    // also read out of range.
    if (Checked && WdmCalls().size() == 2) {
      EXPECT_EQ(ArgsOf(WdmCalls()[1]), (std::vector<int64_t>{0, 0}));
    }
  }
}

// After ReleaseDeviceLibraries, detection must report no device without calling into the released
// libraries.
TEST_F(TDetectionTest, WithoutTheOptionalLibrariesNoCallIsMadeAndNoDeviceFound) {
  ReleaseDeviceLibraries();
  // Presetting index 0 shows that detection sets -1 itself rather than leaving the old value.
  Devices.UsbDeviceIndex = 0;
  TLabelRecorder UsbLabel, EthLabel;
  DetectUsb(UsbLabel.Setter());
  DetectEth(true, EthLabel.Setter());
  EXPECT_EQ(Devices.UsbDeviceIndex, -1);
  EXPECT_EQ(UsbLabel.Texts, (TTexts{"", "No USB"}));
  EXPECT_EQ(Devices.EthHandle, 0u);
  EXPECT_EQ(EthLabel.Texts, (TTexts{"ETH Scanning", "No OPT2 ETH"}));
  EXPECT_TRUE(Usb.Names().empty());
  EXPECT_TRUE(Eth.Names().empty());
  EXPECT_FALSE(DeviceAvailable("DIO_WriteAll()"));
  EXPECT_FALSE(DeviceAvailable("ZUK_DIO_WriteAll()"));
}

// Each of the seventeen benchmarks needs the device its name says, and the list of what is missing
// names that device.
TEST(DeviceOfBenchmark, EveryRegisteredNameNeedsItsDevice) {
  // Every registration defaults to the USB device, and the names below override that for Ethernet,
  // PCI, the serial port and NOP.
  std::map<std::string, TDevice> Expected;
  for (const TRegistration& R : Registrations) Expected[R.Name] = TDevice::Usb;
  Expected["ZUK_DIO_WriteAll()"] = Expected["ZUK_DIO_ReadAll()"] = Expected["ZUK_ addr ping"] = TDevice::Ethernet;
  Expected["RelInPortB()"] = Expected["RelOutPortB()"] = TDevice::Pci;
  Expected["Serial Write"] = TDevice::SerialPort;
  Expected["NOP"] = TDevice::None;
  for (const TRegistration& R : Registrations) EXPECT_EQ(DeviceOf(R.Name), Expected[R.Name]) << R.Name;
  EXPECT_STREQ(DeviceText(TDevice::Ethernet), "the Ethernet device");
  EXPECT_STREQ(DeviceText(TDevice::SerialPort), "an open serial port");
  // NOP needs no device, so None counts as present.
  EXPECT_TRUE(DevicePresent(TDevice::None));
}

}  // namespace
