// Substitute for the USB device library: one healthy device at index 0 by default.
//
// Busy times (spin on the counter clock, so a run shows a real distribution without hardware),
// chosen near a high-speed USB control transfer:
//   device list, query, close, fast-scan reset, unused entry points   20 us
//   DIO_WriteAll, DIO_ReadAll, DACDIO_WriteAll, DACDirect               40 us
//   DACSetBoardRange                                                    30 us
//   DACMultiDirect, CTR_StartOutputFreq                                 80 us
//   ADC_CSA_GetFastScanV                                               100 us
//   ADC_GetScan, ADC_GetScanV, ADC_CSA_InitFastScanV, ADC_SetCal       150 us
#include <cstring>

#include "SimCommon.h"

// The partial build leaves these names out, as an older or trimmed library might.
#ifdef SIM_PARTIAL_USB
#define SIM_OPTIONAL SIM_HIDDEN
#else
// SIM_OPTIONAL marks QueryDeviceInfo, DIO_ReadAll and ADC_CSA_GetFastScanV. Under SIM_PARTIAL_USB
// they lose default visibility (on Windows, dllexport), so a lookup by name in that build does not
// find them.
#define SIM_OPTIONAL SIM_EXPORT
#endif

namespace {

#define SIM_ENUM_CALLED(Name, Type) E_##Name,
#define SIM_ENUM_GENERIC(Name)
// Only entries passed to the first macro get an E_ value and a slot in Status and BusyNs; generic
// entries share GenericBusyNs.
enum TUsbEntry { ZARUSB_ENTRY_POINTS(SIM_ENUM_CALLED, SIM_ENUM_GENERIC) UsbEntryCount };

#define SIM_NAME_CALLED(Name, Type) #Name,
// The names follow TUsbEntry's order, so SimUsb_SetStatus finds an entry's index by position.
const char* const UsbEntryNames[UsbEntryCount] = {ZARUSB_ENTRY_POINTS(SIM_NAME_CALLED, SIM_ENUM_GENERIC)};

constexpr uint32_t ErrorInvalidFunction = 1;        // fast-scan read before its set-up
constexpr uint32_t ErrorDeviceNotConnected = 1167;  // no device at that index

constexpr int64_t Us = 1000;
// Unlike the per-entry defaults, this value is not scaled by SIM_BUSY_PERCENT.
constexpr int64_t GenericBusyDefault = 20 * Us;

// A build that is slower by a known share (SIM_BUSY_PERCENT of every default busy time), for the
// tests and benches that must find a slower library.
#ifndef SIM_BUSY_PERCENT
#define SIM_BUSY_PERCENT 100
#endif

int64_t DefaultBusyAtFull(TUsbEntry Entry);
// The scaling uses integer arithmetic that truncates: at SIM_BUSY_PERCENT 150, DIO_WriteAll's
// 40000 ns becomes 60000 ns.
int64_t DefaultBusy(TUsbEntry Entry) { return DefaultBusyAtFull(Entry) * SIM_BUSY_PERCENT / 100; }

int64_t DefaultBusyAtFull(TUsbEntry Entry) {
  switch (Entry) {
    case E_DIO_WriteAll:
    case E_DIO_ReadAll:
    case E_DACDIO_WriteAll:
    case E_DACDirect:
      return 40 * Us;
    case E_DACSetBoardRange:
      return 30 * Us;
    case E_DACMultiDirect:
    case E_CTR_StartOutputFreq:
      return 80 * Us;
    case E_ADC_CSA_GetFastScanV:
      return 100 * Us;
    case E_ADC_GetScan:
    case E_ADC_GetScanV:
    case E_ADC_CSA_InitFastScanV:
    case E_ADC_SetCal:
      return 150 * Us;
    // This covers every named entry not listed above, such as GetDevices, QueryDeviceInfo,
    // ZARUSB_CloseDevice and ADC_CSA_ResetFastScanV.
    default:
      return 20 * Us;
  }
}

struct TUsbState {
  // Bit i set means a device at index i. The default 1 means a device at index 0 only.
  uint32_t Mask = 1;
  // There is one query status per possible device index; 32 matches the width of Mask.
  uint32_t QueryStatus[32] = {};
  uint32_t Status[UsbEntryCount] = {};
  int64_t BusyNs[UsbEntryCount] = {};
  int64_t GenericBusyNs = GenericBusyDefault;
  // A successful ADC_CSA_InitFastScanV sets this; ADC_CSA_ResetFastScanV clears it whatever its
  // status. It is shared across device indices.
  bool FastScanActive = false;

