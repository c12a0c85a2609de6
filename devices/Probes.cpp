/*
 * Each probe times one device call between two counter reads, returning the call's status, or
 * StatusProcNotFound when the entry point is not bound. Registrations lists the probes by name,
 * each with the status kind that reads its result. Arguments and buffers are prepared before the
 * first counter read and freed after the second, so only the call falls inside the interval.
 * Probes take the device index, card and handle from the Devices globals. The DACMultiDirect probe
 * alternates its frame through Devices.DacToggle, and the fast-scan probe sets
 * Devices.FastScanReady, which DevicesRunEnded undoes.
 */
#include "Probes.h"

#include <memory>

#include "Devices.h"
#include "Libraries.h"
#include "Pings.h"
#include "SerialLink.h"
#include "ZARWDM.h"
#include "platform/Counter.h"

using platform::ReadCounter;

namespace {

// Entry K gets K as its first field, and as its second either K (0 to 15, the low frame) or 0xFFFF
// (the full frame).
constexpr std::array<TDacEntry, 16> MakeFrame(bool Full) {
  std::array<TDacEntry, 16> Frame{};
  for (uint16_t K = 0; K < 16; ++K) Frame[K] = TDacEntry{K, Full ? uint16_t{0xFFFF} : K};
  return Frame;
}

// Reads the counter right before and right after the one library call, with nothing else between.
template <typename TCall>
auto TimeCall(int64_t& Start, int64_t& End, TCall&& Call) {
  Start = ReadCounter();
  // The result is held so that End is read straight after the call and the result is returned only
  // afterwards.
  const auto Result = Call();
  End = ReadCounter();
  return Result;
}

// A pass's buffer of Count zero-filled elements; freed when the probe returns, after its end read.
template <typename T>
std::unique_ptr<T[]> ZeroBuffer(std::size_t Count) {
  // make_unique of an array value-initialises it, so every element starts at zero.
  return std::make_unique<T[]>(Count);
}

// The USB probes that pass one zero-filled buffer: DIO_WriteAll, DIO_ReadAll, ADC_GetScan(V).
template <typename T, typename TCall>
uint32_t TimeUsbBuffer(TCall Call, std::size_t Count, int64_t& Start, int64_t& End) {
  // The null check comes before any allocation or counter read, so an unbound entry leaves Start
  // and End untouched.
  if (Call == nullptr) return StatusProcNotFound;
  const int32_t Device = Devices.UsbDeviceIndex;
  auto Buffer = ZeroBuffer<T>(Count);
  return TimeCall(Start, End, [&] { return Call(Device, Buffer.get()); });
}

uint32_t TimeEthDio(TZukDio Call, int64_t& Start, int64_t& End) {
  if (Call == nullptr) return StatusProcNotFound;
  const uint32_t Handle = Devices.EthHandle;
  // Count is set to the buffer's 6 bytes on every pass and passed by address.
  uint32_t Count = 6;
  auto Bytes = ZeroBuffer<uint8_t>(6);
  return TimeCall(Start, End, [&] { return Call(Handle, &Count, Bytes.get()); });
}

}  // namespace

const std::array<TDacEntry, 16> DacFrameLow = MakeFrame(false);
const std::array<TDacEntry, 16> DacFrameFull = MakeFrame(true);

uint32_t ProbeDioWriteAll(int64_t& Start, int64_t& End) {
  return TimeUsbBuffer<uint8_t>(Libraries.ZarUsb.DIO_WriteAll, 12, Start, End);
}

uint32_t ProbeDioReadAll(int64_t& Start, int64_t& End) {
  return TimeUsbBuffer<uint8_t>(Libraries.ZarUsb.DIO_ReadAll, 12, Start, End);
}

