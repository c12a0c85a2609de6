// How often each way of comparing says "slower" or "faster" on identical code (false alarms), and
// how often it says "slower" of a call made 5 % slower (detection): repeats against a baseline's
// repeats, interleaved blocks in one session, and today against the last 19 sessions; at p50 and
// p99; quiet and under a CPU hog this program starts itself. The slowdown is the substitute USB
// library's busy-time control (40 us by default, 42 us for 5 %); the other side of an interleaved
// run is a second copy of the same library file, bound by its full path.
//
//   bench_verdicts [PAIRS [BLOCK_SWEEP]]   PAIRS comparisons per case (default 10, half under the
//                                          hog); BLOCK_SWEEP 0 skips the block-length sweep
// Each comparison gets 24,000 passes a side: 12 blocks of 1,000, or 8 repeats of 1,500; a history
// session is 5,000 passes.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "BenchHost.h"
#include "devices/Detection.h"
#include "devices/Probes.h"
#include "devices/VersusLibrary.h"
#include "devices/ZARUSB.h"
#include "engine/Disturbance.h"
#include "engine/Engine.h"
#include "engine/InterleavedRun.h"
#include "engine/Run.h"
#include "engine/stats/BlockComparison.h"
#include "engine/stats/HistoryRule.h"
#include "engine/stats/RepeatComparison.h"
#include "engine/stats/RunSummary.h"
#include "engine/TickText.h"
#include "platform/SystemInfo.h"

namespace {

using TSetBusy = void (*)(int64_t);
constexpr int64_t NormalBusyNs = 40'000;
constexpr int64_t SlowBusyNs = 42'000;  // 5 % more busy time
constexpr std::size_t P50 = 1, P99 = 3;  // indices of SummaryPercentiles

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

struct TTally {
  int Slower = 0, Faster = 0, NoChange = 0, CannotJudge = 0;
  void Add(TFinding F) {
    (F == TFinding::Slower ? Slower : F == TFinding::Faster ? Faster : F == TFinding::NoClearChange ? NoChange : CannotJudge)++;
  }
  int Count() const { return Slower + Faster + NoChange + CannotJudge; }
};

// Tallies by "mode | load | case | percentile".
std::map<std::string, TTally> Tallies;
int DisturbedBlocks = 0, Blocks = 0;

void Tally(const std::string& Mode, bool Hog, bool Slow, const char* Percentile, TFinding F) {
  Tallies[Mode + " | " + (Hog ? "hog  " : "quiet") + " | " + (Slow ? "5 % slower" : "identical ") + " | " +
          Percentile]
      .Add(F);
}

struct TBench {
  TBenchHost Host;
  int Index = -1;
  TStatusKind Kind = TStatusKind::DeviceCall;
  TSetBusy BusyA = nullptr;
  TVersusLibrary* B = nullptr;
  int Cpus = 1;

  std::vector<TSummary> Blocks(std::vector<TbufType>& Recs) {
    std::vector<TSummary> S;
    for (const TbufType& R : Recs) S.push_back(SummarizeRecord(R, Kind).All);
    return S;
  }

  void Interleaved(const std::string& Mode, bool Hog, bool Slow, int32_t Passes, int32_t BlockPasses) {
    BusyA(Slow ? SlowBusyNs : NormalBusyNs);
    const std::array<TInterleavedSide, 2> Sides = {
        TInterleavedSide{Index, {}, {}}, TInterleavedSide{Index, [this] { B->Enter(); }, [this] { B->Leave(); }}};
    TInterleavedRun Run = RunInterleaved(Host, Sides, BlockLengths(Passes, BlockPasses));
    const std::vector<TSummary> A = Blocks(Run.Blocks[0]), Bs = Blocks(Run.Blocks[1]);
    for (const auto& Side : Run.Blocks)
      for (const TbufType& Rec : Side) {
        ++::Blocks;
        DisturbedBlocks += Disturbed(Rec, Cpus);
      }
    Tally(Mode, Hog, Slow, "p50", JudgeBlocks(5000, BlockPairs(A, Bs, P50, Engine.PerfFrequency), Engine.PerfFrequency).Finding);
    Tally(Mode, Hog, Slow, "p99", JudgeBlocks(9900, BlockPairs(A, Bs, P99, Engine.PerfFrequency), Engine.PerfFrequency).Finding);
  }

