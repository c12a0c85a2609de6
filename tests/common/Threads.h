#pragma once
// Threads of the test process for the priority tests: a thread's id and nice value, and a second
// thread that stands for the window's other threads.
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace velmora_test {

inline int NiceOf(pid_t Thread) { return getpriority(PRIO_PROCESS, static_cast<id_t>(Thread)); }
inline pid_t ThisThread() { return static_cast<pid_t>(syscall(SYS_gettid)); }

// Another thread of the process, started before what the test calls, idle until it goes.
class TSecondThread {
 public:
  TSecondThread() {
    Thread_ = std::thread([this] {
      std::unique_lock<std::mutex> Lock(Mutex_);
      Id_ = ThisThread();
      Changed_.notify_all();
      Changed_.wait(Lock, [this] { return Stop_; });
    });
    std::unique_lock<std::mutex> Lock(Mutex_);
    Changed_.wait(Lock, [this] { return Id_ != 0; });
  }
  ~TSecondThread() {
    {
      const std::lock_guard<std::mutex> Lock(Mutex_);
      Stop_ = true;
    }
    Changed_.notify_all();
    Thread_.join();
  }
  pid_t Id() const { return Id_; }

 private:
  std::mutex Mutex_;
  std::condition_variable Changed_;
  pid_t Id_ = 0;
  bool Stop_ = false;
  std::thread Thread_;
};

}  // namespace velmora_test
