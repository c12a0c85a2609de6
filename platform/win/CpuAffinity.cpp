/*
 * Pins the calling thread to one processor of its group and can undo the pin. The previous mask
 * and a flag are shared by both calls, so the mask is put back only after a pin that succeeded.
 */
#include "CpuAffinity.h"

#include <windows.h>

#include "ErrorText.h"

namespace platform {
namespace {
DWORD_PTR SavedMask = 0;
bool Pinned = false;
}  // namespace

std::string PinThreadToCpu(int Cpu) {
  // One bit a processor of the thread's group: 64 on 64-bit Windows, 32 on 32-bit.
  if (Cpu < 0 || Cpu >= static_cast<int>(sizeof(DWORD_PTR) * 8))
    return SystemErrorText(ERROR_INVALID_PARAMETER) + " (no processor " + std::to_string(Cpu) + ")";
  // Returns the old mask, or 0 on failure; Cpu 3 gives the mask 0x8.
  const DWORD_PTR Was = SetThreadAffinityMask(GetCurrentThread(), DWORD_PTR{1} << Cpu);
  if (Was == 0) {
    std::string Text = SystemErrorText(GetLastError());
    Text += " (processor " + std::to_string(Cpu) + " is not one this process may run on)";
    return Text;
  }
  SavedMask = Was;
  Pinned = true;
  return "";
}

void UnpinThread() noexcept {
  if (!Pinned) return;
  SetThreadAffinityMask(GetCurrentThread(), SavedMask);
  Pinned = false;
}

}  // namespace platform
