#pragma once
// Extra entry points of the substitute libraries, for tests: set the behaviour, read the call log.
// Not part of the device libraries' interface; the tool itself never calls them.
#include <cstdint>

#include "devices/ZarApi.h"

// One logged call. Integer arguments in order; a pointer argument is logged as 1 (non-null) or
// 0 (null). Data holds a copy of what the buffers held on entry (up to 64 bytes, buffers in
// argument order); BufferZero is 1 when every buffer was zero-filled over its full size.
// TimeNs is the tool's counter at entry: CLOCK_MONOTONIC in nanoseconds, on Windows the
// performance counter in its own ticks.
struct TSimCall {
  char Name[48];
  int64_t TimeNs;
  int32_t ArgCount;
  int64_t Args[6];
  uint32_t DataSize;
  uint8_t Data[64];
  int32_t BufferZero;
};

// USB substitute (libzarusb.so). Default after reset: device mask 1, every query answers 0,
// every call returns 0 after its busy time; calls for an index outside the mask return 1167.
typedef void (*TSimUsbReset)(void);
typedef void (*TSimUsbSetDeviceMask)(uint32_t Mask);
typedef void (*TSimUsbSetQueryStatus)(int32_t Index, uint32_t Status);
typedef int32_t (*TSimUsbSetStatus)(const char* Entry, uint32_t Status);  // 0 when Entry is unknown
typedef void (*TSimSetBusyNs)(int64_t Ns);                                // every call; < 0 restores the defaults
typedef int32_t (*TSimCallCount)(void);
typedef int32_t (*TSimGetCall)(int32_t Index, TSimCall* Out);  // 0 when Index is out of range
typedef void (*TSimClearLog)(void);
typedef int32_t (*TSimUsbFastScanActive)(void);
// A call that misbehaves: the OnCall-th call of Entry (counted from 1 since the knob was set) hangs
// for good, crashes on a bad memory access, or aborts. Returns 0 when Entry is unknown. The build
// zarusb_faults (VELMORA_SIM_DIR/faults) sets it at load from VELMORA_SIM_USB_FAULT, "Entry Kind N"
// with Kind hang, crash or abort, for a test that runs velmora-run as a program.
enum TSimFault : int32_t { SimFaultNone = 0, SimFaultHang = 1, SimFaultCrash = 2, SimFaultAbort = 3 };
typedef int32_t (*TSimUsbSetFault)(const char* Entry, int32_t OnCall, int32_t Kind);

// Ethernet substitute (libzarethw.so). ZUK_Connect opens a UDP socket connected to the address
// (nothing is sent), so only an address with a route connects; handles are 1, 2, ...
typedef void (*TSimEthReset)(void);
typedef void (*TSimEthSetConnectFails)(int32_t Fails);  // nonzero: every connect returns 0
typedef int32_t (*TSimEthOpenCount)(void);              // connections not yet disconnected
typedef int32_t (*TSimEthSetStatus)(const char* Entry, uint32_t Status);

// PCI substitute (libzarwdm.so), linked at load time, so these are called directly.
ZAR_EXTERN_C void SimWdm_Reset(void);
ZAR_EXTERN_C void SimWdm_SetNumCards(int32_t Count);
ZAR_EXTERN_C void SimWdm_SetInPortResult(int32_t Result);
ZAR_EXTERN_C void SimWdm_SetOutPortResult(int32_t Result);
ZAR_EXTERN_C void SimWdm_SetBusyNs(int64_t Ns);
ZAR_EXTERN_C int32_t SimWdm_CallCount(void);
ZAR_EXTERN_C int32_t SimWdm_GetCall(int32_t Index, TSimCall* Out);
ZAR_EXTERN_C void SimWdm_ClearLog(void);
