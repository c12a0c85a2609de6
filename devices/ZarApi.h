#pragma once
// The C interface that the three device libraries export: what the program calls. The bindings
// here use it, and the substitutes in sim/ implement it, so both sides agree on every signature.
//
// Integers are 32-bit, statuses uint32_t (0 for success), connection handles uint32_t (0 none),
// buffers are passed as the address of their first element. Entry points the tool never calls
// are bound through the generic pointer type TZarGenericProc; the substitutes export them as
// do-nothing functions that return status 0.
#include <cstdint>

#ifdef __cplusplus
#define ZAR_EXTERN_C extern "C"
#else
#define ZAR_EXTERN_C
#endif

// The calling convention of every entry point, named once for the types below, the PCI library's
// declarations and the substitutes' exports. Only 32-bit Windows has two; the build chooses
// (VELMORA_ZAR_CALLING_CONVENTION: cdecl, the default, or stdcall, which defines ZAR_STDCALL).
#if defined(_WIN32) && (defined(__i386__) || defined(_M_IX86))
#if defined(ZAR_STDCALL)
#define ZAR_CALL __stdcall
#define ZAR_CALL_NAME "__stdcall"
#else
#define ZAR_CALL __cdecl
#define ZAR_CALL_NAME "__cdecl"
#endif
#else
#define ZAR_CALL
#define ZAR_CALL_NAME "the system's"
#endif

// One entry of a DAC frame: channel then value, no gaps (4 bytes).
struct TDacEntry {
  uint16_t Channel;
  uint16_t Value;
};
static_assert(sizeof(TDacEntry) == 4, "a DAC frame entry is two packed 16-bit words");

typedef uint32_t(ZAR_CALL* TZarGenericProc)(void);

// USB library: the entry points the tool calls.
typedef uint32_t(ZAR_CALL* TGetDevices)(void);  // bit i set: a device at index i
typedef uint32_t(ZAR_CALL* TQueryDeviceInfo)(int32_t DeviceIndex, uint32_t* Pid, uint32_t* NameSize, char* Name,
                                             uint32_t* DioBytes, uint32_t* Counters);
typedef uint32_t(ZAR_CALL* TZarUsbCloseDevice)(int32_t DeviceIndex);
typedef uint32_t(ZAR_CALL* TDeviceOnly)(int32_t DeviceIndex);
typedef uint32_t(ZAR_CALL* TDeviceBytes)(int32_t DeviceIndex, uint8_t* Bytes);
typedef uint32_t(ZAR_CALL* TDacDioWriteAll)(int32_t DeviceIndex, uint16_t* Words, uint8_t* Bytes);
typedef uint32_t(ZAR_CALL* TDacSetBoardRange)(int32_t DeviceIndex, uint32_t RangeCode);
typedef uint32_t(ZAR_CALL* TDacMultiDirect)(int32_t DeviceIndex, TDacEntry* Frame, uint32_t EntryCount);
typedef uint32_t(ZAR_CALL* TDacDirect)(int32_t DeviceIndex, uint32_t Channel, uint32_t Value);
typedef uint32_t(ZAR_CALL* TAdcGetScan)(int32_t DeviceIndex, uint16_t* Counts);
typedef uint32_t(ZAR_CALL* TAdcGetScanV)(int32_t DeviceIndex, double* Volts);
typedef uint32_t(ZAR_CALL* TAdcSetCal)(int32_t DeviceIndex, const char* CalFileName);
typedef uint32_t(ZAR_CALL* TCtrStartOutputFreq)(int32_t DeviceIndex, uint32_t BlockIndex, double* Hz);

// Ethernet library.
typedef uint32_t(ZAR_CALL* TZukConnect)(const char* Address, uint32_t Flags);  // handle, 0 on failure
typedef uint32_t(ZAR_CALL* TZukDisconnect)(uint32_t Handle);
typedef uint32_t(ZAR_CALL* TZukDio)(uint32_t Handle, uint32_t* ByteCount, uint8_t* Bytes);

