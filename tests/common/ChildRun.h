#pragma once
// Runs the current test again in a child process under conditions that a process cannot take
// back once it has them (another user, the locale of a fresh start): the child is this test
// binary filtered to the same test, started through Prefix (for example setpriv and its
// options) with the variables of Env added and VELMORA_CHILD_RUN set. The test body asks
// InChildRun() to tell which side it is on. RunThisTestAsUnprivilegedUser() is the common case:
// the child runs as nobody, without groups or capabilities.
#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace velmora_test {

inline bool InChildRun() { return std::getenv("VELMORA_CHILD_RUN") != nullptr; }

struct TChildRun {
  bool Started = false;  // false when the child could not be started (Output says why)
  int ExitCode = -1;
  std::string Output;  // the child's standard output and error
  bool Passed() const { return Started && ExitCode == 0 && Output.find("[  PASSED  ] 1 test") != std::string::npos; }
  bool Skipped() const { return Output.find("[  SKIPPED ] 1 test") != std::string::npos; }
};

inline TChildRun RunThisTestInChild(const std::vector<std::string>& Prefix, const std::vector<std::string>& Env) {
  TChildRun Result;
  char Exe[PATH_MAX];
  const ssize_t Length = ::readlink("/proc/self/exe", Exe, sizeof Exe - 1);
  if (Length <= 0) {
    Result.Output = std::string("cannot find the test binary: ") + std::strerror(errno);
    return Result;
  }
  Exe[Length] = 0;
  const ::testing::TestInfo* Info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::vector<std::string> Words = Prefix;
  Words.push_back(Exe);
  Words.push_back(std::string("--gtest_filter=") + Info->test_suite_name() + "." + Info->name());
  std::vector<std::string> Variables = Env;
  Variables.push_back("VELMORA_CHILD_RUN=1");

  int Pipe[2];
  if (::pipe(Pipe) != 0) {
    Result.Output = std::string("pipe: ") + std::strerror(errno);
    return Result;
  }
  const pid_t Child = ::fork();
  if (Child < 0) {
    Result.Output = std::string("fork: ") + std::strerror(errno);
    ::close(Pipe[0]);
    ::close(Pipe[1]);
    return Result;
  }
  if (Child == 0) {
    ::dup2(Pipe[1], 1);
    ::dup2(Pipe[1], 2);
    ::close(Pipe[0]);
    ::close(Pipe[1]);
    for (const std::string& Variable : Variables) ::putenv(const_cast<char*>(Variable.c_str()));
    std::vector<char*> Argv;
    for (std::string& Word : Words) Argv.push_back(Word.data());
    Argv.push_back(nullptr);
    ::execvp(Argv[0], Argv.data());
    const std::string Text = std::string("cannot start ") + Argv[0] + ": " + std::strerror(errno) + "\n";
    [[maybe_unused]] const ssize_t Written = ::write(2, Text.data(), Text.size());
    ::_exit(127);
  }
  ::close(Pipe[1]);
  char Buffer[4096];
  for (ssize_t Count; (Count = ::read(Pipe[0], Buffer, sizeof Buffer)) > 0 || (Count < 0 && errno == EINTR);)
    if (Count > 0) Result.Output.append(Buffer, static_cast<std::size_t>(Count));
  ::close(Pipe[0]);
  int Status = 0;
  while (::waitpid(Child, &Status, 0) < 0 && errno == EINTR) {
  }
  Result.Started = !(WIFEXITED(Status) && WEXITSTATUS(Status) == 127);
  Result.ExitCode = WIFEXITED(Status) ? WEXITSTATUS(Status) : 128 + WTERMSIG(Status);
  return Result;
}

// Runs the current test again as an unprivileged user (uid and gid 65534, no groups, no inherited
// capabilities) and takes its outcome as this test's: skipped when the child cannot start or skips
// itself, failed with the child's output when it fails. The caller returns after it.
inline void RunThisTestAsUnprivilegedUser() {
  const TChildRun Child =
      RunThisTestInChild({"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--inh-caps=-all"}, {});
  if (!Child.Started) GTEST_SKIP() << "cannot run as an unprivileged user: " << Child.Output;
  if (Child.Skipped()) GTEST_SKIP() << Child.Output;
  EXPECT_TRUE(Child.Passed()) << Child.Output;
}

}  // namespace velmora_test
