// Guards the timed run: its lines and their order, errors that must leave the window usable,
// and runs that must never start inside another run.
#include <gtest/gtest.h>
#if defined(_WIN32)
#include "WinPriority.h"
#else
#include <linux/capability.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>

#include "FakeRunHost.h"
#include "engine/PassCount.h"
#include "engine/Run.h"
#include "platform/Counter.h"
#if !defined(_WIN32)
#include "common/Threads.h"
#include "tests/common/ChildRun.h"
#endif

namespace {

int ProbeCalls = 0;
uint32_t NextStatus = 0;
std::vector<uint32_t> ScriptedStatuses;  // per call, when not empty

uint32_t TestNop(int64_t& Start, int64_t& End) {
  ++ProbeCalls;
  Start = platform::ReadCounter();
  End = platform::ReadCounter();
  if (!ScriptedStatuses.empty())
    return ScriptedStatuses[static_cast<std::size_t>(ProbeCalls - 1) % ScriptedStatuses.size()];
  return NextStatus;
}

uint32_t FailsBeforeStart(int64_t&, int64_t&) {
  ++ProbeCalls;
  return 1203;
}

uint32_t Throws(int64_t&, int64_t&) {
  if (++ProbeCalls == 3) throw std::runtime_error("probe blew up");
  return 0;
}

class RunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine = {};
    CalibrateCounter();
    Engine.BenchRecords.resize(3);
    ProbeCalls = 0;
    NextStatus = 0;
    ScriptedStatuses.clear();
    Host.Items = {{"DIO_WriteAll()", TestNop}, {"Serial Write", TestNop}, {"NOP", TestNop}};
    Host.ListIndex = 2;
  }
  TbufType& Rec(int I) { return Engine.BenchRecords[static_cast<std::size_t>(I)]; }
  TFakeRunHost Host;
};

TEST_F(RunTest, NopRunWritesItsLinesInOrder) {
  Host.PassCount = "100";
  BenchButtonClick(Host);
  ASSERT_EQ(Host.ResultLines.size(), 5u);
  EXPECT_EQ(Host.ResultLines[0], "12:00:00");
  EXPECT_EQ(Host.ResultLines[1], "NOP benchmark started, 100 passes");
  EXPECT_EQ(Host.ResultLines[2].rfind("Shortest call took ", 0), 0u);
  EXPECT_EQ(Host.ResultLines[3].rfind("Standard Deviation: ", 0), 0u);
  EXPECT_EQ(Host.ResultLines[4], "12:00:00 Ended");
  const std::vector<std::string> Status = {"Process Priority set to NORMAL_PRIORITY_CLASS",
                                           "Thread Priority set to NORMAL_PRIORITY_CLASS",
                                           "Message Queue IGNORED in loop.",
                                           "Acquiring...",
                                           "Calculating...",
                                           "Copying for sort",
                                           "Sorting"};
  EXPECT_EQ(Host.StatusLines, Status);
  EXPECT_EQ(Host.Stages[0].Color, 0x00FF00u);
  EXPECT_FLOAT_EQ(Host.Stages[0].Fraction, 0.1f);
  EXPECT_EQ(ProbeCalls, 100);
  EXPECT_EQ(Host.TabIndex, 2);
  EXPECT_EQ(Host.ChartStales, 1);
  EXPECT_EQ(Host.RunStarts, 1);
  EXPECT_EQ(Host.RunEnds, 1);
  EXPECT_EQ(Host.ButtonStates, (std::vector<bool>{false, true}));
  EXPECT_FALSE(Engine.RunActive);
  const auto& S = Rec(2).SortedPasses;
  ASSERT_EQ(S.size(), 100u);
  for (std::size_t I = 1; I < S.size(); ++I) EXPECT_GE(Duration(S[I - 1]), Duration(S[I]));
  // Times count from the run's first reading and follow the pass order.
  for (std::size_t I = 1; I < 100; ++I) EXPECT_GE(Rec(2).Passes[I].Start, Rec(2).Passes[I - 1].End);
  EXPECT_GE(Rec(2).Passes[0].Start, 0.0);
}

