// Guards against a device library of the other calling convention crashing the program: on 32-bit
// Windows every call to it would leave the stack pointer off by the arguments' bytes. Detection
// finds it at the library's first call that takes arguments and refuses the library.
#include <gtest/gtest.h>

#include "SimFixture.h"
#include "devices/Detection.h"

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
#endif

}  // namespace
