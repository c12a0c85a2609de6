#include "Interrupt.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <thread>

namespace platform {
namespace {
TInterruptHandler Installed = nullptr;
void (*Watcher)(int) = nullptr;
int WakeWrite = -1;
pid_t WatcherPid = 0;  // the process whose thread reads the pipe; a forked child has another

void OnSignal(int) {
  const int Saved = errno;
  Installed();
  if (WakeWrite >= 0 && ::getpid() == WatcherPid) {
    const char Byte = 1;
    [[maybe_unused]] const ssize_t Written = ::write(WakeWrite, &Byte, 1);
  }
  errno = Saved;
}

void WatchLoop(int WakeRead) {
  int Count = 0;
  for (;;) {
    char Byte;
    const ssize_t Got = ::read(WakeRead, &Byte, 1);
    if (Got == 1) {
      Watcher(++Count);
    } else if (Got == 0 || errno != EINTR) {
      return;
    }
  }
}
}  // namespace

void OnInterrupt(TInterruptHandler Handler) noexcept {
  Installed = Handler;
  struct sigaction Action {};
  Action.sa_handler = OnSignal;
  sigemptyset(&Action.sa_mask);
  Action.sa_flags = 0;
  sigaction(SIGINT, &Action, nullptr);
}

void WatchInterrupts(void (*Handler)(int Count)) {
  int Wake[2];
  if (::pipe2(Wake, O_CLOEXEC) != 0) return;
  ::fcntl(Wake[1], F_SETFL, O_NONBLOCK);  // a full pipe drops a wake-up rather than block the handler
  Watcher = Handler;
  WatcherPid = ::getpid();
  // The thread starts with SIGINT blocked, so the signal always goes to the threads that do the work.
  sigset_t Block, Old;
  sigemptyset(&Block);
  sigaddset(&Block, SIGINT);
  pthread_sigmask(SIG_BLOCK, &Block, &Old);
  std::thread(WatchLoop, Wake[0]).detach();
  pthread_sigmask(SIG_SETMASK, &Old, nullptr);
  WakeWrite = Wake[1];
}

void EndProcessNow(int Status) noexcept {
  std::fflush(nullptr);
  ::_exit(Status);
}

}  // namespace platform
