#pragma once
// Debian's Chromium without a screen, as a user would open a page: as the unprivileged user nobody,
// with a profile and a home of its own in a folder of the test, the page by its file:// address.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace velmora_test {

inline const char* ChromiumPath() { return "/usr/bin/chromium"; }
inline bool ChromiumInstalled() { return ::access(ChromiumPath(), X_OK) == 0; }

struct TBrowserRun {
  int Status = -1;
  std::string Out;  // standard output (the page's DOM for --dump-dom)
  std::string Err;
};

// Runs chromium --headless with Args, its profile and home under Scratch (made writable for nobody).
inline TBrowserRun RunChromium(const std::filesystem::path& Scratch, const std::vector<std::string>& Args) {
  const std::filesystem::path Home = Scratch / "browser-home";
  std::filesystem::create_directories(Home);
  std::filesystem::permissions(Home, std::filesystem::perms::all);
  const std::string OutPath = (Scratch / "browser.out").string(), ErrPath = (Scratch / "browser.err").string();
  std::vector<std::string> Words = {"setpriv",
                                    "--reuid=nobody",
                                    "--regid=nogroup",
                                    "--clear-groups",
                                    "--",
                                    ChromiumPath(),
                                    "--headless",
                                    "--no-sandbox",
                                    "--disable-gpu",
                                    "--no-first-run",
                                    "--disable-dev-shm-usage",
                                    "--user-data-dir=" + (Home / "profile").string()};
  Words.insert(Words.end(), Args.begin(), Args.end());
  const pid_t Child = ::fork();
  if (Child == 0) {
    const int Out = ::open(OutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    const int Err = ::open(ErrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    ::dup2(Out, 1);
    ::dup2(Err, 2);
    ::setenv("HOME", Home.c_str(), 1);
    ::chdir(Home.c_str());
    std::vector<char*> Argv;
    for (std::string& W : Words) Argv.push_back(W.data());
    Argv.push_back(nullptr);
    ::execvp(Argv[0], Argv.data());
    ::_exit(127);
  }
  TBrowserRun Run;
  int Status = 0;
  while (::waitpid(Child, &Status, 0) < 0 && errno == EINTR) {
  }
  Run.Status = WIFEXITED(Status) ? WEXITSTATUS(Status) : 128 + WTERMSIG(Status);
  auto Text = [](const std::string& Path) {
    std::ifstream In(Path);
    std::ostringstream S;
    S << In.rdbuf();
    return S.str();
  };
  Run.Out = Text(OutPath);
  Run.Err = Text(ErrPath);
  return Run;
}

}  // namespace velmora_test