uint32_t ProbeDacDioWriteAll(int64_t& Start, int64_t& End) {
  const TDacDioWriteAll Call = Libraries.ZarUsb.DACDIO_WriteAll;
  if (Call == nullptr) return StatusProcNotFound;
  const int32_t Device = Devices.UsbDeviceIndex;
  auto Words = ZeroBuffer<uint16_t>(2);
  auto Bytes = ZeroBuffer<uint8_t>(2);
  return TimeCall(Start, End, [&] { return Call(Device, Words.get(), Bytes.get()); });
}

uint32_t ProbeDacMultiDirect(int64_t& Start, int64_t& End) {
  const TDacMultiDirect Call = Libraries.ZarUsb.DACMultiDirect;
  if (Call == nullptr) return StatusProcNotFound;
  const int32_t Device = Devices.UsbDeviceIndex;
  // The range set-up's result is ignored, so a library without it only skips the set-up.
  if (Libraries.ZarUsb.DACSetBoardRange != nullptr) Libraries.ZarUsb.DACSetBoardRange(Device, 0);
  // A copy, so that the library never gets the address of our constant tables.
  std::array<TDacEntry, 16> Frame = Devices.DacToggle == 1 ? DacFrameLow : DacFrameFull;
  // The frame pointer and the count of 16 are fixed before Start is read.
  const uint32_t Status = TimeCall(Start, End, [&] { return Call(Device, Frame.data(), 16); });
  // The XOR flips the toggle between 1 and 0 even when the call fails, so passes alternate 1 (low
  // frame), 0 (full frame), 1 (low frame), and so on.
  Devices.DacToggle ^= 1;
  return Status;
}

uint32_t ProbeDacDirect(int64_t& Start, int64_t& End) {
  const TDacDirect Call = Libraries.ZarUsb.DACDirect;
  if (Call == nullptr) return StatusProcNotFound;
  const int32_t Device = Devices.UsbDeviceIndex;
  // The arguments 0 and 32768 are the same on every pass.
  return TimeCall(Start, End, [&] { return Call(Device, 0, 32768); });
}

uint32_t ProbeAdcGetScan(int64_t& Start, int64_t& End) {
  return TimeUsbBuffer<uint16_t>(Libraries.ZarUsb.ADC_GetScan, 128, Start, End);
}

uint32_t ProbeAdcGetScanV(int64_t& Start, int64_t& End) {
  return TimeUsbBuffer<double>(Libraries.ZarUsb.ADC_GetScanV, 128, Start, End);
}

uint32_t ProbeAdcFastScanV(int64_t& Start, int64_t& End) {
  if (Libraries.ZarUsb.ADC_CSA_GetFastScanV == nullptr) return StatusProcNotFound;
  // Set-up happens once, before the timed call and outside its interval; a failing set-up returns
  // its status with the counters untouched and the flag still false, so the next pass tries again.
  if (!Devices.FastScanReady) {
    if (Libraries.ZarUsb.ADC_CSA_InitFastScanV == nullptr) return StatusProcNotFound;
    const uint32_t SetUp = Libraries.ZarUsb.ADC_CSA_InitFastScanV(Devices.UsbDeviceIndex);
    if (SetUp != 0) return SetUp;
    Devices.FastScanReady = true;
  }
  return TimeUsbBuffer<double>(Libraries.ZarUsb.ADC_CSA_GetFastScanV, 128, Start, End);
}

uint32_t ProbeAdcSetCalAuto(int64_t& Start, int64_t& End) {
  const TAdcSetCal Call = Libraries.ZarUsb.ADC_SetCal;
  if (Call == nullptr) return StatusProcNotFound;
  const int32_t Device = Devices.UsbDeviceIndex;
  // The text ":AUTO:" is passed as is on every pass.
  return TimeCall(Start, End, [&] { return Call(Device, ":AUTO:"); });
}

