#include "MemoryLock.h"

#include <windows.h>
// <psapi.h> after <windows.h>, which it needs.
#include <psapi.h>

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

// How many pages of Ranges the system does not show locked in the working set when asked page by
// page: a VirtualLock that reports success without locking (wine's) is found out here.
std::size_t PagesNotLocked(const std::vector<TMemoryRange>& Ranges, SIZE_T Page) {
  std::vector<PSAPI_WORKING_SET_EX_INFORMATION> Pages;
  for (const TMemoryRange& Range : Ranges) {
    if (Range.Bytes == 0) continue;
    const uintptr_t First = reinterpret_cast<uintptr_t>(Range.Address) / Page * Page;
    for (uintptr_t At = First; At < reinterpret_cast<uintptr_t>(Range.Address) + Range.Bytes; At += Page) {
      PSAPI_WORKING_SET_EX_INFORMATION Entry{};
      Entry.VirtualAddress = reinterpret_cast<void*>(At);
      Pages.push_back(Entry);
    }
  }
  if (Pages.empty()) return 0;
  if (!QueryWorkingSetEx(GetCurrentProcess(), Pages.data(),
                         static_cast<DWORD>(Pages.size() * sizeof(PSAPI_WORKING_SET_EX_INFORMATION))))
    return Pages.size();
  std::size_t NotLocked = 0;
  for (const PSAPI_WORKING_SET_EX_INFORMATION& Entry : Pages)
    if (!Entry.VirtualAttributes.Valid || !Entry.VirtualAttributes.Locked) ++NotLocked;
  return NotLocked;
}
}  // namespace

std::string LockProcessMemory(const std::vector<TMemoryRange>& Arrays) {
  UnlockProcessMemory();
  SYSTEM_INFO System{};
  GetSystemInfo(&System);
  SIZE_T Bytes = 0;
  for (const TMemoryRange& Range : Arrays)
    if (Range.Bytes > 0) Bytes += PageBytes(Range, System.dwPageSize);
  if (Bytes == 0) return "the run keeps no arrays of passes to lock (Windows locks only those)";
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
  // Only what the system shows locked is reported so.
  if (const std::size_t NotLocked = PagesNotLocked(LockedRanges, System.dwPageSize); NotLocked > 0) {
    UnlockProcessMemory();
    return "the system said the run's arrays were locked, but " + std::to_string(NotLocked) + " of their " +
           std::to_string(Bytes / System.dwPageSize) + " pages read back unlocked (QueryWorkingSetEx)";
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