#if defined(_WIN32)
TEST_F(RunTest, OptionsAreCopiedAndHighPriorityIsReported) {
  Host.High = true;
  Host.Messages = true;
  BenchButtonClick(Host);
  EXPECT_TRUE(Rec(2).HighPriority);
  EXPECT_TRUE(Rec(2).ProcessMessages);
  EXPECT_EQ(Host.StatusLines[0], "Process Priority set to HIGH_PRIORITY_CLASS");
  EXPECT_EQ(Host.StatusLines[1], "Thread Priority set to HIGH_PRIORITY_CLASS");
  EXPECT_EQ(Host.StatusLines[2], "Message Queue PROCESSED in loop.");
  // Whatever the run raised, it ends at normal priority.
  EXPECT_EQ(getpriority(PRIO_PROCESS, 0), 0);
}
#else
// Whether this process may lower nice values: CAP_SYS_NICE in its effective set.
bool HoldsSysNice() {
  std::ifstream Status("/proc/self/status");
  for (std::string Line; std::getline(Status, Line);)
    if (Line.rfind("CapEff:", 0) == 0) return (std::stoull(Line.substr(7), nullptr, 16) >> CAP_SYS_NICE) & 1;
  return false;
}

using velmora_test::NiceOf;
using velmora_test::ThisThread;
using velmora_test::TSecondThread;

// The nice values of the thread that runs the passes and of the second thread, as the last pass
// saw them.
int NiceInPass = 99;
int SecondNiceInPass = 99;
pid_t SecondThread = 0;
uint32_t RecordsNice(int64_t& Start, int64_t& End) {
  ++ProbeCalls;
  Start = platform::ReadCounter();
  NiceInPass = NiceOf(ThisThread());
  SecondNiceInPass = SecondThread != 0 ? NiceOf(SecondThread) : 99;
  End = platform::ReadCounter();
  return 0;
}

// With the privilege the high priority is set, reported, and held by the passes; the process
// setting reaches every thread (Linux keeps a nice value per thread), and all of them are back
// at 0 after the run.
TEST_F(RunTest, OptionsAreCopiedAndHighPriorityIsReported) {
  if (!HoldsSysNice()) GTEST_SKIP() << "this process may not raise its priority (no CAP_SYS_NICE)";
  const TSecondThread Second;
  SecondThread = Second.Id();
  Host.Items[2].second = RecordsNice;
  Host.High = true;
  Host.Messages = true;
  BenchButtonClick(Host);
  SecondThread = 0;
  EXPECT_TRUE(Rec(2).HighPriority);
  EXPECT_TRUE(Rec(2).PriorityObtained);
  EXPECT_TRUE(Rec(2).ProcessMessages);
  EXPECT_EQ(Host.StatusLines[0], "Process Priority set to HIGH_PRIORITY_CLASS");
  EXPECT_EQ(Host.StatusLines[1], "Thread Priority set to HIGH_PRIORITY_CLASS");
  EXPECT_EQ(Host.StatusLines[2], "Message Queue PROCESSED in loop.");
  EXPECT_EQ(NiceInPass, -20);
  EXPECT_EQ(SecondNiceInPass, -10);
  // Whatever the run raised, it ends at normal priority.
  EXPECT_EQ(getpriority(PRIO_PROCESS, 0), 0);
  EXPECT_EQ(NiceOf(Second.Id()), 0);
}

// Without the privilege (an ordinary user: no CAP_SYS_NICE, RLIMIT_NICE 0) nothing is claimed:
// one line per refused setting with the system's reason, and the record says the run had normal
// priority. The run itself goes ahead at normal priority.
TEST_F(RunTest, ARefusedHighPriorityIsReportedAsRefused) {
  if (!velmora_test::InChildRun()) {
    if (geteuid() != 0) GTEST_SKIP() << "switching to an unprivileged user needs root";
    velmora_test::RunThisTestAsUnprivilegedUser();
    return;
  }
  ASSERT_NE(geteuid(), 0u);
  rlimit Limit{};
  ASSERT_EQ(getrlimit(RLIMIT_NICE, &Limit), 0);
  if (HoldsSysNice() || Limit.rlim_cur > 20) GTEST_SKIP() << "this user may raise its priority";
  const TSecondThread Second;
  SecondThread = Second.Id();
  Host.Items[2].second = RecordsNice;
  Host.High = true;
  BenchButtonClick(Host);
  SecondThread = 0;
  EXPECT_TRUE(Rec(2).HighPriority);
  EXPECT_FALSE(Rec(2).PriorityObtained);
  ASSERT_GE(Host.StatusLines.size(), 3u);
  const std::string Reason = std::string(std::strerror(EACCES)) + " (needs CAP_SYS_NICE or root)";
  EXPECT_EQ(Host.StatusLines[0], "Process Priority HIGH_PRIORITY_CLASS refused by the system: " + Reason);
  EXPECT_EQ(Host.StatusLines[1], "Thread Priority HIGH_PRIORITY_CLASS refused by the system: " + Reason);
  EXPECT_EQ(Host.StatusLines[2], "Message Queue IGNORED in loop.");
  EXPECT_EQ(NiceInPass, 0);
  EXPECT_EQ(SecondNiceInPass, 0);
  EXPECT_EQ(NiceOf(ThisThread()), 0);
  EXPECT_EQ(NiceOf(Second.Id()), 0);
  EXPECT_EQ(ProbeCalls, 10);
  EXPECT_EQ(Host.ResultLines.back(), "12:00:00 Ended");
}
#endif

