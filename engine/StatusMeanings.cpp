/*
 * Turns a pass's status code into a short phrase, chosen by where the benchmark's statuses come
 * from: zero is always "success", each kind first checks the probes' own codes and time-outs,
 * serial and echo fall back to the system's error text with the number, and device calls give the
 * library's code.
 */
#include "StatusMeanings.h"

#include "platform/ErrorText.h"
#include "platform/SerialPort.h"

std::string StatusMeaning(TStatusKind Kind, uint32_t Status) {
  if (Status == 0) return "success";
  const std::string Code = std::to_string(Status);
  auto System = [&Code](uint32_t Error) {
    const std::string Text = platform::SystemErrorText(Error);
    return Text.empty() ? "system error " + Code : Text + " (system error " + Code + ")";
  };
  switch (Kind) {
    case TStatusKind::SerialWrite:
      if (Status == StatusNoSerialPort) return "no serial port open";
      if (Status == StatusWriteFailed) return "the write failed without an error code";
      if (Status == platform::SerialWriteTimedOut)
        return "the port took no frame within " + std::to_string(platform::SerialWriteTimeoutMs) +
               " ms (flow control holds it, or nothing drains it)";
      return System(Status);
    case TStatusKind::Echo:
      if (Status == StatusNoEchoSocket) return "no echo socket could be opened";
      if (Status == platform::TimedOutCode) return "no answer within 100 ms";
      return System(Status);
    case TStatusKind::DeviceCall:
      // Code 127 is both the probes' missing-call code and a value a device library may return
      // itself, so the text names both readings.
      if (Status == StatusProcNotFound) return "the device library lacks the call (or the device's code 127)";
      return "the device library's code " + Code;
    case TStatusKind::None:
      break;
  }
  return "code " + Code;
}