  TUsbState() {
    // Fills each entry's busy time from the scaled defaults, which is why Reset assigning a fresh
    // state also restores busy times.
    for (int E = 0; E < UsbEntryCount; ++E) BusyNs[E] = DefaultBusy(static_cast<TUsbEntry>(E));
  }
};

TUsbState State;

// The range is checked before the shift because shifting 1u by 32 or more is undefined. For
// example, Mask 5 has devices at indices 0 and 2.
bool Present(int32_t Index) { return Index >= 0 && Index < 32 && (State.Mask & (1u << Index)) != 0; }

// Status of a device call after its busy time: no device, then a status set by a test, else 0.
uint32_t Answer(TUsbEntry Entry, int32_t Index) {
  // The busy time is spent even for an absent device, and absence wins over any status set by a
  // test.
  Busy(State.BusyNs[Entry]);
  if (!Present(Index)) return ErrorDeviceNotConnected;
  return State.Status[Entry];
}

}  // namespace

SIM_EXPORT uint32_t ZAR_CALL GetDevices(void) {
  LogCall("GetDevices", {});
  // GetDevices ignores Status and always returns the mask, so SimUsb_SetStatus cannot make it
  // fail.
  Busy(State.BusyNs[E_GetDevices]);
  return State.Mask;
}

SIM_OPTIONAL uint32_t ZAR_CALL QueryDeviceInfo(int32_t DeviceIndex, uint32_t* Pid, uint32_t* NameSize, char* Name,
                                               uint32_t* DioBytes, uint32_t* Counters) {
  LogCall("QueryDeviceInfo", {DeviceIndex, Flag(Pid), Flag(NameSize), Flag(Name), Flag(DioBytes), Flag(Counters)});
  Busy(State.BusyNs[E_QueryDeviceInfo]);
  if (!Present(DeviceIndex)) return ErrorDeviceNotConnected;
  // Only Pid is written, and it is written before the query status is returned, even when that
  // status is nonzero; the other out-pointers are only logged.
  if (Pid != nullptr) *Pid = 0x8040;
  return State.QueryStatus[DeviceIndex];
}

SIM_EXPORT uint32_t ZAR_CALL ZARUSB_CloseDevice(int32_t DeviceIndex) {
  LogCall("ZARUSB_CloseDevice", {DeviceIndex});
  return Answer(E_ZARUSB_CloseDevice, DeviceIndex);
}

SIM_EXPORT uint32_t ZAR_CALL DIO_WriteAll(int32_t DeviceIndex, uint8_t* Bytes) {
  // Twelve bytes are logged from Bytes, and LogCall also checks that range for zeros.
  LogCall("DIO_WriteAll", {DeviceIndex, Flag(Bytes)}, {{Bytes, 12}});
  return Answer(E_DIO_WriteAll, DeviceIndex);
}

SIM_OPTIONAL uint32_t ZAR_CALL DIO_ReadAll(int32_t DeviceIndex, uint8_t* Bytes) {
  LogCall("DIO_ReadAll", {DeviceIndex, Flag(Bytes)}, {{Bytes, 12}});
  const uint32_t Status = Answer(E_DIO_ReadAll, DeviceIndex);
  // The fill happens only on success; on a failing status the caller's buffer is left as it was.
  if (Status == 0 && Bytes != nullptr) std::memset(Bytes, 0xA5, 12);
  return Status;
}

