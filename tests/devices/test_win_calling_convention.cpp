// Guards against a device library of the other calling convention crashing the program: on 32-bit
// Windows every call to it would leave the stack pointer off by the arguments' bytes. Detection
// finds it at the library's first call that takes arguments and refuses the library. Also against a
// PCI library that the program cannot bind because it exports the other form of the names (plain
// RelInPortB, or RelInPortB@8 as a __stdcall library does).
#include <gtest/gtest.h>

#include "SimFixture.h"
#include "devices/Detection.h"
#include "devices/Probes.h"
#include "devices/ZARWDM.h"
#include "platform/DynLib.h"

namespace {

#if defined(__i386__)
using TConventionTest = TSimFixture;

TEST_F(TConventionTest, TheBuildsOwnConventionPassesAndTheOtherIsRefusedAtDetection) {
  Libraries.Refusals.clear();
  TLabelRecorder Own;
  DetectUsb(Own.Setter());
  DetectEth(true, Own.Setter());
  EXPECT_EQ(Libraries.Refusals, "");
  EXPECT_TRUE(Libraries.UsbLoaded && Libraries.EthLoaded);
  DisconnectEth();

  ReleaseDeviceLibraries();
  BindZarUsb("zarusb_other_convention.dll");
  BindZarEth("zarethw_other_convention.dll");
  ASSERT_TRUE(Libraries.UsbLoaded && Libraries.EthLoaded) << "the substitutes of the other convention did not load";
  TLabelRecorder Labels;
  DetectUsb(Labels.Setter());
  DetectEth(true, Labels.Setter());
  EXPECT_EQ(Labels.Texts, (std::vector<std::string>{"", "No USB", "ETH Scanning", "No OPT2 ETH"}));
  EXPECT_FALSE(Libraries.UsbLoaded);
  EXPECT_FALSE(Libraries.EthLoaded);
  EXPECT_EQ(Libraries.ZarUsb.GetDevices, nullptr);
  EXPECT_EQ(Devices.EthHandle, 0u);
  EXPECT_EQ(Libraries.Refusals,
            std::string("ZARUSB.DLL is not used: its ZARUSB_CloseDevice() does not follow the ") + ZAR_CALL_NAME +
                " calling convention that this program was built for (VELMORA_ZAR_CALLING_CONVENTION)\n" +
                "ZARETHW.DLL is not used: its ZUK_Connect() does not follow the " + ZAR_CALL_NAME +
                " calling convention that this program was built for (VELMORA_ZAR_CALLING_CONVENTION)\n");
  // A second detection calls nothing of a refused library and says the same.
  DetectUsb(Labels.Setter());
  EXPECT_EQ(Labels.Texts.back(), "No USB");
  Libraries.Refusals.clear();
}

// What a PCI substitute exports and how the program takes it.
struct TPciLibraryCase {
  const char* FileName;
  bool Decorated;      // its names are RelInPortB@8 and the like, not RelInPortB
  bool OwnConvention;  // it follows the convention this program was built for
};

TEST_F(TConventionTest, PciLibraryOfEitherNameFormBindsAndOneOfTheOtherConventionIsRefused) {
  const TPciLibraryCase Cases[] = {
#if defined(ZAR_STDCALL)
    {"ZARWDM.dll", true, true},
    {"zarwdm_plain_names.dll", false, true},
    {"zarwdm_other_convention.dll", false, false},
#else
    {"ZARWDM.dll", false, true},
    {"zarwdm_other_convention.dll", true, false},
#endif
  };
  for (const TPciLibraryCase& Case : Cases) {
    SCOPED_TRACE(Case.FileName);
    // The substitute exports the one form of the names, as such a library would.
    platform::TLibHandle Own = platform::LoadLibrary(Case.FileName);
    ASSERT_NE(Own, nullptr);
    EXPECT_EQ(platform::GetProcAddress(Own, "RelInPortB") != nullptr, !Case.Decorated);
    EXPECT_EQ(platform::GetProcAddress(Own, "RelInPortB@8") != nullptr, Case.Decorated);
    EXPECT_EQ(platform::GetProcAddress(Own, "GetNumCards@0") != nullptr, Case.Decorated);

    ReleaseZarWdm();
    BindZarWdm(Case.FileName);
    ASSERT_TRUE(Libraries.WdmLoaded);
    const std::string Plain[] = {"RelOutPortB", "RelInPortB", "GetNumCards"};
    const std::string Decorated[] = {"RelOutPortB@12", "RelInPortB@8", "GetNumCards@0"};
    const std::string* Names = Case.Decorated ? Decorated : Plain;
    EXPECT_EQ(reinterpret_cast<void*>(Libraries.ZarWdm.RelOutPortB), platform::GetProcAddress(Own, Names[0].c_str()));
    EXPECT_EQ(reinterpret_cast<void*>(Libraries.ZarWdm.RelInPortB), platform::GetProcAddress(Own, Names[1].c_str()));
    EXPECT_EQ(reinterpret_cast<void*>(Libraries.ZarWdm.GetNumCards), platform::GetProcAddress(Own, Names[2].c_str()));

    Libraries.Refusals.clear();
    TLabelRecorder Labels;
    DetectPci(Labels.Setter());
    int64_t Start = 0, End = 0;
    if (Case.OwnConvention) {
      EXPECT_EQ(Labels.Texts, (std::vector<std::string>{"", "PCI @ 0"}));
      EXPECT_EQ(Devices.PciCard, 0);
      EXPECT_EQ(Libraries.Refusals, "");
      // Its calls keep the stack: the probes run many passes without harm.
      for (int Pass = 0; Pass < 1000; ++Pass) {
        ASSERT_EQ(ProbeRelInPortB(Start, End), 0u);
        ASSERT_EQ(ProbeRelOutPortB(Start, End), 0u);
      }
    } else {
      EXPECT_EQ(Labels.Texts, (std::vector<std::string>{"", "No PCI Found"}));
      EXPECT_EQ(Devices.PciCard, -1);
      EXPECT_FALSE(Libraries.WdmLoaded);
      EXPECT_EQ(Libraries.ZarWdm.RelInPortB, nullptr);
      EXPECT_FALSE(DeviceAvailable("RelInPortB()"));
      EXPECT_EQ(ProbeRelInPortB(Start, End), StatusProcNotFound);
      EXPECT_EQ(Libraries.Refusals, std::string("ZARWDM.dll is not used: its RelInPortB() does not follow the ") +
                                        ZAR_CALL_NAME +
                                        " calling convention that this program was built for "
                                        "(VELMORA_ZAR_CALLING_CONVENTION)\n");
    }
    platform::FreeLibrary(Own);
  }
  ReleaseZarWdm();
  Libraries.Refusals.clear();
}
#endif

}  // namespace
