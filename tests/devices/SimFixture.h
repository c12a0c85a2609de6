/*
 * Gives device tests a second, independent handle on each substitute library next to the handles
 * the bindings hold, and reads the substitutes' control functions and call logs through it. SetUp
 * binds first and asserts both libraries loaded, then opens the fixture's own handles, resolves
 * the setters, and resets every substitute, including the PCI one, before clearing Devices.
 * TearDown reverses this: it clears Devices, rebinds, resets the network substitute, and closes
 * the fixture's handles.
 */
#pragma once
// Binds the substitute libraries through the real binding path and gives tests their control
// functions and call logs. The fixture keeps its own reference to each substitute, so a test that
// releases the bindings still reads the same state.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "devices/Devices.h"
#include "devices/Libraries.h"
#include "platform/DynLib.h"
#include "sim/SimControl.h"

// The control pointers start null, and Calls and Names call them unchecked, so Open must succeed
// before either is used.
struct TSimLibrary {
  void* Handle = nullptr;
  TSimCallCount CallCount = nullptr;
  TSimGetCall GetCall = nullptr;
  TSimClearLog ClearLog = nullptr;

  template <typename T>
  T Symbol(const char* Name) const {
    return reinterpret_cast<T>(platform::GetProcAddress(Handle, Name));
  }

  // The ASSERTs here return only from Open itself, so callers wrap it in ASSERT_NO_FATAL_FAILURE
  // to stop their own SetUp.
  void Open(const char* FileName, const std::string& Prefix) {
    Handle = platform::LoadLibrary(FileName);
    ASSERT_NE(Handle, nullptr) << FileName << " not on the loader path (LD_LIBRARY_PATH or PATH: build/sim)";
    CallCount = Symbol<TSimCallCount>((Prefix + "_CallCount").c_str());
    GetCall = Symbol<TSimGetCall>((Prefix + "_GetCall").c_str());
    ClearLog = Symbol<TSimClearLog>((Prefix + "_ClearLog").c_str());
    ASSERT_TRUE(CallCount && GetCall && ClearLog);
  }

  void Close() {
    platform::FreeLibrary(Handle);
    Handle = nullptr;
  }

  // Sizes the result from CallCount, then fills each slot by index; a count of 3 asks GetCall for
  // entries 0, 1 and 2.
  std::vector<TSimCall> Calls() const {
    std::vector<TSimCall> Result(static_cast<std::size_t>(CallCount()));
    for (std::size_t I = 0; I < Result.size(); ++I) GetCall(static_cast<int32_t>(I), &Result[I]);
    return Result;
  }

  std::vector<std::string> Names() const {
    std::vector<std::string> Result;
    for (const TSimCall& Call : Calls()) Result.emplace_back(Call.Name);
    return Result;
  }
};

inline std::vector<int64_t> ArgsOf(const TSimCall& Call) { return {Call.Args, Call.Args + Call.ArgCount}; }
inline std::vector<uint8_t> DataOf(const TSimCall& Call) { return {Call.Data, Call.Data + Call.DataSize}; }

class TSimFixture : public ::testing::Test {
 protected:
  TSimLibrary Usb;
  TSimLibrary Eth;
  TSimUsbSetDeviceMask SetDeviceMask = nullptr;
  TSimUsbSetQueryStatus SetQueryStatus = nullptr;
  TSimUsbSetStatus SetUsbStatus = nullptr;
  TSimUsbFastScanActive FastScanActive = nullptr;
  TSimEthSetConnectFails SetConnectFails = nullptr;
  TSimEthOpenCount EthOpenCount = nullptr;
  TSimEthSetStatus SetEthStatus = nullptr;
  // Has no named type in the control header, so it is resolved through a plain function pointer
  // type.
  void (*SetCountWriteBack)(int64_t) = nullptr;

  void SetUp() override {
    BindDeviceLibraries();
    ASSERT_TRUE(Libraries.UsbLoaded) << ZarUsbFileName
                                     << " not on the loader path (LD_LIBRARY_PATH or PATH: build/sim)";
    ASSERT_TRUE(Libraries.EthLoaded) << ZarEthFileName
                                     << " not on the loader path (LD_LIBRARY_PATH or PATH: build/sim)";
    ASSERT_NO_FATAL_FAILURE(Usb.Open(ZarUsbFileName, "SimUsb"));
    ASSERT_NO_FATAL_FAILURE(Eth.Open(ZarEthFileName, "SimEth"));
    SetDeviceMask = Usb.Symbol<TSimUsbSetDeviceMask>("SimUsb_SetDeviceMask");
    SetQueryStatus = Usb.Symbol<TSimUsbSetQueryStatus>("SimUsb_SetQueryStatus");
    SetUsbStatus = Usb.Symbol<TSimUsbSetStatus>("SimUsb_SetStatus");
    FastScanActive = Usb.Symbol<TSimUsbFastScanActive>("SimUsb_FastScanActive");
    SetConnectFails = Eth.Symbol<TSimEthSetConnectFails>("SimEth_SetConnectFails");
    EthOpenCount = Eth.Symbol<TSimEthOpenCount>("SimEth_OpenCount");
    SetEthStatus = Eth.Symbol<TSimEthSetStatus>("SimEth_SetStatus");
    SetCountWriteBack = Eth.Symbol<void (*)(int64_t)>("SimEth_SetCountWriteBack");
    // Starts every test with both logs reset and each substitute's busy setting at zero.
    Usb.Symbol<TSimUsbReset>("SimUsb_Reset")();
    Eth.Symbol<TSimEthReset>("SimEth_Reset")();
    SimWdm_Reset();
    Usb.Symbol<TSimSetBusyNs>("SimUsb_SetBusyNs")(0);
    Eth.Symbol<TSimSetBusyNs>("SimEth_SetBusyNs")(0);
    SimWdm_SetBusyNs(0);
    Devices = {};
  }

  // Clears Devices before rebinding, and resets the network substitute only while the fixture's
  // handle is still open.
  void TearDown() override {
    Devices = {};
    // Rebinds a test that released the libraries, and closes every connection the test made.
    BindDeviceLibraries();
    if (Eth.Handle != nullptr) Eth.Symbol<TSimEthReset>("SimEth_Reset")();
    Usb.Close();
    Eth.Close();
  }

  // Reads the PCI substitute through its directly linked functions, as the fixture opens no handle
  // for it.
  static std::vector<TSimCall> WdmCalls() {
    std::vector<TSimCall> Result(static_cast<std::size_t>(SimWdm_CallCount()));
    for (std::size_t I = 0; I < Result.size(); ++I) SimWdm_GetCall(static_cast<int32_t>(I), &Result[I]);
    return Result;
  }
};

// Records every text a detection routine gives its label.
struct TLabelRecorder {
  std::vector<std::string> Texts;
  // The returned function captures this, so the recorder must outlive every call to it.
  std::function<void(const std::string&)> Setter() {
    return [this](const std::string& Text) { Texts.push_back(Text); };
  }
};
