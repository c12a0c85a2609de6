#pragma once
// The window's part of a run, without a window: the list holds the seventeen registrations, the
// device test and the per-run device state go to devices/, and the panes are dropped. Benches
// override what they watch.
#include <string>

#include "devices/Devices.h"
#include "devices/Probes.h"
#include "engine/Host.h"

class TBenchHost : public TRunHost {
 public:
  std::string PassCount = "1000";
  int ListIndex = 16;  // "NOP"

  void ShowStage(const std::string&, TColor, float) override {}
  void ShowProgress(double) override {}
  int ProgressWidth() const override { return 976; }
  void AppendStatus(const std::string&) override {}
  void AppendResult(const std::string&) override {}
  void ProcessMessages() override {}
  std::string LongTimeText() override { return ""; }
  void Beep() override {}
  int ItemCount() const override { return static_cast<int>(Registrations.size()); }
  std::string ItemName(int Index) const override { return Registrations.at(static_cast<std::size_t>(Index)).Name; }
  TProbeProc ItemProbe(int Index) const override { return Registrations.at(static_cast<std::size_t>(Index)).Probe; }
  int SelectedListIndex() const override { return ListIndex; }
  int SelectedTabIndex() const override { return ListIndex; }
  void SelectTab(int) override {}
  std::string PassCountText() const override { return PassCount; }
  bool RandomDelaysChecked() const override { return false; }
  bool MessageChecked() const override { return false; }
  bool HighPriorityChecked() const override { return false; }
  void SetRunButtonsEnabled(bool) override {}
  void RunHandlerStarted() override {}
  void RunHandlerEnded() noexcept override {}
  void SetHighContrastVisible(bool) override {}
  void FocusWindow() override {}
  void PaintBackground(TbufType&) override {}
  void ChartStale() override {}
  bool RenderActive() const override { return false; }
  bool DeviceAvailable(const std::string& Name) override { return ::DeviceAvailable(Name); }
  void RunStarting(int64_t RunStart) override { DevicesRunStarting(RunStart); }
  void RunEnded() override { DevicesRunEnded(); }
};