SIM_EXPORT uint32_t ZAR_CALL DACDIO_WriteAll(int32_t DeviceIndex, uint16_t* Words, uint8_t* Bytes) {
  // Data holds the 4 bytes of Words, then the 2 bytes of Bytes, in argument order.
  LogCall("DACDIO_WriteAll", {DeviceIndex, Flag(Words), Flag(Bytes)}, {{Words, 4}, {Bytes, 2}});
  return Answer(E_DACDIO_WriteAll, DeviceIndex);
}

SIM_EXPORT uint32_t ZAR_CALL DACSetBoardRange(int32_t DeviceIndex, uint32_t RangeCode) {
  LogCall("DACSetBoardRange", {DeviceIndex, RangeCode});
  return Answer(E_DACSetBoardRange, DeviceIndex);
}

SIM_EXPORT uint32_t ZAR_CALL DACMultiDirect(int32_t DeviceIndex, TDacEntry* Frame, uint32_t EntryCount) {
  // The log covers at most 16 entries, and LogCall then copies at most 64 bytes of that.
  const std::size_t Logged = (EntryCount < 16 ? EntryCount : 16) * sizeof(TDacEntry);
  LogCall("DACMultiDirect", {DeviceIndex, Flag(Frame), EntryCount}, {{Frame, Logged}});
  return Answer(E_DACMultiDirect, DeviceIndex);
}

SIM_EXPORT uint32_t ZAR_CALL DACDirect(int32_t DeviceIndex, uint32_t Channel, uint32_t Value) {
  LogCall("DACDirect", {DeviceIndex, Channel, Value});
  return Answer(E_DACDirect, DeviceIndex);
}

SIM_EXPORT uint32_t ZAR_CALL ADC_GetScan(int32_t DeviceIndex, uint16_t* Counts) {
  // All 256 bytes are checked for zeros for BufferZero, but only the first 64 are copied into
  // Data.
  LogCall("ADC_GetScan", {DeviceIndex, Flag(Counts)}, {{Counts, 128 * sizeof(uint16_t)}});
  const uint32_t Status = Answer(E_ADC_GetScan, DeviceIndex);
  if (Status == 0 && Counts != nullptr) {
    for (int I = 0; I < 128; ++I) Counts[I] = 0x8000;
  }
  return Status;
}

SIM_EXPORT uint32_t ZAR_CALL ADC_GetScanV(int32_t DeviceIndex, double* Volts) {
  LogCall("ADC_GetScanV", {DeviceIndex, Flag(Volts)}, {{Volts, 128 * sizeof(double)}});
  const uint32_t Status = Answer(E_ADC_GetScanV, DeviceIndex);
  if (Status == 0 && Volts != nullptr) {
    for (int I = 0; I < 128; ++I) Volts[I] = 1.25;
  }
  return Status;
}

SIM_EXPORT uint32_t ZAR_CALL ADC_CSA_InitFastScanV(int32_t DeviceIndex) {
  LogCall("ADC_CSA_InitFastScanV", {DeviceIndex});
  const uint32_t Status = Answer(E_ADC_CSA_InitFastScanV, DeviceIndex);
  if (Status == 0) State.FastScanActive = true;
  return Status;
}

SIM_EXPORT uint32_t ZAR_CALL ADC_CSA_ResetFastScanV(int32_t DeviceIndex) {
  LogCall("ADC_CSA_ResetFastScanV", {DeviceIndex});
  const uint32_t Status = Answer(E_ADC_CSA_ResetFastScanV, DeviceIndex);
  // The flag is cleared even when Answer fails, for example for an absent device.
  State.FastScanActive = false;
  return Status;
}

SIM_OPTIONAL uint32_t ZAR_CALL ADC_CSA_GetFastScanV(int32_t DeviceIndex, double* Volts) {
  LogCall("ADC_CSA_GetFastScanV", {DeviceIndex, Flag(Volts)}, {{Volts, 128 * sizeof(double)}});
  uint32_t Status = Answer(E_ADC_CSA_GetFastScanV, DeviceIndex);
  // An absent device reports 1167 before the fast-scan check, so ErrorInvalidFunction shows only
  // for a present device with no set-up.
  if (Status == 0 && !State.FastScanActive) Status = ErrorInvalidFunction;
  if (Status == 0 && Volts != nullptr) {
    for (int I = 0; I < 128; ++I) Volts[I] = -0.5;
  }
  return Status;
}

