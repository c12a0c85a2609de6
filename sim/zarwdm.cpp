// Substitute for the PCI port-I/O library: one card, whose port reads give 0 and whose writes
// succeed. Each port access spins 1 us (on the counter clock), near an I/O cycle on a PCI bus;
// GetNumCards spins 20 us.
#include "SimCommon.h"

namespace {

constexpr int64_t PortBusyDefault = 1000;
constexpr int64_t CountBusyDefault = 20'000;

struct TWdmState {
  int32_t NumCards = 1;
  int32_t InPortResult = 0;
  int32_t OutPortResult = 0;
  int64_t PortBusyNs = PortBusyDefault;
  int64_t CountBusyNs = CountBusyDefault;
};

TWdmState State;

}  // namespace

SIM_EXPORT int32_t ZAR_CALL RelOutPortB(int32_t Card, uint32_t Port, uint32_t Value) {
  LogCall("RelOutPortB", {Card, Port, Value});
  Busy(State.PortBusyNs);
  return State.OutPortResult;
}

SIM_EXPORT int32_t ZAR_CALL RelInPortB(int32_t Card, uint32_t Port) {
  LogCall("RelInPortB", {Card, Port});
  Busy(State.PortBusyNs);
  return State.InPortResult;
}

SIM_EXPORT int32_t ZAR_CALL GetNumCards(void) {
  LogCall("GetNumCards", {});
  Busy(State.CountBusyNs);
  return State.NumCards;
}

SIM_EXPORT void SimWdm_Reset(void) {
  State = TWdmState{};
  LogCount = 0;
}
SIM_EXPORT void SimWdm_SetNumCards(int32_t Count) { State.NumCards = Count; }
SIM_EXPORT void SimWdm_SetInPortResult(int32_t Result) { State.InPortResult = Result; }
SIM_EXPORT void SimWdm_SetOutPortResult(int32_t Result) { State.OutPortResult = Result; }
SIM_EXPORT void SimWdm_SetBusyNs(int64_t Ns) {
  State.PortBusyNs = Ns < 0 ? PortBusyDefault : Ns;
  State.CountBusyNs = Ns < 0 ? CountBusyDefault : Ns;
}
SIM_EXPORT int32_t SimWdm_CallCount(void) { return LogCount; }
SIM_EXPORT int32_t SimWdm_GetCall(int32_t Index, TSimCall* Out) { return GetLoggedCall(Index, Out); }
SIM_EXPORT void SimWdm_ClearLog(void) { LogCount = 0; }