// Binding order of the USB library. CALLED(Name, Type) for entry points the tool calls,
// GENERIC(Name) for the others.
#define ZARUSB_ENTRY_POINTS(CALLED, GENERIC)       \
  CALLED(GetDevices, TGetDevices)                  \
  CALLED(QueryDeviceInfo, TQueryDeviceInfo)        \
  CALLED(ZARUSB_CloseDevice, TZarUsbCloseDevice)   \
  GENERIC(ClearDevices)                            \
  GENERIC(GetDeviceUniqueStr)                      \
  GENERIC(GetDeviceSerialNumber)                   \
  GENERIC(ResolveDeviceIndex)                      \
  GENERIC(GetDeviceByEEPROMByte)                   \
  GENERIC(GetDeviceByEEPROMData)                   \
  GENERIC(GetDeviceBySerialNumber)                 \
  GENERIC(ZARUSB_ClearFIFO)                        \
  GENERIC(ZARUSB_SetStreamingBlockSize)            \
  GENERIC(CustomEEPROMRead)                        \
  GENERIC(CustomEEPROMWrite)                       \
  GENERIC(ZARUSB_FlashRead)                        \
  GENERIC(ZARUSB_FlashWrite)                       \
  GENERIC(ZARUSB_FlashEraseSector)                 \
  GENERIC(GenericVendorRead)                       \
  GENERIC(GenericVendorWrite)                      \
  CALLED(ADC_GetScan, TAdcGetScan)                 \
  CALLED(ADC_GetScanV, TAdcGetScanV)               \
  GENERIC(ADC_GetChannelV)                         \
  GENERIC(ADC_GetCalRefV)                          \
  GENERIC(ADC_GetConfig)                           \
  GENERIC(ADC_SetConfig)                           \
  GENERIC(ADC_ADMode)                              \
  GENERIC(ADC_Range1)                              \
  GENERIC(ADC_RangeAll)                            \
  GENERIC(ADC_SetScanLimits)                       \
  GENERIC(ADC_SetOversample)                       \
  GENERIC(ADC_QueryCal)                            \
  CALLED(ADC_SetCal, TAdcSetCal)                   \
  GENERIC(ADC_SetCalAndSave)                       \
  GENERIC(ADC_Initialize)                          \
  GENERIC(ADC_GetImmediate)                        \
  GENERIC(ADC_BulkAcquire)                         \
  GENERIC(ADC_BulkPoll)                            \
  GENERIC(ADC_BulkMode)                            \
  GENERIC(ADC_BulkContinuousCallbackStart)         \
  GENERIC(ADC_BulkContinuousEnd)                   \
  GENERIC(ADC_InitFastITScanV)                     \
  GENERIC(ADC_ResetFastITScanV)                    \
  GENERIC(ADC_SetFastITScanVChannels)              \
  GENERIC(ADC_GetFastITScanV)                      \
  GENERIC(ADC_GetITScanV)                          \
  CALLED(ADC_CSA_InitFastScanV, TDeviceOnly)       \
  CALLED(ADC_CSA_ResetFastScanV, TDeviceOnly)      \
  CALLED(ADC_CSA_GetFastScanV, TAdcGetScanV)       \
  GENERIC(CTR_8254Load)                            \
  GENERIC(CTR_8254Mode)                            \
  GENERIC(CTR_8254ModeLoad)                        \
  GENERIC(CTR_8254Read)                            \
  GENERIC(CTR_8254ReadStatus)                      \
  GENERIC(CTR_8254ReadModeLoad)                    \
  CALLED(CTR_StartOutputFreq, TCtrStartOutputFreq) \
  GENERIC(CTR_8254ReadAll)                         \
  GENERIC(CTR_8254SelectGate)                      \
  GENERIC(CTR_8254ReadLatched)                     \
  GENERIC(CTR_SetWaitGates)                        \
  GENERIC(CTR_EndWaitGates)                        \
  GENERIC(CTR_WaitForGate)                         \
  GENERIC(CTR_StartMeasuringPulseWidth)            \
  GENERIC(CTR_StopMeasuringPulseWidth)             \
  GENERIC(CTR_GetPulseWidthMeasurement)            \
  GENERIC(DIO_Configure)                           \
  GENERIC(DIO_ConfigureEx)                         \
  GENERIC(DIO_ConfigurationQuery)                  \
  GENERIC(DIO_Read1)                               \
  GENERIC(DIO_Read8)                               \
  CALLED(DIO_ReadAll, TDeviceBytes)                \
  GENERIC(DIO_Write1)                              \
  GENERIC(DIO_Write8)                              \
  CALLED(DIO_WriteAll, TDeviceBytes)               \
  GENERIC(DIO_StreamOpen)                          \
  GENERIC(DIO_StreamClose)                         \
  GENERIC(DIO_StreamFrame)                         \
  GENERIC(DIO_StreamSetClocks)                     \
  GENERIC(DIO_SPI_Read)                            \
  GENERIC(DIO_SPI_Write)                           \
  GENERIC(DIO_CSA_DoSync)                          \
  GENERIC(DIO_CSA_DebounceSet)                     \
  GENERIC(DIO_CSA_DebounceReadAll)                 \
  GENERIC(DAC_CSA_SetRangeLimits)                  \
  GENERIC(DAC_CSA_ClearRangeLimits)                \
  CALLED(DACDIO_WriteAll, TDacDioWriteAll)         \
  CALLED(DACDirect, TDacDirect)                    \
  CALLED(DACMultiDirect, TDacMultiDirect)          \
  CALLED(DACSetBoardRange, TDacSetBoardRange)      \
  GENERIC(DACSetChannelCal)                        \
  GENERIC(DACOutputProcess)                        \
  GENERIC(DACOutputOpen)                           \
  GENERIC(DACOutputClose)                          \
  GENERIC(DACOutputCloseNoEnd)                     \
  GENERIC(DACOutputFrameRaw)                       \
  GENERIC(DACOutputFrame)                          \
  GENERIC(DACOutputSetCount)                       \
  GENERIC(DACOutputSetInterlock)                   \
  GENERIC(DACOutputStart)                          \
  GENERIC(DACOutputAbort)                          \
  GENERIC(DACOutputStatus)

