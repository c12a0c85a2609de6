#pragma once
// The run's host without a window: the benchmark list is the catalogue's registrations, the
// controls a run reads are fields, the device test and the per-run device state go to devices/,
// and the panes drop their lines. The window's hooks keep their defaults, which do nothing.
// velmora-run's terminal host and the benches build on it.
#include <string>

#include "engine/Host.h"

class THeadlessHost : public TRunHost {
 public:
  std::string PassCount;  // the box's text
  bool RandomDelays = false;
  bool HighPriority = false;
  int ListIndex = 0;

  void ShowStage(const std::string&, TColor, float) override {}
  void ShowProgress(double) override {}
  int ProgressWidth() const override;
  void AppendStatus(const std::string&) override {}
  void AppendResult(const std::string&) override {}
  void ProcessMessages() override {}
  std::string LongTimeText() override;
  int ItemCount() const override;
  std::string ItemName(int Index) const override;
  TProbeProc ItemProbe(int Index) const override;
  int SelectedListIndex() const override { return ListIndex; }
  std::string PassCountText() const override { return PassCount; }
  bool RandomDelaysChecked() const override { return RandomDelays; }
  bool MessageChecked() const override { return false; }
  bool HighPriorityChecked() const override { return HighPriority; }
  bool DeviceAvailable(const std::string& Name) override;
  void RunStarting(int64_t RunStart) override;
  void RunEnded() override;
};
