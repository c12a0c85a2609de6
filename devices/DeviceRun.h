#pragma once
// The devices' part in a run: their per-run state, opened as the passes start and closed as the
// run ends, and what the probes read meanwhile of whoever runs them.
#include <cstdint>

#include "engine/RunObserver.h"
#include "engine/RunRequest.h"

class TDeviceRun : public TRunDevice {
 public:
  explicit TDeviceRun(bool XmitBinary = false) : XmitBinary_(XmitBinary) {}
  // "Serial Mode" as the serial probe reads it at each write: "Binary" when true. The window reads
  // its radio group then.
  virtual bool XmitBinary() const { return XmitBinary_; }
  // Makes this run and its observer the ones the probes see (Devices.Run, Devices.RunObserver),
  // then DevicesRunStarting.
  void RunStarting(int64_t RunStart, TRunObserver& Observer) override;
  // DevicesRunEnded, then no run is seen.
  void RunEnded() noexcept override;

 private:
  bool XmitBinary_;
};
