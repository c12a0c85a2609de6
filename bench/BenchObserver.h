#pragma once
// What the benches' runs report, dropped, with the window's strip width, so that the loop reports
// its progress as often as in the window; and the NOP request they run. Benches override what they
// watch.
#include <cstdint>
#include <string>

#include "devices/Probes.h"
#include "engine/Engine.h"
#include "engine/RunObserver.h"
#include "engine/RunRequest.h"

class TBenchObserver : public TRunObserver {
 public:
  void ShowStage(const std::string&, TColor, float) override {}
  void ShowProgress(double) override {}
  int ProgressWidth() const override { return 976; }
  void AppendStatus(const std::string&) override {}
  void AppendResult(const std::string&) override {}
  const TStopFlag& StopFlag() const override { return Engine.StopRequested; }
};

inline constexpr int NopIndex = 16;  // "NOP" in the catalogue

inline TRunRequest NopRequest(int32_t Passes) {
  TRunRequest Request;
  Request.Name = Registrations[NopIndex].Name;
  Request.Probe = Registrations[NopIndex].Probe;
  Request.Passes = Passes;
  Request.PerSecond = Engine.PerfFrequency;
  Request.DecimalSeparator = Engine.DecimalSeparator;
  return Request;
}
