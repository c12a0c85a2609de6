/*
 * Runs a body in a forked copy of this process and reports how that child ended. A close-on-exec
 * pipe links the two: the child keeps only the write end, so when it exits or dies the parent's
 * read end reaches end-of-file, which WaitChild polls for before Reap collects the status with
 * waitpid. Reap closes the pipe and resets the child record, so a child is reaped once. KillChild
 * signals and then reaps, while KillChildNow only signals a bare pid.
 */
#include "ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace platform {

bool ChildProcessesOffered() noexcept { return true; }

TChild StartChild(const std::function<int()>& Body, int& Error) {
  TChild Child;
  int Life[2];
  if (::pipe2(Life, O_CLOEXEC) != 0) {
    Error = errno;
    return Child;
  }
  // What this process has buffered is written once, not once more by the child.
  std::fflush(nullptr);
  const pid_t Pid = ::fork();
  if (Pid < 0) {
    Error = errno;
    ::close(Life[0]);
    ::close(Life[1]);
    return Child;
  }
  if (Pid == 0) {
    ::close(Life[0]);
    // Stays 1 when Body throws, so an exception ends the child as a failure.
    int Status = 1;
    try {
      Status = Body();
    } catch (...) {
    }
    // The child flushes its own output here because _exit skips the stdio and static cleanup of
    // its copy of the process.
    std::fflush(nullptr);
    ::_exit(Status);
  }
  ::close(Life[1]);
  Child.Pid = Pid;
  Child.Life = Life[0];
  Error = 0;
  return Child;
}

namespace {

std::string SignalWords(int Signal) {
  const char* Text = ::strsignal(Signal);
  std::string Words = Text != nullptr ? Text : "signal " + std::to_string(Signal);
  // Only the first letter is lowered, e.g. "Segmentation fault" becomes "segmentation fault".
  if (!Words.empty()) Words[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(Words[0])));
  return Words;
}

TChildEnd Reap(TChild& Child) {
  TChildEnd End;
  int Status = 0;
  while (::waitpid(Child.Pid, &Status, 0) < 0 && errno == EINTR) {
  }
  ::close(Child.Life);
  Child = TChild{};
  End.Ended = true;
  if (WIFSIGNALED(Status)) {
    End.Crashed = true;
    End.Status = WTERMSIG(Status);
    End.Signal = SignalWords(End.Status);
  } else {
    // A status that is neither a signal nor an exit counts as 1.
    End.Status = WIFEXITED(Status) ? WEXITSTATUS(Status) : 1;
  }
  return End;
}

}  // namespace

TChildEnd WaitChild(TChild& Child, int TimeoutMs) {
  // With no child there is nothing to wait for: it reads as ended with status 0 at once.
  if (Child.Pid < 0) return {true, false, 0, {}};
  pollfd Fd{Child.Life, POLLIN, 0};
  const int Ready = ::poll(&Fd, 1, TimeoutMs);
  if (Ready <= 0) return {};  // the time ran out, or an interrupt came
  return Reap(Child);
}

void InterruptChild(const TChild& Child) noexcept {
  if (Child.Pid > 0) ::kill(Child.Pid, SIGINT);
}

void KillChild(TChild& Child) noexcept {
  if (Child.Pid <= 0) return;
  ::kill(Child.Pid, SIGKILL);
  Reap(Child);
}

void KillChildNow(int Pid) noexcept {
  if (Pid > 0) ::kill(Pid, SIGKILL);
}

}  // namespace platform
