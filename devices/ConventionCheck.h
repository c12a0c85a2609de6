#pragma once
// Whether a device library's entry point follows the calling convention this build names (ZAR_CALL).
// On 32-bit x86 a __stdcall function removes its arguments from the stack and a __cdecl one leaves
// that to the caller: called the wrong way, every call leaves the stack pointer off by the
// arguments' bytes, and a few calls later the program crashes. Detection sends a library's first
// call that takes arguments through here, outside every timed pass. Elsewhere there is one
// convention and the call is a plain one.
#include <bit>
#include <cstdint>
#include <type_traits>

#include "ZarApi.h"

#if defined(_WIN32) && defined(__i386__)
// Calls Function with Count 32-bit words as its arguments, the stack pointer saved around the call
// and restored after it whatever the function did; Removed: the bytes the function took off the stack.
extern "C" uint32_t ZarCallWithWords(uintptr_t Function, const uint32_t* Words, uint32_t Count, int32_t* Removed);
#endif

// Whether this build's device libraries can come in two calling conventions (32-bit Windows only).
#if defined(_WIN32) && defined(__i386__)
inline constexpr bool TwoCallingConventions = true;
#else
inline constexpr bool TwoCallingConventions = false;
#endif

// Calls Function(Args...) once into Result; false when it did not leave the stack as ZAR_CALL does.
template <class TResult, class... TArgs>
bool CallKeepsTheStack(TResult(ZAR_CALL* Function)(TArgs...), TResult& Result, std::type_identity_t<TArgs>... Args) {
#if defined(_WIN32) && defined(__i386__)
  static_assert(sizeof(TResult) == 4 && ((sizeof(TArgs) == 4) && ...), "entry points take and give 32-bit words");
  const uint32_t Words[] = {std::bit_cast<uint32_t>(Args)..., 0};
  int32_t Removed = -1;
  Result = std::bit_cast<TResult>(
      ZarCallWithWords(reinterpret_cast<uintptr_t>(Function), Words, sizeof...(TArgs), &Removed));
#if defined(ZAR_STDCALL)
  return Removed == static_cast<int32_t>(4 * sizeof...(TArgs));
#else
  return Removed == 0;
#endif
#else
  Result = Function(Args...);
  return true;
#endif
}