TEST_F(RunTest, ProgressFollowsTheStripWidth) {
  Host.PassCount = "9000";
  Host.StripWidth = 976;
  BenchButtonClick(Host);
  // Step round(8999 / 976) = 9 for the loop, then round(9000 / 976) = 9 for the copy.
  ASSERT_GE(Host.Progress.size(), 1000u);
  EXPECT_DOUBLE_EQ(Host.Progress[0], 0.0);
  EXPECT_DOUBLE_EQ(Host.Progress[1], 9.0 / 8999.0);
  EXPECT_DOUBLE_EQ(Host.Progress[999], 8991.0 / 8999.0);
}

TEST_F(RunTest, OnePassAndZeroWidthStripComplete) {
  Host.PassCount = "1";
  Host.StripWidth = 0;
  BenchButtonClick(Host);
  EXPECT_EQ(ProbeCalls, 1);
  ASSERT_FALSE(Host.Progress.empty());
  EXPECT_DOUBLE_EQ(Host.Progress[0], 1.0);
  EXPECT_EQ(Host.ResultLines.back(), "12:00:00 Ended");
}

TEST_F(RunTest, ZeroPassesNeverCallTheProbe) {
  Host.PassCount = "0";
  BenchButtonClick(Host);
  EXPECT_EQ(Host.ResultLines[1], "NOP benchmark started, 0 passes");
  EXPECT_EQ(ProbeCalls, 0);
  EXPECT_TRUE(Rec(2).Passes.empty());
  EXPECT_TRUE(Rec(2).SortedPasses.empty());
  EXPECT_TRUE(Rec(2).Results.empty());
}

struct TFinalStatusCase {
  const char* Name;
  std::vector<uint32_t> Statuses;
  const char* ErrorLine;  // null: no error line
};

class FinalStatus : public RunTest, public ::testing::WithParamInterface<TFinalStatusCase> {};

TEST_P(FinalStatus, OnlyTheFinalStatusIsReported) {
  const TFinalStatusCase& C = GetParam();
  Host.PassCount = "3";
  ScriptedStatuses = C.Statuses;
  BenchButtonClick(Host);
  const bool HasError = std::any_of(Host.ResultLines.begin(), Host.ResultLines.end(),
                                    [](const std::string& L) { return L.rfind("Error ", 0) == 0; });
  if (C.ErrorLine == nullptr) {
    EXPECT_FALSE(HasError);
  } else {
    ASSERT_EQ(Host.ResultLines.size(), 6u);
    EXPECT_EQ(Host.ResultLines[2], C.ErrorLine);
  }
  EXPECT_EQ(Rec(2).Results, C.Statuses);
}

