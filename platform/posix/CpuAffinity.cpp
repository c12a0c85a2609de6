/*
 * Pins the calling thread to one processor and later restores the mask it had before. The mask and
 * the pinned flag are file-scope state that every thread shares, and each successful pin
 * overwrites them. Errors come back as text; success gives an empty string.
 */
#include "CpuAffinity.h"

#include <sched.h>

#include <cerrno>

#include "ErrorText.h"

namespace platform {
namespace {
cpu_set_t SavedMask;
bool Pinned = false;
}  // namespace

std::string PinThreadToCpu(int Cpu) {
  // CPU_SET on a number outside 0 to CPU_SETSIZE-1 would write outside the set, so such numbers
  // stop here.
  if (Cpu < 0 || Cpu >= CPU_SETSIZE) return SystemErrorText(EINVAL) + " (no processor " + std::to_string(Cpu) + ")";
  cpu_set_t Was;
  CPU_ZERO(&Was);
  if (sched_getaffinity(0, sizeof Was, &Was) != 0) return SystemErrorText(static_cast<uint32_t>(errno));
  cpu_set_t Only;
  CPU_ZERO(&Only);
  CPU_SET(Cpu, &Only);
  if (sched_setaffinity(0, sizeof Only, &Only) != 0) {
    const int Error = errno;
    std::string Text = SystemErrorText(static_cast<uint32_t>(Error));
    // EINVAL: the processor is not online or lies outside what the thread's cpuset allows.
    if (Error == EINVAL) Text += " (processor " + std::to_string(Cpu) + " is not one this process may run on)";
    return Text;
  }
  // Saved only after the pin succeeded, so a failed pin leaves the mask that UnpinThread restores
  // unchanged.
  SavedMask = Was;
  Pinned = true;
  return "";
}

void UnpinThread() noexcept {
  if (!Pinned) return;
  sched_setaffinity(0, sizeof SavedMask, &SavedMask);
  Pinned = false;
}

}  // namespace platform