uint32_t ProbeCtrOutputFreq(int64_t& Start, int64_t& End) {
  const TCtrStartOutputFreq Call = Libraries.ZarUsb.CTR_StartOutputFreq;
  if (Call == nullptr) return StatusProcNotFound;
  const int32_t Device = Devices.UsbDeviceIndex;
  // Hz is a fresh local on each pass because the library receives its address.
  double Hz = 10000.0;
  return TimeCall(Start, End, [&] { return Call(Device, 0, &Hz); });
}

uint32_t ProbeEthDioWriteAll(int64_t& Start, int64_t& End) {
  return TimeEthDio(Libraries.ZarEth.ZUK_DIO_WriteAll, Start, End);
}

uint32_t ProbeEthDioReadAll(int64_t& Start, int64_t& End) {
  return TimeEthDio(Libraries.ZarEth.ZUK_DIO_ReadAll, Start, End);
}

uint32_t ProbeRelInPortB(int64_t& Start, int64_t& End) {
  const TRelInPortB Call = Libraries.ZarWdm.RelInPortB;
  if (Call == nullptr) return StatusProcNotFound;
  const int32_t Card = Devices.PciCard;
  const int32_t Result = TimeCall(Start, End, [&] { return Call(Card, 0); });
  // Only the low 16 bits of the result are reported as the status; for example, -1 becomes 0xFFFF.
  return static_cast<uint32_t>(Result) & 0xFFFFu;
}

uint32_t ProbeRelOutPortB(int64_t& Start, int64_t& End) {
  const TRelOutPortB Call = Libraries.ZarWdm.RelOutPortB;
  if (Call == nullptr) return StatusProcNotFound;
  const int32_t Card = Devices.PciCard;
  const int32_t Result = TimeCall(Start, End, [&] { return Call(Card, 0, 0); });
  return static_cast<uint32_t>(Result) & 0xFFFFu;
}

// Only the two counter reads lie in the interval, which gives the floor under every other probe's
// timing.
uint32_t ProbeNop(int64_t& Start, int64_t& End) {
  Start = ReadCounter();
  End = ReadCounter();
  return 0;
}

// The position in this table is the index that callers pass to Registrations.at. Each name begins
// with the prefix that DeviceOf tests, so an entry's device follows from its name; for example,
// "Serial Write" needs the open serial port and "NOP" needs nothing.
const std::array<TRegistration, 17> Registrations = {{
    {"DIO_WriteAll()", ProbeDioWriteAll, TStatusKind::DeviceCall},
    {"DIO_ReadAll()", ProbeDioReadAll, TStatusKind::DeviceCall},
    {"DACDIO_WriteAll()", ProbeDacDioWriteAll, TStatusKind::DeviceCall},
    {"DACMultiDirect()", ProbeDacMultiDirect, TStatusKind::DeviceCall},
    {"DACDirect()", ProbeDacDirect, TStatusKind::DeviceCall},
    {"ADC_GetScan()", ProbeAdcGetScan, TStatusKind::DeviceCall},
    {"ADC_GetScanV()", ProbeAdcGetScanV, TStatusKind::DeviceCall},
    {"ADC_CSA_GetFastScanV()", ProbeAdcFastScanV, TStatusKind::DeviceCall},
    {"ADC_SetCal(':AUTO:')", ProbeAdcSetCalAuto, TStatusKind::DeviceCall},
    {"CTR_StartOutputFreq()", ProbeCtrOutputFreq, TStatusKind::DeviceCall},
    {"ZUK_DIO_WriteAll()", ProbeEthDioWriteAll, TStatusKind::DeviceCall},
    {"ZUK_DIO_ReadAll()", ProbeEthDioReadAll, TStatusKind::DeviceCall},
    {"ZUK_ addr ping", ProbeEthPing, TStatusKind::Echo},
    {"RelInPortB()", ProbeRelInPortB, TStatusKind::DeviceCall},
    {"RelOutPortB()", ProbeRelOutPortB, TStatusKind::DeviceCall},
    {"Serial Write", ProbeSerialWrite, TStatusKind::SerialWrite},
    {"NOP", ProbeNop, TStatusKind::None},
}};
