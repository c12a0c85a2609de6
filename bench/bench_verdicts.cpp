// How often each way of comparing calls identical code different (slower or faster: every such call is
// wrong), and what it calls a library made 5 % slower, measured as a CI job uses the tool: every side
// a separate velmora-run process, its export read back; repeats against a baseline exported by an
// earlier process; today against the last 19 sessions of a history folder, each session a process of
// its own, identical nights recorded as the job records them (--record), slower ones never. At rest
// and under a CPU hog this program starts; DIO_ReadAll() on the substitute USB library (40 us busy)
// against copies of it and of its 5 % slower build (42 us).
//
//   bench_verdicts [COMPARISONS [SCALE]]   COMPARISONS per cell and load (default 40);
//                                          SCALE divides every pass count (default 1)
// Each comparison: interleaved 12 blocks of 1,000 passes a side; baseline 8 repeats of 1,500 against
// 8 of 1,500; history sessions of 5 repeats of 1,000 passes.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/LoadAverage.h"

namespace {

namespace fs = std::filesystem;

// A process that spins on one processor until it is killed: the load of a shared CI runner.
class THog {
 public:
  void Start() {
    if (Pid_ > 0) return;
    Pid_ = fork();
    if (Pid_ == 0) {
      volatile uint64_t X = 0;
      for (;;) X = X + 1;
    }
  }
  void Stop() {
    if (Pid_ <= 0) return;
    kill(Pid_, SIGKILL);
    waitpid(Pid_, nullptr, 0);
    Pid_ = -1;
  }
  ~THog() { Stop(); }

 private:
  pid_t Pid_ = -1;
};

// velmora-run with Args, in Folder, the substitutes on the loader's path; its exit status.
int VelmoraRun(const fs::path& Folder, std::vector<std::string> Args) {
  const pid_t Child = fork();
  if (Child == 0) {
    if (chdir(Folder.c_str()) != 0) _exit(127);
    const int Null = open("/dev/null", O_WRONLY);
    dup2(Null, 1);
    dup2(Null, 2);
    setenv("LD_LIBRARY_PATH", VELMORA_SIM_DIR, 1);
    Args.insert(Args.begin(), VELMORA_RUN_PATH);
    std::vector<char*> Argv;
    for (std::string& A : Args) Argv.push_back(A.data());
    Argv.push_back(nullptr);
    execv(Argv[0], Argv.data());
    _exit(127);
  }
  int Status = 0;
  waitpid(Child, &Status, 0);
  return WIFEXITED(Status) ? WEXITSTATUS(Status) : 128;
}

// The comparison's verdict of percentile Key ("50", "99") in the export read back.
std::string Verdict(const fs::path& Json, const char* Key) {
  std::ifstream In(Json);
  const nlohmann::json J = nlohmann::json::parse(In, nullptr, false);
  if (!J.is_object() || !J.contains("comparison")) return "no export";
  const std::string V = J["comparison"]["percentiles"][Key]["verdict"];
  if (V != "cannot judge") return V;
  const nlohmann::json& Needs = J["comparison"]["percentiles"][Key]["needs"];
  return Needs.is_string() && Needs.get<std::string>().rfind("disturbed", 0) == 0 ? "cannot judge: disturbed"
                                                                                  : "cannot judge";
}

struct TTally {
  std::map<std::string, int> Calls;  // by verdict
  int Count = 0;
};
std::map<std::string, TTally> Tallies;  // "mode | load | case | percentile"

void Tally(const std::string& Mode, bool Hog, bool Slow, const fs::path& Json) {
  for (const char* P : {"50", "99"}) {
    TTally& T =
        Tallies[Mode + " | " + (Hog ? "hog " : "rest") + " | " + (Slow ? "5 % slower" : "identical ") + " | p" + P];
    ++T.Calls[Verdict(Json, P)];
    ++T.Count;
  }
}

struct TBench {
  fs::path Folder;
  int Scale = 1;
  std::string Passes(int N) const { return std::to_string(N / Scale); }
  std::string Library(bool Slow) const { return (Folder / (Slow ? "slower.so" : "new.so")).string(); }

