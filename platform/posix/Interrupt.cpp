#include "Interrupt.h"

#include <signal.h>

namespace platform {
namespace {
TInterruptHandler Installed = nullptr;

void OnSignal(int) { Installed(); }
}  // namespace

void OnInterrupt(TInterruptHandler Handler) noexcept {
  Installed = Handler;
  struct sigaction Action {};
  Action.sa_handler = OnSignal;
  sigemptyset(&Action.sa_mask);
  Action.sa_flags = 0;
  sigaction(SIGINT, &Action, nullptr);
}

}  // namespace platform
