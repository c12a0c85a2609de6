#include "MemoryLock.h"

#include <windows.h>

#include <cstdint>

#include "ErrorText.h"

namespace platform {
namespace {
std::vector<TMemoryRange> LockedRanges;
SIZE_T SavedMinimum = 0, SavedMaximum = 0;
bool WorkingSetGrown = false;

// The bytes of whole pages that Range touches.
SIZE_T PageBytes(const TMemoryRange& Range, SIZE_T Page) {
  const auto First = reinterpret_cast<uintptr_t>(Range.Address) / Page;
  const auto Last = (reinterpret_cast<uintptr_t>(Range.Address) + Range.Bytes - 1) / Page;
  return (Last - First + 1) * Page;
}
}  // namespace

std::string LockProcessMemory(const std::vector<TMemoryRange>& Arrays) {
  UnlockProcessMemory();
  SYSTEM_INFO System{};
  GetSystemInfo(&System);
  SIZE_T Bytes = 0;
  for (const TMemoryRange& Range : Arrays)
    if (Range.Bytes > 0) Bytes += PageBytes(Range, System.dwPageSize);
  const HANDLE Process = GetCurrentProcess();
  DWORD Flags = 0;
  if (!GetProcessWorkingSetSizeEx(Process, &SavedMinimum, &SavedMaximum, &Flags))
    return SystemErrorText(GetLastError());
  if (!SetProcessWorkingSetSize(Process, SavedMinimum + Bytes, SavedMaximum + Bytes))
    return SystemErrorText(GetLastError()) + " (the working set cannot grow by the arrays' " + std::to_string(Bytes) +
           " bytes)";
  WorkingSetGrown = true;
  for (const TMemoryRange& Range : Arrays) {
    if (Range.Bytes == 0) continue;
    if (!VirtualLock(const_cast<void*>(Range.Address), Range.Bytes)) {
      const DWORD Error = GetLastError();
      UnlockProcessMemory();
      return SystemErrorText(Error) + " (locking the run's arrays, " + std::to_string(Bytes) + " bytes)";
    }
    LockedRanges.push_back(Range);
  }
  return "";
}

void UnlockProcessMemory() noexcept {
  // Two arrays may share a page, which the first unlock already released: the second's failure is
  // nothing to act on.
  for (const TMemoryRange& Range : LockedRanges) VirtualUnlock(const_cast<void*>(Range.Address), Range.Bytes);
  LockedRanges.clear();
  if (WorkingSetGrown) SetProcessWorkingSetSize(GetCurrentProcess(), SavedMinimum, SavedMaximum);
  WorkingSetGrown = false;
}

}  // namespace platform
