#include "ChildProcess.h"

#include <cerrno>

namespace platform {

// A Windows process starts from its program's beginning, never as a copy of a running one: the
// devices, the conditions and the run under way would all have to be set up again there.
bool ChildProcessesOffered() noexcept { return false; }

TChild StartChild(const std::function<int()>&, int& Error) {
  Error = ENOSYS;
  return {};
}

TChildEnd WaitChild(TChild&, int) { return {true, false, 0, {}}; }
void InterruptChild(const TChild&) noexcept {}
void KillChild(TChild&) noexcept {}
void KillChildNow(int) noexcept {}

}  // namespace platform