SIM_EXPORT uint32_t ZAR_CALL ADC_SetCal(int32_t DeviceIndex, const char* CalFileName) {
  const std::size_t Size = CalFileName != nullptr ? std::strlen(CalFileName) + 1 : 0;
  // The file name is logged with its terminator, so Data holds the text up to 64 bytes.
  LogCall("ADC_SetCal", {DeviceIndex, Flag(CalFileName)}, {{CalFileName, Size}});
  return Answer(E_ADC_SetCal, DeviceIndex);
}

SIM_EXPORT uint32_t ZAR_CALL CTR_StartOutputFreq(int32_t DeviceIndex, uint32_t BlockIndex, double* Hz) {
  LogCall("CTR_StartOutputFreq", {DeviceIndex, BlockIndex, Flag(Hz)}, {{Hz, sizeof(double)}});
  const uint32_t Status = Answer(E_CTR_StartOutputFreq, DeviceIndex);
  // The counter runs at the nearest frequency it can make and reports it back.
  if (Status == 0 && Hz != nullptr && *Hz > 0)
    *Hz = 10'000'000.0 / static_cast<double>(static_cast<int64_t>(10'000'000.0 / *Hz + 0.5));
  return Status;
}

#define SIM_GENERIC(Name)                   \
  SIM_EXPORT uint32_t ZAR_CALL Name(void) { \
    LogCall(#Name, {});                     \
    Busy(State.GenericBusyNs);              \
    return 0;                               \
  }
#define SIM_SKIP_CALLED(Name, Type)
// These exports spin GenericBusyNs, which SimUsb_SetBusyNs sets along with the named entries.
ZARUSB_ENTRY_POINTS(SIM_SKIP_CALLED, SIM_GENERIC)

SIM_EXPORT void SimUsb_Reset(void) {
  // Reset clears the mask, the statuses, the busy times and the fast-scan flag, and also empties
  // this library's log.
  State = TUsbState{};
  LogCount = 0;
}

// A mask of 0 leaves no device present, so every per-device call returns 1167.
SIM_EXPORT void SimUsb_SetDeviceMask(uint32_t Mask) { State.Mask = Mask; }

SIM_EXPORT void SimUsb_SetQueryStatus(int32_t Index, uint32_t Status) {
  // An index outside 0..31 is ignored silently.
  if (Index >= 0 && Index < 32) State.QueryStatus[Index] = Status;
}

// Only named entries can be given a status; a generic entry or an unknown name returns 0.
SIM_EXPORT int32_t SimUsb_SetStatus(const char* Entry, uint32_t Status) {
  if (Entry == nullptr) return 0;
  for (int E = 0; E < UsbEntryCount; ++E) {
    if (std::strcmp(Entry, UsbEntryNames[E]) == 0) {
      State.Status[E] = Status;
      return 1;
    }
  }
  return 0;
}

SIM_EXPORT void SimUsb_SetBusyNs(int64_t Ns) {
  // A negative value restores each entry's default, scaled by SIM_BUSY_PERCENT, and the unscaled
  // generic default.
  for (int E = 0; E < UsbEntryCount; ++E) State.BusyNs[E] = Ns < 0 ? DefaultBusy(static_cast<TUsbEntry>(E)) : Ns;
  State.GenericBusyNs = Ns < 0 ? GenericBusyDefault : Ns;
}

SIM_EXPORT int32_t SimUsb_CallCount(void) { return LogCount; }
SIM_EXPORT int32_t SimUsb_GetCall(int32_t Index, TSimCall* Out) { return GetLoggedCall(Index, Out); }
// Only the count is reset; later calls overwrite the old entries from index 0.
SIM_EXPORT void SimUsb_ClearLog(void) { LogCount = 0; }
SIM_EXPORT int32_t SimUsb_FastScanActive(void) { return State.FastScanActive ? 1 : 0; }