  // One run of Passes on side A (B false) or B, its summary.
  TSummary Session(bool OnB, int32_t Passes) {
    if (OnB) B->Enter();
    RunBenchmark(Host, Index, Passes);
    if (OnB) B->Leave();
    TbufType& Rec = Engine.BenchRecords[static_cast<std::size_t>(Index)];
    TSummary S = SummarizeRecord(Rec, Kind).All;
    Rec = TbufType{};
    return S;
  }

  // The baseline's K repeats on side B just before today's K repeats on side A.
  void Repeats(bool Hog, bool Slow, int K, int32_t Passes) {
    BusyA(Slow ? SlowBusyNs : NormalBusyNs);
    std::vector<double> Then50, Then99, Now50, Now99;
    for (int I = 0; I < K; ++I) {
      const TSummary S = Session(true, Passes);
      Then50.push_back(S.Percentiles[P50]);
      Then99.push_back(S.Percentiles[P99]);
    }
    for (int I = 0; I < K; ++I) {
      const TSummary S = Session(false, Passes);
      Now50.push_back(S.Percentiles[P50]);
      Now99.push_back(S.Percentiles[P99]);
    }
    const std::string Mode = "baseline, " + std::to_string(K) + " against " + std::to_string(K) + " repeats";
    Tally(Mode, Hog, Slow, "p50", JudgeRepeats(5000, Now50, Engine.PerfFrequency, Then50, Engine.PerfFrequency).Finding);
    Tally(Mode, Hog, Slow, "p99", JudgeRepeats(9900, Now99, Engine.PerfFrequency, Then99, Engine.PerfFrequency).Finding);
  }

  // Sessions one after the other; from the 20th on, each is judged against the 19 before it, and a
  // slowed session run after it is judged against the same 19.
  void History(bool Hog, int Judged, int32_t Passes) {
    std::vector<int64_t> Past50, Past99;
    auto Ns = [](double Us) { return DurationNanoseconds(Us, Engine.PerfFrequency); };
    const std::string Mode = "history, M = 19";
    while (static_cast<int>(Past50.size()) < HistorySessions + Judged) {
      BusyA(NormalBusyNs);
      const TSummary S = Session(false, Passes);
      if (static_cast<int>(Past50.size()) >= HistorySessions) {
        Tally(Mode, Hog, false, "p50", JudgeHistory(5000, Ns(S.Percentiles[P50]), Past50, Engine.PerfFrequency).Finding);
        Tally(Mode, Hog, false, "p99", JudgeHistory(9900, Ns(S.Percentiles[P99]), Past99, Engine.PerfFrequency).Finding);
        BusyA(SlowBusyNs);
        const TSummary T = Session(false, Passes);
        Tally(Mode, Hog, true, "p50", JudgeHistory(5000, Ns(T.Percentiles[P50]), Past50, Engine.PerfFrequency).Finding);
        Tally(Mode, Hog, true, "p99", JudgeHistory(9900, Ns(T.Percentiles[P99]), Past99, Engine.PerfFrequency).Finding);
      }
      Past50.push_back(Ns(S.Percentiles[P50]));
      Past99.push_back(Ns(S.Percentiles[P99]));
    }
    BusyA(NormalBusyNs);
  }
};

std::string Rate(int Part, int Whole) {
  char Text[64];
  std::snprintf(Text, sizeof Text, "%3d of %3d (%5.1f %%)", Part, Whole, Whole > 0 ? 100.0 * Part / Whole : 0.0);
  return Text;
}

}  // namespace

