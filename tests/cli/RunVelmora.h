#pragma once
// Runs the real velmora-run program, as a user's shell would, with the substitute device libraries
// on the loader path: its standard output and error apart, its exit status, and, where asked, a
// signal sent once its standard error shows a given text.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace velmora_test {

struct TRunResult {
  int Status = -1;  // the exit status, or 128 + the signal that ended it
  std::string Out, Err;
};

struct TRunSettings {
  std::vector<std::string> Env;  // NAME=value added to (or replacing in) the environment
  std::string SignalWhen;        // send Signal once standard error holds this text
  int SignalDelayMs = 0;         // the wait between finding SignalWhen's text and the signal
  std::string SignalAgainWhen;   // and once more when it then holds this text
  int Signal = SIGINT;
  bool ErrToTerminal = false;         // standard error on a pseudo-terminal instead of a pipe
  std::vector<std::string> Prefix;    // a program the call goes through (setpriv ...)
  std::function<void(pid_t)> AtText;  // where set, called with the program's id instead of sending Signal
};

inline std::string VelmoraRunPath() { return VELMORA_RUN_PATH; }

inline TRunResult RunVelmora(const std::vector<std::string>& Args, const TRunSettings& Settings = {}) {
  TRunResult Result;
  int OutPipe[2], ErrPipe[2];
  int ErrTerminal = -1, ErrTerminalChild = -1;
  if (::pipe2(OutPipe, O_CLOEXEC) != 0) return Result;
  if (Settings.ErrToTerminal) {
    if (::openpty(&ErrTerminal, &ErrTerminalChild, nullptr, nullptr, nullptr) != 0) return Result;
    ErrPipe[0] = ErrTerminal;
    ErrPipe[1] = ErrTerminalChild;
  } else if (::pipe2(ErrPipe, O_CLOEXEC) != 0) {
    return Result;
  }
  std::vector<std::string> Words = Settings.Prefix;
  Words.push_back(VelmoraRunPath());
  Words.insert(Words.end(), Args.begin(), Args.end());
  std::vector<std::string> Variables = {std::string("LD_LIBRARY_PATH=") + VELMORA_SIM_DIR};
  Variables.insert(Variables.end(), Settings.Env.begin(), Settings.Env.end());
  const pid_t Child = ::fork();
  if (Child == 0) {
    ::dup2(OutPipe[1], 1);
    ::dup2(ErrPipe[1], 2);
    ::close(OutPipe[0]);
    ::close(ErrPipe[0]);
    for (std::string& Variable : Variables) ::putenv(Variable.data());
    std::vector<char*> Argv;
    for (std::string& Word : Words) Argv.push_back(Word.data());
    Argv.push_back(nullptr);
    ::execvp(Argv[0], Argv.data());
    ::_exit(127);
  }
  ::close(OutPipe[1]);
  ::close(ErrPipe[1]);
  bool Signalled = false, SignalledAgain = false;
  pollfd Fds[2] = {{OutPipe[0], POLLIN, 0}, {ErrPipe[0], POLLIN, 0}};
  for (int Open = 2; Open > 0;) {
    if (::poll(Fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int I = 0; I < 2; ++I) {
      if (Fds[I].fd < 0 || Fds[I].revents == 0) continue;
      char Buffer[65536];
      const ssize_t Got = ::read(Fds[I].fd, Buffer, sizeof Buffer);
      if (Got > 0) {
        (I == 0 ? Result.Out : Result.Err).append(Buffer, static_cast<std::size_t>(Got));
      } else if (Got == 0 || errno != EINTR) {
        // A pseudo-terminal whose other side has closed reads EIO.
        ::close(Fds[I].fd);
        Fds[I].fd = -1;
        --Open;
      }
    }
    if (!Signalled && !Settings.SignalWhen.empty() && Result.Err.find(Settings.SignalWhen) != std::string::npos) {
      if (Settings.AtText) {
        Settings.AtText(Child);
      } else {
        if (Settings.SignalDelayMs > 0) ::usleep(static_cast<useconds_t>(Settings.SignalDelayMs) * 1000);
        ::kill(Child, Settings.Signal);
      }
      Signalled = true;
    }
    if (Signalled && !SignalledAgain && !Settings.SignalAgainWhen.empty() &&
        Result.Err.find(Settings.SignalAgainWhen) != std::string::npos) {
      ::kill(Child, Settings.Signal);
      SignalledAgain = true;
    }
  }
  int Status = 0;
  while (::waitpid(Child, &Status, 0) < 0 && errno == EINTR) {
  }
  Result.Status = WIFEXITED(Status) ? WEXITSTATUS(Status) : 128 + WTERMSIG(Status);
  return Result;
}

// A fresh folder for a test's files, removed with the object; open to every user, so that a run
// as another user can write there too.
class TScratch {
 public:
  TScratch() {
    std::string Template = (std::filesystem::temp_directory_path() / "velmora-cli-XXXXXX").string();
    if (::mkdtemp(Template.data()) != nullptr) Path_ = Template;
    std::filesystem::permissions(Path_, std::filesystem::perms::all);
  }
  ~TScratch() {
    std::error_code Error;
    std::filesystem::remove_all(Path_, Error);
  }
  TScratch(const TScratch&) = delete;
  TScratch& operator=(const TScratch&) = delete;
  std::string operator/(const std::string& Name) const { return (Path_ / Name).string(); }
  const std::filesystem::path& Path() const { return Path_; }

 private:
  std::filesystem::path Path_;
};

}  // namespace velmora_test
