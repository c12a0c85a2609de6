#pragma once
// A run as the serial probe sees it, scripted by a test: its "Serial Mode" and what its observer
// does when the spacing's wait lets it handle messages.
#include <functional>
#include <string>

#include "devices/DeviceRun.h"
#include "engine/Engine.h"

namespace velmora_test {

struct TScriptedRun : TDeviceRun, TRunObserver {
  std::function<bool()> Binary;  // unset: the character form
  std::function<void()> Pump;

  bool XmitBinary() const override { return Binary && Binary(); }
  void ProcessMessages() override {
    if (Pump) Pump();
  }
  void ShowStage(const std::string&, TColor, float) override {}
  void ShowProgress(double) override {}
  int ProgressWidth() const override { return 0; }
  void AppendStatus(const std::string&) override {}
  void AppendResult(const std::string&) override {}
  const TStopFlag& StopFlag() const override { return Engine.StopRequested; }
};

}  // namespace velmora_test