#define ZARETHW_ENTRY_POINTS(CALLED, GENERIC) \
  CALLED(ZUK_Connect, TZukConnect)            \
  CALLED(ZUK_Disconnect, TZukDisconnect)      \
  GENERIC(ZUK_SetTimeout)                     \
  GENERIC(ZUK_ChangeDeviceIP)                 \
  GENERIC(ZUK_ChangeSubnet)                   \
  GENERIC(ZUK_ChangeGateway)                  \
  GENERIC(ZUK_ChangeNetworking)               \
  GENERIC(ZUK_GetStatus)                      \
  GENERIC(ZUK_DIO_Configure)                  \
  CALLED(ZUK_DIO_WriteAll, TZukDio)           \
  GENERIC(ZUK_DIO_Write1)                     \
  CALLED(ZUK_DIO_ReadAll, TZukDio)

// The PCI port-I/O library. Results are signed 32-bit; callers use only their low 16 bits as a
// status. Linux links it at load time (these declarations); Windows binds it by name (the types).
ZAR_EXTERN_C int32_t ZAR_CALL RelOutPortB(int32_t Card, uint32_t Port, uint32_t Value);
ZAR_EXTERN_C int32_t ZAR_CALL RelInPortB(int32_t Card, uint32_t Port);
ZAR_EXTERN_C int32_t ZAR_CALL GetNumCards(void);
typedef int32_t(ZAR_CALL* TRelOutPortB)(int32_t Card, uint32_t Port, uint32_t Value);
typedef int32_t(ZAR_CALL* TRelInPortB)(int32_t Card, uint32_t Port);
typedef int32_t(ZAR_CALL* TGetNumCards)(void);
