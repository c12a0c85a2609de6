#pragma once
// Device detection: finds the USB device, connects the Ethernet device and counts PCI cards,
// recording the outcome in the device globals and reporting it through a label setter.
#include <functional>
#include <string>

using TSetLabel = std::function<void(const std::string&)>;

// Closes devices 0..31, then takes the first device of the mask whose query answers 0.
// Label: "" first, then "No USB" or "USB @ <index>". Without the library no call is made.
void DetectUsb(const TSetLabel& SetLabel);
// Include false: "ETH Skipped" and nothing else (a connection made earlier stays). Include true:
// "ETH Scanning", disconnect the old handle, connect to the default address; then
// "No OPT2 ETH" or the address text.
void DetectEth(bool Include, const TSetLabel& SetLabel);
// Label "" first, then "PCI @ 0" when the library counts at least one card, else "No PCI Found".
void DetectPci(const TSetLabel& SetLabel);
// For the window's destruction: disconnects the Ethernet device when connected.
void DisconnectEth();