  void Interleaved(bool Hog, bool Slow) {
    VelmoraRun(Folder, {"DIO_ReadAll()", "-n", Passes(12000), "--block-passes", Passes(1000), "--library",
                        Library(Slow), "--versus-library", (Folder / "current.so").string(), "--json", "v.json", "-q"});
    Tally("interleaved", Hog, Slow, Folder / "v.json");
  }
  void Baseline(bool Hog, bool Slow) {
    VelmoraRun(Folder, {"DIO_ReadAll()", "-n", Passes(1500), "--repeat", "8", "--library",
                        (Folder / "current.so").string(), "--json", "base.json", "-q"});
    VelmoraRun(Folder, {"DIO_ReadAll()", "-n", Passes(1500), "--repeat", "8", "--library", Library(Slow), "--baseline",
                        "base.json", "--json", "b.json", "-q"});
    Tally("baseline", Hog, Slow, Folder / "b.json");
  }
  // One night: judged against the history; an identical night is recorded, as the job records it.
  void Night(const std::string& History, bool Hog, bool Slow, bool Count) {
    std::vector<std::string> Args = {"DIO_ReadAll()", "-n",        Passes(1000), "--repeat", "5",      "--library",
                                     Library(Slow),   "--history", History,      "--json",   "h.json", "-q"};
    if (!Slow) Args.push_back("--record");
    VelmoraRun(Folder, Args);
    if (Count) Tally("history", Hog, Slow, Folder / "h.json");
  }
};

std::string Cell(const TTally& T) {
  std::string Text;
  for (const auto& [Verdict, N] : T.Calls) Text += (Text.empty() ? "" : ", ") + Verdict + " " + std::to_string(N);
  return Text + " (of " + std::to_string(T.Count) + ")";
}

}  // namespace

int main(int Argc, char** Argv) {
  const int Comparisons = Argc > 1 ? std::atoi(Argv[1]) : 40;
  const auto Began = std::chrono::steady_clock::now();
  TBench Bench;
  Bench.Scale = Argc > 2 ? std::max(1, std::atoi(Argv[2])) : 1;
  Bench.Folder = fs::temp_directory_path() / ("velmora-verdicts-" + std::to_string(getpid()));
  fs::create_directories(Bench.Folder);
  const std::string Sim = VELMORA_SIM_DIR;
  fs::copy_file(Sim + "/libzarusb.so", Bench.Folder / "current.so");
  fs::copy_file(Sim + "/libzarusb.so", Bench.Folder / "new.so");
  fs::copy_file(Sim + "/libzarusb_slower5.so", Bench.Folder / "slower.so");
  const auto Load = [] {
    const std::optional<double> L = platform::LoadAverage();
    return L ? *L : -1.0;
  };
  std::printf("DIO_ReadAll() through velmora-run processes; %d comparisons per cell and load; passes / %d\n",
              Comparisons, Bench.Scale);
  std::printf("load average at the start: %.2f\n", Load());
  THog Hog;
  for (const bool Hogged : {false, true}) {
    if (Hogged) Hog.Start();
    const std::string History = "history-" + std::string(Hogged ? "hog" : "rest");
    fs::create_directories(Bench.Folder / History);
    // Nineteen nights fill the history before any is judged.
    for (int N = 0; N < 19; ++N) Bench.Night(History, Hogged, false, false);
    for (int I = 0; I < Comparisons; ++I) {
      for (const bool Slow : {false, true}) {
        Bench.Interleaved(Hogged, Slow);
        Bench.Baseline(Hogged, Slow);
        Bench.Night(History, Hogged, Slow, true);
      }
      std::fprintf(stderr, "\r%s: %d of %d (load %.2f)   ", Hogged ? "hog" : "rest", I + 1, Comparisons, Load());
    }
    Hog.Stop();
  }
  std::fprintf(stderr, "\r                                        \r");
  std::printf("load average at the end: %.2f\n\n", Load());
  for (const auto& [Key, T] : Tallies) std::printf("%-48s %s\n", Key.c_str(), Cell(T).c_str());
  std::printf("\ntotal time: %.0f s\n",
              std::chrono::duration<double>(std::chrono::steady_clock::now() - Began).count());
  fs::remove_all(Bench.Folder);
  return 0;
}
