#include "Detection.h"

#include <cstdint>

#include "Devices.h"
#include "ZARETHW.h"
#include "ZARUSB.h"
#include "ZARWDM.h"

void DetectUsb(const TSetLabel& SetLabel) {
  SetLabel("");
  // Every detection starts from closed devices, whatever the mask will say.
  if (UsbLibraryLoaded && ZarUsb.ZARUSB_CloseDevice != nullptr) {
    for (int32_t Index = 0; Index < 32; ++Index) ZarUsb.ZARUSB_CloseDevice(Index);
  }
  Devices.UsbDeviceIndex = -1;
  // A library without the device list or the query cannot name a usable device.
  if (UsbLibraryLoaded && ZarUsb.GetDevices != nullptr && ZarUsb.QueryDeviceInfo != nullptr) {
    const uint32_t Mask = ZarUsb.GetDevices();
    for (int32_t Index = 0; Index < 32; ++Index) {
      if ((Mask & (uint32_t{1} << Index)) == 0) continue;
      uint32_t Pid = 0;
      if (ZarUsb.QueryDeviceInfo(Index, &Pid, nullptr, nullptr, nullptr, nullptr) == 0) {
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
  if (EthLibraryLoaded && ZarEth.ZUK_Connect != nullptr) Devices.EthHandle = ZarEth.ZUK_Connect(DefaultDeviceAddress, 0);
  SetLabel(Devices.EthHandle == 0 ? std::string("No OPT2 ETH") : std::string(DefaultDeviceAddress));
}

void DetectPci(const TSetLabel& SetLabel) {
  SetLabel("");
  Devices.PciCard = GetNumCards() > 0 ? 0 : -1;
  SetLabel(Devices.PciCard < 0 ? std::string("No PCI Found") : "PCI @ " + std::to_string(Devices.PciCard));
}

void DisconnectEth() {
  if (Devices.EthHandle != 0 && EthLibraryLoaded && ZarEth.ZUK_Disconnect != nullptr) ZarEth.ZUK_Disconnect(Devices.EthHandle);
  Devices.EthHandle = 0;
}