INSTANTIATE_TEST_SUITE_P(Statuses, FinalStatus,
                         ::testing::Values(TFinalStatusCase{"FailedLast", {0, 0, 1203}, "Error 1203"},
                                           TFinalStatusCase{"LargestStatus", {0, 0, 0xFFFFFFFFu}, "Error 4294967295"},
                                           TFinalStatusCase{"SucceededLast", {5, 5, 0}, nullptr}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(RunTest, AProbeFailingBeforeItsStartReadingGivesZeroDurations) {
  Host.Items[2].second = FailsBeforeStart;
  Host.PassCount = "4";
  BenchButtonClick(Host);
  for (const TTimedPass& P : Rec(2).Passes) {
    EXPECT_EQ(Duration(P), 0.0);
    EXPECT_LE(P.Start, 0.0);
  }
  EXPECT_EQ(Rec(2).MaxTime, 0.0);
}

TEST_F(RunTest, MissingDeviceBeepsAndChangesNothingElse) {
  Host.Available = [](const std::string& Name) { return Name == "NOP"; };
  Host.ListIndex = 0;
  BenchButtonClick(Host);
  EXPECT_EQ(Host.Beeps, 1);
  EXPECT_EQ(Host.ResultLines, (std::vector<std::string>{"12:00:00"}));
  EXPECT_TRUE(Host.StatusLines.empty());
  EXPECT_EQ(Host.PaintBackgrounds, 0);
  EXPECT_EQ(Host.TabIndex, 0);
}

TEST_F(RunTest, RunAllRefusesMissingDevicesOneByOneAndEndsOnTheLastTab) {
  Host.Available = [](const std::string& Name) { return Name != "Serial Write"; };
  Host.PassCount = "5";
  BenchAllButtonClick(Host);
  EXPECT_EQ(Host.Beeps, 1);
  EXPECT_EQ(Rec(0).Passes.size(), 5u);
  EXPECT_TRUE(Rec(1).Passes.empty());
  EXPECT_EQ(Rec(2).Passes.size(), 5u);
  EXPECT_EQ(Host.TabIndex, 2);
  EXPECT_EQ(Host.ButtonStates, (std::vector<bool>{false, true}));
  EXPECT_EQ(Engine.LastSweep, (std::vector<TSweepStep>{TSweepStep::Ran, TSweepStep::Refused, TSweepStep::Ran}));
}

// An error ends the sweep: the benchmark it came from failed, the ones after it were never reached.
TEST_F(RunTest, RunAllRecordsWhereAnErrorEndedIt) {
  Host.Items[1].second = Throws;
  Host.PassCount = "2";  // the first benchmark's two passes, then the third call throws
  EXPECT_THROW(BenchAllButtonClick(Host), std::runtime_error);
  EXPECT_EQ(Engine.LastSweep, (std::vector<TSweepStep>{TSweepStep::Ran, TSweepStep::Failed, TSweepStep::NotReached}));
}

TEST_F(RunTest, RunThisOneRunsTheTabOnShowAndHidesHighContrastMeanwhile) {
  Host.TabIndex = 0;
  Host.ListIndex = 2;
  ButtonRunThisOneClick(Host);
  EXPECT_EQ(Host.ResultLines[1], "DIO_WriteAll() benchmark started, 10 passes");
  EXPECT_EQ(Host.HighContrastStates, (std::vector<bool>{false, true}));
}

// A bad pass count ends the handler with a clear error, the buttons come back and the last
// run's passes stay.
TEST_F(RunTest, BadPassCountsRaiseAndLoseNothing) {
  Host.PassCount = "7";
  BenchButtonClick(Host);
  ASSERT_EQ(Rec(2).Passes.size(), 7u);
  struct TCase {
    const char* Text;
    const char* Message;
  };
  for (const TCase& C :
       {TCase{"abc", "'abc' is not a valid integer value"}, TCase{"", "'' is not a valid integer value"},
        TCase{"12 ", "'12 ' is not a valid integer value"}, TCase{"1e3", "'1e3' is not a valid integer value"},
        TCase{"99999999999", "'99999999999' is not a valid integer value"},
        TCase{"-5", "The pass count -5 is negative: enter 0 or more passes."},
        TCase{"2147483647", "Not enough memory for 2147483647 passes"},
        // 36 GB of arrays: refused up front instead of being killed while filling them.
        TCase{"1000000000", "Not enough memory for 1000000000 passes"}}) {
    Host.ButtonStates.clear();
    Host.PassCount = C.Text;
    try {
      BenchButtonClick(Host);
      ADD_FAILURE() << "no error for '" << C.Text << "'";
    } catch (const EVelmoraError& E) {
      EXPECT_EQ(std::string(E.what()).rfind(C.Message, 0), 0u) << E.what();
    }
    EXPECT_EQ(Host.ButtonStates, (std::vector<bool>{false, true})) << C.Text;
    EXPECT_FALSE(Engine.RunActive);
    EXPECT_EQ(Rec(2).Passes.size(), 7u) << C.Text;
    EXPECT_EQ(Rec(2).SortedPasses.size(), 7u) << C.Text;
  }
  EXPECT_EQ(getpriority(PRIO_PROCESS, 0), 0);
}

// A re-run keeps the record's arrays while they have room and are at most twice the need; it
// never takes a page fault inside its loop, first run or not.
TEST_F(RunTest, ReRunsKeepTheArraysThatFitAndTakeNoPageFaultInTheLoop) {
  struct TStep {
    const char* Count;
    bool Kept;
  };
  Host.StripWidth = 0;  // one progress report: nothing in the loop asks for memory
  const TTimedPass* Arrays[2] = {nullptr, nullptr};
  const uint32_t* Results = nullptr;
  for (const TStep& S : {TStep{"300000", false}, TStep{"300000", true}, TStep{"150000", true}, TStep{"149999", false},
                         TStep{"149999", true}, TStep{"200000", false}, TStep{"0", false}}) {
    Host.PassCount = S.Count;
    BenchButtonClick(Host);
    const std::size_t N = std::stoul(S.Count);
    TbufType& R = Rec(2);
    ASSERT_EQ(R.Passes.size(), N);
    ASSERT_EQ(R.SortedPasses.size(), N);
    ASSERT_EQ(R.Results.size(), N);
    if (S.Kept) {
      EXPECT_EQ(R.Passes.data(), Arrays[0]) << S.Count;
      EXPECT_EQ(R.SortedPasses.data(), Arrays[1]) << S.Count;
      EXPECT_EQ(R.Results.data(), Results) << S.Count;
    } else {
      // New arrays hold what the run needs, no more.
      EXPECT_EQ(R.Passes.capacity(), N) << S.Count;
      EXPECT_EQ(R.SortedPasses.capacity(), N) << S.Count;
      EXPECT_EQ(R.Results.capacity(), N) << S.Count;
    }
    Arrays[0] = R.Passes.data();
    Arrays[1] = R.SortedPasses.data();
    Results = R.Results.data();
    ASSERT_TRUE(R.Usage.Measured);
#ifndef __SANITIZE_ADDRESS__
    // (Under AddressSanitizer the loop's first stores also read the sanitizer's own shadow memory,
    // whose pages fault outside anything the program touches before the loop.)
    if (R.Usage.CountsKnown) {
      EXPECT_EQ(R.Usage.MinorFaults, 0) << S.Count;
    }
#endif
    // Every pass was timed afresh: no duration of an earlier run is left behind.
    for (const TTimedPass& P : R.Passes) ASSERT_GE(P.End, P.Start);
  }
  EXPECT_EQ(ProbeCalls, 300000 * 2 + 150000 + 149999 * 2 + 200000);
}

TEST(ParsePassCount, AcceptsWhatAnIntegerFieldAccepts) {
  EXPECT_EQ(ParsePassCount(" 12"), 12);
  EXPECT_EQ(ParsePassCount("+3"), 3);
  EXPECT_EQ(ParsePassCount("-0"), 0);
  EXPECT_EQ(ParsePassCount("2147483647"), 2147483647);
  EXPECT_EQ(ParsePassCount("-2147483648"), -2147483647 - 1);
  EXPECT_THROW(ParsePassCount("2147483648"), EVelmoraError);
  EXPECT_THROW(ParsePassCount("-"), EVelmoraError);
  EXPECT_THROW(ParsePassCount("0x10"), EVelmoraError);
}

TEST_F(RunTest, AnErrorInsideTheLoopRestoresPriorityAndLeavesNoHalfRun) {
  Host.Items[2].second = Throws;
  Host.High = true;
  Host.PassCount = "10";
  EXPECT_THROW(BenchButtonClick(Host), std::runtime_error);
  EXPECT_EQ(getpriority(PRIO_PROCESS, 0), 0);
  EXPECT_EQ(Host.RunEnds, 1);
  EXPECT_TRUE(Rec(2).Passes.empty());
  EXPECT_EQ(Host.ButtonStates, (std::vector<bool>{false, true}));
  EXPECT_NE(Host.ResultLines.back(), "12:00:00 Ended");
}

// A run pumping messages lets the buttons that stay enabled (and Enter) reach the handlers:
// none of them may start a second run inside the first.
TEST_F(RunTest, NoRunStartsInsideARun) {
  Host.Messages = true;
  Host.PassCount = "50";
  Engine.PerfFrequency = 1;  // a pump interval of 0 ticks: every pass pumps, whatever the counter's rate
  Host.OnPump = [this] {
    BenchButtonClick(Host);
    BenchAllButtonClick(Host);
    ButtonRunThisOneClick(Host);
  };
  BenchButtonClick(Host);
  const auto Started = std::count_if(Host.ResultLines.begin(), Host.ResultLines.end(), [](const std::string& L) {
    return L.find("benchmark started") != std::string::npos;
  });
  EXPECT_EQ(Started, 1);
  EXPECT_GT(Host.Beeps, 50);
  EXPECT_EQ(Rec(2).Passes.size(), 50u);
  EXPECT_EQ(Host.ButtonStates, (std::vector<bool>{false, true}));
  EXPECT_EQ(Host.HandlerEdges.size(), 2u) << "a refused handler reported a start or an end";
}

TEST_F(RunTest, NoRunStartsInsideARender) {
  Host.Rendering = true;
  BenchButtonClick(Host);
  ButtonRunThisOneClick(Host);
  BenchAllButtonClick(Host);
  EXPECT_EQ(Host.Beeps, 3);
  EXPECT_TRUE(Host.ResultLines.empty());
  EXPECT_TRUE(Host.HandlerEdges.empty());
}

// The window hears of a handler's start while the run holds the records, and of its end, once, after
// the records are free again, whatever way the handler ends.
TEST_F(RunTest, EveryHandlerReportsItsStartAndItsEndOnce) {
  struct THandler {
    const char* Name;
    void (*Click)(TRunHost&);
  };
  struct TOutcome {
    const char* Name;
    const char* PassCount;
    TProbeProc Probe;
    bool Throws;
  };
  const THandler Handlers[] = {{"BenchButtonClick", BenchButtonClick},
                               {"BenchAllButtonClick", BenchAllButtonClick},
                               {"ButtonRunThisOneClick", ButtonRunThisOneClick}};
  const TOutcome Outcomes[] = {{"completes", "10", TestNop, false},
                               {"bad pass count", "abc", TestNop, true},
                               {"probe throws", "10", Throws, true}};
  for (const THandler& H : Handlers) {
    for (const TOutcome& O : Outcomes) {
      Host.HandlerEdges.clear();
      Host.ButtonStates.clear();
      Host.PassCount = O.PassCount;
      for (auto& Item : Host.Items) Item.second = O.Probe;
      ProbeCalls = 0;
      bool Threw = false;
      try {
        H.Click(Host);
      } catch (const std::exception&) {
        Threw = true;
      }
      const std::string Case = std::string(H.Name) + ", " + O.Name;
      EXPECT_EQ(Threw, O.Throws) << Case;
      ASSERT_EQ(Host.HandlerEdges.size(), 2u) << Case;
      const TFakeRunHost::THandlerEdge& Start = Host.HandlerEdges[0];
      const TFakeRunHost::THandlerEdge& End = Host.HandlerEdges[1];
      EXPECT_TRUE(Start.Started && Start.RunActive && !Start.ButtonsEnabled) << Case;
      EXPECT_TRUE(!End.Started && !End.RunActive && End.ButtonsEnabled) << Case;
    }
  }
}

TEST_F(RunTest, ClosingTheWindowStopsAPumpingRun) {
  Host.Messages = true;
  Host.PassCount = "1000000";
  Engine.PerfFrequency = 1000;
  Host.OnPump = [] { Engine.StopRequested = true; };
  EXPECT_THROW(BenchButtonClick(Host), EVelmoraError);
  EXPECT_LT(ProbeCalls, 1000000);
  EXPECT_EQ(getpriority(PRIO_PROCESS, 0), 0);
}

TEST_F(RunTest, RandomDelaysRepeatFromEveryProgramStart) {
  Host.RandomDelays = true;
  Host.PassCount = "3";
  BenchButtonClick(Host);
  uint32_t State = 0;
  for (int I = 0; I < 3; ++I) State = State * 134775813u + 1u;
  EXPECT_EQ(Engine.RandomState, State);
}

}  // namespace

namespace {

// Every call counted, with the calls made before the host heard that the passes start.
int CallsAtPassesStarting = -1;
int StopAtCall = 0;  // the call that asks the run to stop (0: none)

uint32_t StopsAtItsCall(int64_t& Start, int64_t& End) {
  TestNop(Start, End);
  if (ProbeCalls == StopAtCall) Engine.StopRequested = true;
  return 0;
}

struct TEdgeHost : TFakeRunHost {
  void PassesStarting(const TbufType& R, const TRunConditions& Granted) override {
    CallsAtPassesStarting = ProbeCalls;
    TFakeRunHost::PassesStarting(R, Granted);
  }
};

class RunEdgeTest : public RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    CallsAtPassesStarting = -1;
    StopAtCall = 0;
    Edge.Items = {{"NOP", StopsAtItsCall}};
    Edge.ListIndex = 0;
  }
  TEdgeHost Edge;
};

