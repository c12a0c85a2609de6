// Guards against a process priority that some threads took and others refused being left half-set, and against a
// refusal hint that belongs to another system.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "platform/Priority.h"

#if !defined(_WIN32)
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cstddef>
#include <cstring>
#include <ostream>

#include "common/ForkedChild.h"
#include "common/Threads.h"
#endif

namespace {

TEST(PriorityRefusalHint, NamesWhatThisSystemWants) {
  struct TCase {
    int Error;
    const char* Hint;
  } Cases[] = {
#if defined(_WIN32)
    // Every Windows user may take the high class: no Linux capability to point at.
    {EACCES, ""},
    {EPERM, ""},
    {EINVAL, ""},
#else
    {EACCES, "needs CAP_SYS_NICE or root"},  // the nice value is below what RLIMIT_NICE allows
    {EPERM, "needs CAP_SYS_NICE or root"},   // a thread of another user
    {EINVAL, ""},
    {ENOENT, ""},  // no /proc: no right would help
#endif
  };
  for (const TCase& Case : Cases) EXPECT_STREQ(platform::PriorityRefusalHint(Case.Error), Case.Hint) << Case.Error;
}

#if !defined(_WIN32)
using velmora_test::NiceOf;
using velmora_test::RunInForkedChild;
using velmora_test::ThisThread;
using velmora_test::TSecondThread;

// From here on the system refuses this thread's setpriority calls aimed at Thread with Error, as
// it refuses a thread of another user or a value below the limit (a seccomp filter on the calling
// thread only: the other threads' calls and every other call go through).
bool RefuseNiceChangesOf(pid_t Thread, int Error) {
  static_assert(std::endian::native == std::endian::little, "the filter reads the low half of an argument");
  sock_filter Filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_setpriority, 0, 3),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[1])),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<uint32_t>(Thread), 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (static_cast<uint32_t>(Error) & SECCOMP_RET_DATA)),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  const sock_fprog Program{static_cast<unsigned short>(sizeof Filter / sizeof Filter[0]), Filter};
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &Program) == 0;
}

enum class TRefuser { None, First, Second };

struct TPartialCase {
  const char* Name;
  bool High;         // the setting asked for; the threads start at the other one
  TRefuser Refuser;  // the first thread is listed first, so a refusing second thread comes after a change
  int Error;
};
void PrintTo(const TPartialCase& Case, std::ostream* Out) { *Out << Case.Name; }

class ProcessPriority : public ::testing::TestWithParam<TPartialCase> {};

// Every thread takes the setting, or none keeps it: a thread that accepted before another refused
// goes back to what it had, and the refusal's errno is what the call gives.
TEST_P(ProcessPriority, EveryThreadOrNone) {
  if (geteuid() != 0) GTEST_SKIP() << "lowering nice values needs root";
  RunInForkedChild([Case = GetParam()]() -> std::string {
    TSecondThread Second;
    const pid_t Threads[] = {ThisThread(), Second.Id()};
    const int Before = Case.High ? 0 : -10;
    const int Asked = Case.High ? -10 : 0;
    for (pid_t Thread : Threads) CHECK(setpriority(PRIO_PROCESS, static_cast<id_t>(Thread), Before) == 0, "start");
    if (Case.Refuser != TRefuser::None &&
        !RefuseNiceChangesOf(Threads[Case.Refuser == TRefuser::First ? 0 : 1], Case.Error))
      return std::string("SKIP: no seccomp filter: ") + std::strerror(errno);

    const int Result = Case.High ? platform::SetProcessPriorityHigh() : platform::SetProcessPriorityNormal();
    const int Expected = Case.Refuser == TRefuser::None ? 0 : Case.Error;
    CHECK(Result == Expected, "gave " + std::to_string(Result));
    const int Now = Case.Refuser == TRefuser::None ? Asked : Before;
    for (pid_t Thread : Threads)
      CHECK(NiceOf(Thread) == Now, "a thread is at " + std::to_string(NiceOf(Thread)) + ", not " + std::to_string(Now));
    return "";
  });
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProcessPriority,
    ::testing::Values(TPartialCase{"HighAccepted", true, TRefuser::None, 0},
                      TPartialCase{"NormalAccepted", false, TRefuser::None, 0},
                      TPartialCase{"HighRefusedByTheFirstThread", true, TRefuser::First, EACCES},
                      TPartialCase{"HighRefusedAfterTheFirstThreadTookIt", true, TRefuser::Second, EPERM},
                      TPartialCase{"NormalRefusedAfterTheFirstThreadTookIt", false, TRefuser::Second, EPERM}),
    [](const auto& Info) { return std::string(Info.param.Name); });
#endif

}  // namespace
