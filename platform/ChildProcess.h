#pragma once
// A piece of this program run in a child process, so that a crash there, or a call that never
// returns, leaves this process standing. POSIX systems fork: the child is a copy of this process at
// the call, its memory its own but for memory shared before (SharedMemory.h). Windows makes no such
// copy: there it is not offered.
#include <functional>
#include <string>

namespace platform {

// False where a child cannot be a copy of this process (Windows).
bool ChildProcessesOffered() noexcept;

struct TChild {
  int Pid = -1;
  int Life = -1;  // readable end of a pipe whose other end only the child holds: it closes as the child ends
};

// Runs Body in a child process, which ends with Body's status as soon as it returns (output
// flushed, no exit handler of this process run). The child keeps this process's interrupt handler
// but wakes no interrupt watcher (Interrupt.h). Gives the child, or Pid -1 with errno's value in Error.
TChild StartChild(const std::function<int()>& Body, int& Error);

struct TChildEnd {
  bool Ended = false;    // false: still running when the wait ran out or an interrupt came
  bool Crashed = false;  // ended by a signal
  int Status = 0;        // the exit status, or the signal's number
  std::string Signal;    // a crash's signal in words: "segmentation fault", "aborted"
};
// Waits at most TimeoutMs milliseconds (-1: no limit) for the child to end; an interrupt ends the
// wait early too. Once it has ended, the child is reaped and its handle closed.
TChildEnd WaitChild(TChild& Child, int TimeoutMs);
// Passes an interrupt on to the child.
void InterruptChild(const TChild& Child) noexcept;
// Ends the child at once and reaps it.
void KillChild(TChild& Child) noexcept;
// Ends a child at once by its process id, from any thread or a signal-safe context; nothing is reaped.
void KillChildNow(int Pid) noexcept;

}  // namespace platform