// Warm-up passes run under the conditions of the timed ones, before them, and leave nothing in
// the record: the serial spacing starts with them.
TEST_F(RunEdgeTest, WarmupPassesRunFirstAndAreLeftOutOfTheRecord) {
  Edge.Warmup = 7;
  Edge.PassCount = "10";
  BenchButtonClick(Edge);
  EXPECT_EQ(ProbeCalls, 17);
  EXPECT_EQ(CallsAtPassesStarting, 0);
  EXPECT_EQ(Rec(0).Passes.size(), 10u);
  EXPECT_EQ(Edge.Edges, (std::vector<std::string>{"passes starting", "run starting", "passes ended", "run ended"}));
}

struct TStopCase {
  const char* Label;
  int Warmup;
  int StopAt;
  const char* Says;
};

class RunStopTest : public RunEdgeTest, public ::testing::WithParamInterface<TStopCase> {};

// A stop, from any source, says how far the run got; the host's conditions are given back and the
// record keeps no half-filled passes.
TEST_P(RunStopTest, SaysHowFarItGotAndGivesTheConditionsBack) {
  const TStopCase& C = GetParam();
  Edge.Warmup = C.Warmup;
  Edge.PassCount = "100";
  StopAtCall = C.StopAt;
  try {
    BenchButtonClick(Edge);
    ADD_FAILURE() << "the run did not stop";
  } catch (const EVelmoraError& E) {
    EXPECT_STREQ(E.what(), C.Says);
  }
  EXPECT_EQ(Edge.Edges.front(), "passes starting");
  EXPECT_EQ(std::count(Edge.Edges.begin(), Edge.Edges.end(), "passes ended"), 1);
  EXPECT_TRUE(Rec(0).Passes.empty());
  EXPECT_EQ(getpriority(PRIO_PROCESS, 0), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Stops, RunStopTest,
    ::testing::Values(TStopCase{"InTheTimedPasses", 0, 5, "The run was stopped after 5 of 100 passes."},
                      TStopCase{"AfterTheWarmup", 3, 4, "The run was stopped after 1 of 100 passes."},
                      TStopCase{"InTheWarmup", 10, 3,
                                "The run was stopped during its warm-up, after 3 of 10 warm-up passes and before the "
                                "first of its 100 timed passes."}),
    [](const ::testing::TestParamInfo<TStopCase>& Info) { return std::string(Info.param.Label); });

}  // namespace

#if !defined(_WIN32)
#include <csignal>

#include "platform/Interrupt.h"

namespace {

uint32_t InterruptedAtItsSixthCall(int64_t& Start, int64_t& End) {
  TestNop(Start, End);
  if (ProbeCalls == 6) std::raise(SIGINT);
  return 0;
}

// Ctrl-C reaches the run through a real signal handler: the pass under way ends, then the run.
TEST_F(RunEdgeTest, CtrlCStopsTheRunAfterThePassUnderWay) {
  platform::OnInterrupt([]() noexcept { Engine.StopRequested = true; });
  Edge.Items = {{"NOP", InterruptedAtItsSixthCall}};
  Edge.PassCount = "100";
  try {
    BenchButtonClick(Edge);
    ADD_FAILURE() << "the run did not stop";
  } catch (const EVelmoraError& E) {
    EXPECT_STREQ(E.what(), "The run was stopped after 6 of 100 passes.");
  }
  std::signal(SIGINT, SIG_DFL);
}

}  // namespace
#endif
