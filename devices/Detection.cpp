#include "Detection.h"

#include <cstdint>
#include <optional>

#include "ConventionCheck.h"
#include "Devices.h"
#include "Libraries.h"
#include "ZARWDM.h"

namespace {

// A library whose entry points use another calling convention would corrupt the stack on every call:
// it is released, and the reason kept for the program to show.
void Refuse(const char* FileName, const char* EntryPoint, void (*Release)()) {
  Libraries.Refusals += std::string(FileName) + " is not used: its " + EntryPoint + "() does not follow the " +
                        ZAR_CALL_NAME + " calling convention that this program was built for" +
                        " (VELMORA_ZAR_CALLING_CONVENTION)\n";
  Release();
}

}  // namespace

void DetectUsb(const TSetLabel& SetLabel) {
  SetLabel("");
  // The first call that takes arguments also checks the calling convention; nothing follows a refusal.
  bool Checked = false;
  const auto Call = [&Checked](const char* Name, auto Function, auto... Args) -> std::optional<uint32_t> {
    if (Checked) return Function(Args...);
    Checked = true;
    uint32_t Status = 0;
    if (CallKeepsTheStack(Function, Status, Args...)) return Status;
    Refuse(ZarUsbFileName, Name, ReleaseZarUsb);
    return std::nullopt;
  };
  // Every detection starts from closed devices, whatever the mask will say.
  if (Libraries.UsbLoaded && Libraries.ZarUsb.ZARUSB_CloseDevice != nullptr) {
    for (int32_t Index = 0; Index < 32; ++Index)
      if (!Call("ZARUSB_CloseDevice", Libraries.ZarUsb.ZARUSB_CloseDevice, Index)) break;
  }
  Devices.UsbDeviceIndex = -1;
  // A library without the device list or the query cannot name a usable device.
  if (Libraries.UsbLoaded && Libraries.ZarUsb.GetDevices != nullptr && Libraries.ZarUsb.QueryDeviceInfo != nullptr) {
    const uint32_t Mask = Libraries.ZarUsb.GetDevices();
    for (int32_t Index = 0; Index < 32; ++Index) {
      if ((Mask & (uint32_t{1} << Index)) == 0) continue;
      uint32_t Pid = 0;
      const std::optional<uint32_t> Status =
          Call("QueryDeviceInfo", Libraries.ZarUsb.QueryDeviceInfo, Index, &Pid, nullptr, nullptr, nullptr, nullptr);
      if (!Status) break;
      if (*Status == 0) {
        Devices.UsbDeviceIndex = Index;
        break;
      }
    }
  }
  SetLabel(Devices.UsbDeviceIndex == -1 ? std::string("No USB") : "USB @ " + std::to_string(Devices.UsbDeviceIndex));
}

void DetectEth(bool Include, const TSetLabel& SetLabel) {
  if (!Include) {
    SetLabel("ETH Skipped");
    return;
  }
  SetLabel("ETH Scanning");
  DisconnectEth();
  // The connection is the library's first call that takes arguments: it checks the calling convention.
  uint32_t Handle = 0;
  if (Libraries.EthLoaded && Libraries.ZarEth.ZUK_Connect != nullptr) {
    if (CallKeepsTheStack(Libraries.ZarEth.ZUK_Connect, Handle, DefaultDeviceAddress, 0))
      Devices.EthHandle = Handle;
    else
      Refuse(ZarEthFileName, "ZUK_Connect", ReleaseZarEth);
  }
  SetLabel(Devices.EthHandle == 0 ? std::string("No OPT2 ETH") : std::string(DefaultDeviceAddress));
}

void DetectPci(const TSetLabel& SetLabel) {
  SetLabel("");
  Devices.PciCard = -1;
  const TZarWdm& Wdm = Libraries.ZarWdm;
  if (Libraries.WdmLoaded && Wdm.GetNumCards != nullptr && Wdm.GetNumCards() > 0) {
    // GetNumCards takes no arguments, so it leaves the stack alike in both conventions: only a call
    // that takes some can tell them apart. One port read of the card, untimed, where there are two.
    int32_t Value = 0;
    if (!TwoCallingConventions || Wdm.RelInPortB == nullptr || CallKeepsTheStack(Wdm.RelInPortB, Value, 0, 0u))
      Devices.PciCard = 0;
    else
      Refuse(ZarWdmFileName, "RelInPortB", ReleaseZarWdm);
  }
  SetLabel(Devices.PciCard < 0 ? std::string("No PCI Found") : "PCI @ " + std::to_string(Devices.PciCard));
}

void DisconnectEth() {
  if (Devices.EthHandle != 0 && Libraries.EthLoaded && Libraries.ZarEth.ZUK_Disconnect != nullptr)
    Libraries.ZarEth.ZUK_Disconnect(Devices.EthHandle);
  Devices.EthHandle = 0;
}
