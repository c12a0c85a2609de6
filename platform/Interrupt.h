#pragma once
// Ctrl-C. POSIX systems: SIGINT; a call that blocks (a serial write nobody drains) is interrupted,
// not restarted, so that the pass under way ends. Windows: the console's Ctrl-C and Ctrl-Break
// events, whose handler the system runs on a thread of its own. Either way the process goes on: the
// handler only sets a flag that the work in progress reads. Where that work cannot read it (a call
// that never returns), a watcher on a thread of its own says so and can end the process.
namespace platform {

using TInterruptHandler = void (*)() noexcept;

// Handler runs on each interrupt; it must only do what is safe in a signal handler (set a lock-free
// atomic flag).
void OnInterrupt(TInterruptHandler Handler) noexcept;

// After each interrupt, once the handler has run, Watcher runs with the count of interrupts so far,
// on a thread of its own. The calling thread keeps taking the interrupts, so that its blocking call
// is still interrupted. POSIX systems: a thread that the handler wakes through a pipe (a child
// process started later keeps the handler but wakes no watcher); Windows: the console handler's
// thread. Call once, after OnInterrupt.
void WatchInterrupts(void (*Watcher)(int Count));

// Ends the process at once with Status: no exit handler runs and no thread is waited for, not even
// one inside a call that never returns. The system takes back what the process held (its priority,
// scheduling, processor, locked memory).
[[noreturn]] void EndProcessNow(int Status) noexcept;

}  // namespace platform
