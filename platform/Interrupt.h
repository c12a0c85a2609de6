#pragma once
// Ctrl-C. POSIX systems: SIGINT; a call that blocks (a serial write nobody drains) is interrupted,
// not restarted, so that the pass under way ends. Windows: the console's Ctrl-C and Ctrl-Break
// events, whose handler the system runs on a thread of its own. Either way the process goes on: the
// handler only sets a flag that the work in progress reads.
namespace platform {

using TInterruptHandler = void (*)() noexcept;

// Handler runs on each interrupt; it must only do what is safe in a signal handler (set a lock-free
// atomic flag).
void OnInterrupt(TInterruptHandler Handler) noexcept;

}  // namespace platform
