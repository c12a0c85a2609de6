// Guards against entry points bound under the wrong name or not at all, slots left set after a
// release, and a library lacking a name crashing its callers instead of answering as documented.
#include <gtest/gtest.h>
#if defined(_WIN32)
#include <windows.h>
#undef LoadLibrary  // platform::LoadLibrary is a name of its own
#else
#include <dlfcn.h>
#endif

#include <set>
#include <string>

#include "SimFixture.h"
#include "devices/Detection.h"
#include "devices/Probes.h"
#include "devices/ZARWDM.h"

namespace {

#if defined(_WIN32)
constexpr const char* MissingUsbFileName = "ZARUSB_NOT_THERE.DLL";
constexpr const char* PartialUsbFileName = "zarusb_partial.dll";
// An address the PCI library exports under Name: ZARWDM.dll, which the tests link for its control
// functions; on Linux the libraries linked at load time.
void* LinkedSymbol(const char* Name) {
  return reinterpret_cast<void*>(::GetProcAddress(GetModuleHandleA("ZARWDM.dll"), Name));
}
#else
constexpr const char* MissingUsbFileName = "libzarusb_not_there.so";
constexpr const char* PartialUsbFileName = "libzarusb_partial.so";
void* LinkedSymbol(const char* Name) { return dlsym(RTLD_DEFAULT, Name); }
#endif
void* Symbol(void* Library, const char* Name) { return platform::GetProcAddress(Library, Name); }

using TBindingTest = TSimFixture;

// Every slot of a loaded library holds the address its own name resolves to.
TEST_F(TBindingTest, EverySlotHoldsTheAddressOfItsName) {
  int Bound = 0;
#define CHECK_CALLED(Name, Type)                                                                 \
  EXPECT_EQ(reinterpret_cast<void*>(Libraries.ZarUsb.Name), Symbol(Usb.Handle, #Name)) << #Name; \
  Bound += Libraries.ZarUsb.Name != nullptr;
#define CHECK_GENERIC(Name) CHECK_CALLED(Name, _)
  ZARUSB_ENTRY_POINTS(CHECK_CALLED, CHECK_GENERIC)
#undef CHECK_CALLED
#undef CHECK_GENERIC
  EXPECT_EQ(Bound, 100);

  Bound = 0;
#define CHECK_CALLED(Name, Type)                                                                 \
  EXPECT_EQ(reinterpret_cast<void*>(Libraries.ZarEth.Name), Symbol(Eth.Handle, #Name)) << #Name; \
  Bound += Libraries.ZarEth.Name != nullptr;
#define CHECK_GENERIC(Name) CHECK_CALLED(Name, _)
  ZARETHW_ENTRY_POINTS(CHECK_CALLED, CHECK_GENERIC)
#undef CHECK_CALLED
#undef CHECK_GENERIC
  EXPECT_EQ(Bound, 12);
}

TEST_F(TBindingTest, NameListsAreCompleteAndInBindingOrder) {
  EXPECT_EQ(std::set<std::string>(ZarUsbEntryNames.begin(), ZarUsbEntryNames.end()).size(), 100u);
  EXPECT_EQ(std::set<std::string>(ZarEthEntryNames.begin(), ZarEthEntryNames.end()).size(), 12u);
  EXPECT_STREQ(ZarUsbEntryNames[0], "GetDevices");
  EXPECT_STREQ(ZarUsbEntryNames[19], "ADC_GetScan");    // analog input follows the 19 device calls
  EXPECT_STREQ(ZarUsbEntryNames[48], "CTR_8254Load");   // then 16 counter calls
  EXPECT_STREQ(ZarUsbEntryNames[64], "DIO_Configure");  // then 18 digital calls
  EXPECT_STREQ(ZarUsbEntryNames[82], "DAC_CSA_SetRangeLimits");
  EXPECT_STREQ(ZarUsbEntryNames[99], "DACOutputStatus");
  EXPECT_STREQ(ZarEthEntryNames[0], "ZUK_Connect");
  EXPECT_STREQ(ZarEthEntryNames[11], "ZUK_DIO_ReadAll");
  for (const char* Name : ZarUsbEntryNames) EXPECT_NE(Symbol(Usb.Handle, Name), nullptr) << Name;
  for (const char* Name : ZarEthEntryNames) EXPECT_NE(Symbol(Eth.Handle, Name), nullptr) << Name;
}

TEST_F(TBindingTest, ReleaseClearsEverySlotAndBindingAgainRestoresThem) {
  ReleaseDeviceLibraries();
  EXPECT_FALSE(Libraries.UsbLoaded);
  EXPECT_FALSE(Libraries.EthLoaded);
#define CHECK_NULL(Name, ...) EXPECT_EQ(reinterpret_cast<void*>(Libraries.ZarUsb.Name), nullptr) << #Name;
#define CHECK_NULL1(Name) CHECK_NULL(Name)
  ZARUSB_ENTRY_POINTS(CHECK_NULL, CHECK_NULL1)
#undef CHECK_NULL
#define CHECK_NULL(Name, ...) EXPECT_EQ(reinterpret_cast<void*>(Libraries.ZarEth.Name), nullptr) << #Name;
  ZARETHW_ENTRY_POINTS(CHECK_NULL, CHECK_NULL1)
#undef CHECK_NULL
#undef CHECK_NULL1
  BindDeviceLibraries();
  EXPECT_TRUE(Libraries.UsbLoaded);
  EXPECT_TRUE(Libraries.EthLoaded);
  EXPECT_EQ(reinterpret_cast<void*>(Libraries.ZarUsb.DIO_WriteAll), Symbol(Usb.Handle, "DIO_WriteAll"));
  EXPECT_EQ(reinterpret_cast<void*>(Libraries.ZarEth.ZUK_DIO_ReadAll), Symbol(Eth.Handle, "ZUK_DIO_ReadAll"));
}

TEST_F(TBindingTest, LibraryThatDoesNotLoadLeavesBooleanFalseAndSlotsEmpty) {
  ReleaseZarUsb();
  BindZarUsb(MissingUsbFileName);
  EXPECT_FALSE(Libraries.UsbLoaded);
  EXPECT_EQ(Libraries.ZarUsb.GetDevices, nullptr);
  EXPECT_EQ(Libraries.ZarUsb.DACOutputStatus, nullptr);
  int64_t Start = 0, End = 0;
  EXPECT_EQ(ProbeDioWriteAll(Start, End), StatusProcNotFound);
  EXPECT_EQ(Start, 0);
  EXPECT_EQ(End, 0);
}

// Linux links the PCI library at load time, Windows binds it by name: either way each slot holds the
// entry point the library exports, under the first of its names that the library has.
TEST_F(TBindingTest, PciSlotsHoldTheLibrarysEntryPoints) {
  ASSERT_TRUE(Libraries.WdmLoaded);
  SimWdm_SetNumCards(3);
  EXPECT_EQ(Libraries.ZarWdm.GetNumCards(), 3);
  struct TEntry {
    void* Slot;
    const char* Name;
    int ArgumentBytes;
  };
  for (const TEntry& E : {TEntry{reinterpret_cast<void*>(Libraries.ZarWdm.RelOutPortB), "RelOutPortB", 12},
                          TEntry{reinterpret_cast<void*>(Libraries.ZarWdm.RelInPortB), "RelInPortB", 8},
                          TEntry{reinterpret_cast<void*>(Libraries.ZarWdm.GetNumCards), "GetNumCards", 0}}) {
    void* Exported = nullptr;
    for (const std::string& Name : ZarWdmExportNames(E.Name, E.ArgumentBytes))
      if ((Exported = LinkedSymbol(Name.c_str())) != nullptr) break;
    EXPECT_NE(Exported, nullptr) << E.Name;
    EXPECT_EQ(E.Slot, Exported) << E.Name;
  }
}

TEST_F(TBindingTest, PciLibraryReleasedLeavesNoSlotAndItsProbesCallNothing) {
  ReleaseDeviceLibraries();
  EXPECT_FALSE(Libraries.WdmLoaded);
  EXPECT_EQ(Libraries.ZarWdm.RelOutPortB, nullptr);
  EXPECT_EQ(Libraries.ZarWdm.RelInPortB, nullptr);
  EXPECT_EQ(Libraries.ZarWdm.GetNumCards, nullptr);
  SimWdm_ClearLog();
  Devices.PciCard = 0;
  for (TProbeProc Probe : {ProbeRelInPortB, ProbeRelOutPortB}) {
    int64_t Start = 0, End = 0;
    EXPECT_EQ(Probe(Start, End), StatusProcNotFound);
    EXPECT_EQ(Start, 0);
    EXPECT_EQ(End, 0);
  }
  TLabelRecorder Label;
  DetectPci(Label.Setter());
  EXPECT_EQ(Label.Texts, (std::vector<std::string>{"", "No PCI Found"}));
  EXPECT_EQ(Devices.PciCard, -1);
  EXPECT_EQ(SimWdm_CallCount(), 0);
  BindDeviceLibraries();
  EXPECT_TRUE(Libraries.WdmLoaded);
  EXPECT_NE(Libraries.ZarWdm.RelInPortB, nullptr);
}

// A library that loads but lacks QueryDeviceInfo, DIO_ReadAll and ADC_CSA_GetFastScanV.
class TPartialLibraryTest : public TSimFixture {
 protected:
  TSimLibrary Partial;

  void SetUp() override {
    TSimFixture::SetUp();
    if (HasFatalFailure()) return;
    ReleaseZarUsb();
    BindZarUsb(PartialUsbFileName);
    ASSERT_TRUE(Libraries.UsbLoaded);
    ASSERT_NO_FATAL_FAILURE(Partial.Open(PartialUsbFileName, "SimUsb"));
    Partial.Symbol<TSimUsbReset>("SimUsb_Reset")();
    Partial.Symbol<TSimSetBusyNs>("SimUsb_SetBusyNs")(0);
  }

  void TearDown() override {
    ReleaseZarUsb();
    Partial.Close();
    TSimFixture::TearDown();
  }
};

TEST_F(TPartialLibraryTest, MissingNamesLeaveTheirSlotsEmptyAndTheOthersBound) {
  EXPECT_EQ(Libraries.ZarUsb.QueryDeviceInfo, nullptr);
  EXPECT_EQ(Libraries.ZarUsb.DIO_ReadAll, nullptr);
  EXPECT_EQ(Libraries.ZarUsb.ADC_CSA_GetFastScanV, nullptr);
  EXPECT_NE(Libraries.ZarUsb.GetDevices, nullptr);
  EXPECT_NE(Libraries.ZarUsb.DIO_WriteAll, nullptr);
  EXPECT_NE(Libraries.ZarUsb.ADC_CSA_InitFastScanV, nullptr);
  EXPECT_NE(Libraries.ZarUsb.DACOutputStatus, nullptr);
}

TEST_F(TPartialLibraryTest, ProbeWhoseCallIsMissingReturnsProcNotFoundWithoutTiming) {
  Devices.UsbDeviceIndex = 0;
  for (TProbeProc Probe : {ProbeDioReadAll, ProbeAdcFastScanV}) {
    int64_t Start = 0, End = 0;
    EXPECT_EQ(Probe(Start, End), StatusProcNotFound);
    EXPECT_EQ(Start, 0);
    EXPECT_EQ(End, 0);
  }
  // The fast-scan set-up is not made for a read that cannot follow it.
  EXPECT_TRUE(Partial.Names().empty());
  EXPECT_FALSE(Devices.FastScanReady);
}

TEST_F(TPartialLibraryTest, DetectionWithoutTheQueryFindsNoDevice) {
  TLabelRecorder Label;
  DetectUsb(Label.Setter());
  EXPECT_EQ(Devices.UsbDeviceIndex, -1);
  EXPECT_EQ(Label.Texts, (std::vector<std::string>{"", "No USB"}));
  EXPECT_EQ(Partial.CallCount(), 32);  // the closes still happen; the mask is never asked for
}

}  // namespace
