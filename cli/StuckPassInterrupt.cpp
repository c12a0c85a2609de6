#include "StuckPassInterrupt.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "ExitStatus.h"
#include "IsolatedPasses.h"
#include "engine/Engine.h"
#include "engine/FloatText.h"
#include "engine/PassWatch.h"
#include "platform/Counter.h"
#include "platform/Interrupt.h"

namespace {

std::atomic<int64_t> Warned{-1};  // the call count of the pass the first interrupt said waits

// "DIO_ReadAll() pass 1,002", and how long it has waited: "12.34 s".
std::string Waiting(const TPassWatch& Watch, int64_t Returned) {
  const double Seconds = static_cast<double>(platform::ReadCounter() - Watch.LastReturn.load()) /
                         static_cast<double>(Engine.PerfFrequency);
  return std::string(Watch.Name) + " " + PassUnderWayText(Returned, Watch.Warmup) + " has waited " +
         FloatText(Seconds, Engine.DecimalSeparator) + " s";
}

void Say(const std::string& Line) {
  std::fprintf(stderr, "\nvelmora-run: %s\n", Line.c_str());
  std::fflush(stderr);
}

void OnInterrupts(int Count) {
  const TPassWatch& Watch = PassWatch();
  if (!Watch.Active.load(std::memory_order_acquire)) return;
  const int64_t Returned = Watch.Returned.load(std::memory_order_acquire);
  if (Count == 1) {
    // A pass that returns sees the stop itself, in far less time than this.
    for (int I = 0; I < 50; ++I) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      if (!Watch.Active.load(std::memory_order_acquire) || Watch.Returned.load() != Returned) return;
    }
    Warned = Returned;
    Say(Waiting(Watch, Returned) + " to return; press Ctrl-C again to end velmora-run at once.");
    return;
  }
  if (Warned.load() != Returned) return;  // that pass has returned since: the run stops by itself
  Say("interrupted: " + Waiting(Watch, Returned) + " and never returned; velmora-run ended at once, nothing written.");
  KillIsolatedChild();
  platform::EndProcessNow(ExitInterrupted);
}

}  // namespace

void WatchStuckPasses() { platform::WatchInterrupts(OnInterrupts); }
