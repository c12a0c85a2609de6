#pragma once
// Runs part of a test in a forked child, whose changes (another user, limits, a network namespace,
// a seccomp filter) stay there. The body gives "" for success, "SKIP: why", or what went wrong,
// and reports a failed condition with CHECK.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

#define CHECK(Condition, Text)                                                               \
  do {                                                                                       \
    if (!(Condition)) return std::string(Text) + " (line " + std::to_string(__LINE__) + ")"; \
  } while (0)

namespace velmora_test {

inline void RunInForkedChild(const std::function<std::string()>& Body) {
  int Pipe[2];
  ASSERT_EQ(::pipe(Pipe), 0);
  const pid_t Child = ::fork();
  ASSERT_GE(Child, 0);
  if (Child == 0) {
    ::close(Pipe[0]);
    const std::string Text = Body();
    [[maybe_unused]] const ssize_t Written = ::write(Pipe[1], Text.data(), Text.size());
    ::_exit(0);
  }
  ::close(Pipe[1]);
  std::string Text;
  char Buffer[512];
  for (ssize_t Count; (Count = ::read(Pipe[0], Buffer, sizeof Buffer)) > 0;) Text.append(Buffer, Count);
  ::close(Pipe[0]);
  int Status = 0;
  ::waitpid(Child, &Status, 0);
  ASSERT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << "the child died: " << Status;
  if (Text.rfind("SKIP: ", 0) == 0) GTEST_SKIP() << Text.substr(6);
  EXPECT_EQ(Text, "");
}

}  // namespace velmora_test
