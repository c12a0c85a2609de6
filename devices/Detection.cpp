#include "Detection.h"

#include <cstdint>

#include "Devices.h"
#include "Libraries.h"
#include "ZARWDM.h"

void DetectUsb(const TSetLabel& SetLabel) {
  SetLabel("");
  // Every detection starts from closed devices, whatever the mask will say.
  if (Libraries.UsbLoaded && Libraries.ZarUsb.ZARUSB_CloseDevice != nullptr) {
    for (int32_t Index = 0; Index < 32; ++Index) Libraries.ZarUsb.ZARUSB_CloseDevice(Index);
  }
  Devices.UsbDeviceIndex = -1;
  // A library without the device list or the query cannot name a usable device.
  if (Libraries.UsbLoaded && Libraries.ZarUsb.GetDevices != nullptr && Libraries.ZarUsb.QueryDeviceInfo != nullptr) {
    const uint32_t Mask = Libraries.ZarUsb.GetDevices();
    for (int32_t Index = 0; Index < 32; ++Index) {
      if ((Mask & (uint32_t{1} << Index)) == 0) continue;
      uint32_t Pid = 0;
      if (Libraries.ZarUsb.QueryDeviceInfo(Index, &Pid, nullptr, nullptr, nullptr, nullptr) == 0) {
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
  if (Libraries.EthLoaded && Libraries.ZarEth.ZUK_Connect != nullptr)
    Devices.EthHandle = Libraries.ZarEth.ZUK_Connect(DefaultDeviceAddress, 0);
  SetLabel(Devices.EthHandle == 0 ? std::string("No OPT2 ETH") : std::string(DefaultDeviceAddress));
}

void DetectPci(const TSetLabel& SetLabel) {
  SetLabel("");
  Devices.PciCard = GetNumCards() > 0 ? 0 : -1;
  SetLabel(Devices.PciCard < 0 ? std::string("No PCI Found") : "PCI @ " + std::to_string(Devices.PciCard));
}

void DisconnectEth() {
  if (Devices.EthHandle != 0 && Libraries.EthLoaded && Libraries.ZarEth.ZUK_Disconnect != nullptr)
    Libraries.ZarEth.ZUK_Disconnect(Devices.EthHandle);
  Devices.EthHandle = 0;
}