int main(int Argc, char** Argv) {
  const int Pairs = Argc > 1 ? std::atoi(Argv[1]) : 10;
  const bool BlockSweep = Argc > 2 ? std::atoi(Argv[2]) != 0 : true;
  const auto Began = std::chrono::steady_clock::now();
  CalibrateCounter();
  Engine.BenchRecords.resize(Registrations.size());
  const std::string Sim = VELMORA_SIM_DIR;
  BindZarUsb((Sim + "/libzarusb.so").c_str());
  DetectUsb([](const std::string&) {});
  const std::filesystem::path Folder = std::filesystem::temp_directory_path() / ("velmora-verdicts-" + std::to_string(getpid()));
  std::filesystem::create_directories(Folder);
  std::filesystem::copy_file(Sim + "/libzarusb.so", Folder / "libzarusb.so", std::filesystem::copy_options::overwrite_existing);
  TVersusLibrary Second(TDevice::Usb, (Folder / "libzarusb.so").string());
  platform::TLibHandle First = platform::LoadLibrary((Sim + "/libzarusb.so").c_str());

  TBench Bench;
  Bench.Cpus = platform::ReadSystemInfo().LogicalCpus;
  for (std::size_t I = 0; I < Registrations.size(); ++I)
    if (std::string(Registrations[I].Name) == "DIO_ReadAll()") Bench.Index = static_cast<int>(I);
  Bench.Kind = Registrations[static_cast<std::size_t>(Bench.Index)].Kind;
  Bench.BusyA = reinterpret_cast<TSetBusy>(platform::GetProcAddress(First, "SimUsb_SetBusyNs"));
  const auto BusyB = reinterpret_cast<TSetBusy>(Second.Symbol("SimUsb_SetBusyNs"));
  Bench.B = &Second;
  BusyB(NormalBusyNs);
  // Two copies, two states: a busy time set on one leaves the other as it was.
  Bench.BusyA(SlowBusyNs);
  BusyB(NormalBusyNs);
  std::printf("DIO_ReadAll() on the substitute library; side B a second copy loaded from %s\n",
              (Folder / "libzarusb.so").c_str());
  std::printf("%d comparisons per case, the second half under a CPU hog; %d processors\n\n", Pairs, Bench.Cpus);

  THog Hog;
  for (int I = 0; I < Pairs; ++I) {
    const bool Hogged = I >= Pairs / 2;
    if (Hogged) Hog.Start();
    for (const bool Slow : {false, true}) {
      Bench.Interleaved("interleaved, 12 x 1000", Hogged, Slow, 24000, 1000);
      Bench.Repeats(Hogged, Slow, 8, 1500);
    }
    std::fprintf(stderr, "\rpair %d of %d", I + 1, Pairs);
  }
  Hog.Stop();
  std::fprintf(stderr, "\rhistory, quiet     ");
  Bench.History(false, Pairs, 5000);
  Hog.Start();
  std::fprintf(stderr, "\rhistory, hog       ");
  Bench.History(true, Pairs, 5000);
  Hog.Stop();
  if (BlockSweep)
    for (const int32_t Block : {250, 4000})
      for (int I = 0; I < Pairs / 2; ++I) {
        std::fprintf(stderr, "\rblocks of %d: %d of %d   ", Block, I + 1, Pairs / 2);
        for (const bool Slow : {false, true})
          Bench.Interleaved("interleaved, " + std::to_string(24000 / Block) + " x " + std::to_string(Block), false, Slow,
                            24000, Block);
      }
  std::fprintf(stderr, "\r                              \r");

  std::printf("%-64s %-22s %-22s %s\n", "mode | load | case | percentile", "slower", "faster", "cannot judge");
  for (const auto& [Key, T] : Tallies)
    std::printf("%-64s %-22s %-22s %d\n", Key.c_str(), Rate(T.Slower, T.Count()).c_str(),
                Rate(T.Faster, T.Count()).c_str(), T.CannotJudge);
  std::printf("\ninterleaved blocks disturbed (moved processor, preempted > 10/s, or load >= processors): %s\n",
              Rate(DisturbedBlocks, Blocks).c_str());
  std::printf("total time: %.0f s\n",
              std::chrono::duration<double>(std::chrono::steady_clock::now() - Began).count());
  platform::FreeLibrary(First);
  std::filesystem::remove_all(Folder);
  return 0;
}
