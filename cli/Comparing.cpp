/*
 * Builds the comparison record against a baseline or a history folder, and turns its gates into an
 * exit status. CompareBaseline and CompareHistory fill in the sides, the setup differences, the
 * notes and one row per percentile. The engine's refusal helpers then mark rows that cannot be
 * trusted. ApplyGates runs on the finished record, appends one gate line per check and folds their
 * statuses into one. A record refused as measured differently has no rows, which ApplyGates
 * reports as cannot judge.
 */
#include "Comparing.h"

#include <algorithm>
#include <cstdio>

#include "ExitStatus.h"
#include "engine/Disturbance.h"
#include "engine/Engine.h"
#include "engine/FloatText.h"
#include "engine/files/ExportSetup.h"
#include "engine/stats/BaselineTails.h"
#include "engine/stats/ComparisonRows.h"
#include "engine/stats/DisturbedNote.h"
#include "engine/stats/DisturbedTails.h"
#include "engine/stats/HistoryRule.h"
#include "engine/stats/RunCounts.h"
#include "platform/SystemInfo.h"

namespace {

// Reads the logical CPU count afresh on each call and passes it to the disturbance checks.
int Cpus() { return platform::ReadSystemInfo().LogicalCpus; }

// 0.005 as "0.5 %": up to four decimals, no trailing zeros, in the user's notation.
std::string ShareText(double Share) {
  const char Sep = Engine.DecimalSeparator;
  // Scales to percent, then trims. For example, 0.005 gives "0.5000", trimmed to "0.5". And 0.01
  // gives "1.0000", which loses its zeros and then its separator, leaving "1". The loop stops once
  // no separator remains, so "10.0000" ends as "10", not "1".
  std::string Text = FixedText(Share * 100.0, 4, Sep);
  while (Text.find(Sep) != std::string::npos && (Text.back() == '0' || Text.back() == Sep)) Text.pop_back();
  return Text + " %";
}

int DisturbedRuns(const TBenchmarkResult& R) {
  int Count = 0;
  // Adds up Disturbed's result for each run record. The sum feeds the disturbed-tails check in
  // CompareHistory.
  for (const TbufType& Rec : R.Runs) Count += Disturbed(Rec, Cpus());
  return Count;
}

int Count(const std::vector<bool>& Flags) { return static_cast<int>(std::count(Flags.begin(), Flags.end(), true)); }

// Today's side: the benchmark and the library file it bound.
std::string TodayName(const TBenchmarkResult& R) {
  return R.Library ? R.PooledSummary.Name + " with " + R.Library->Path : R.PooledSummary.Name;
}

}  // namespace

TComparisonRecord CompareBaseline(const TBenchmarkResult& Now, const TBaseline& Baseline,
                                  const TMeasureSetup& ThenSetup, bool Allow) {
  TComparisonRecord C;
  C.Mode = TComparisonMode::Baseline;
  C.Now = TodayName(Now);
  C.Then = Baseline.Source;
  C.Sides = {{"today", C.Now, Now.Library}, {"baseline", C.Then, Baseline.Library}};
  const TMeasureSetup Today = ResultSetup(Now);
  C.Differences = SetupDifferences(Today, ThenSetup);
  C.DifferencesAllowed = Allow;
  // Gives "N repeats of P passes" when the baseline has more than one repeat, with P taken from
  // the first repeat. Otherwise it gives one run with the pooled pass count.
  C.Counts = "today: " + RunCountText(Now) + "; baseline: " +
             (Baseline.Repeats.size() > 1 ? std::to_string(Baseline.Repeats.size()) + " repeats of " +
                                                std::to_string(Baseline.Repeats.front().Passes) + " passes"
                                          : "1 run of " + std::to_string(Baseline.Summary.All.Passes) + " passes") +
             ", " + std::to_string(Baseline.Summary.Failed) + " failed";
  C.Machine = Today.Machine + ", " + Today.CpuModel;
  C.Notes.push_back(DisturbedNote(Now, "repeats", C.Now, Cpus()));
  // RefusedAsUnlike reads the record built so far. Returning here leaves Rows empty, so every
  // percentile gate later reports cannot judge.
  if (RefusedAsUnlike(C)) return C;
  std::vector<TSummary> Then = Baseline.Repeats;
  // A baseline without repeats is judged as one repeat of its pooled summary, so RepeatRows always
  // gets at least one entry on that side.
  if (Then.empty()) Then.push_back(Baseline.Summary.All);
  C.Rows = RepeatRows(Now.RunFigures(), Engine.PerfFrequency, Then, Baseline.Summary.TicksPerSecond);
  // The refusal helpers run in turn on the same rows: today's failures, then the baseline's
  // failures, then the baseline's tails.
  RefuseFailedSide(C.Rows, "today's run", Now.PooledSummary.All.Passes, Now.PooledSummary.Failed);
  RefuseFailedSide(C.Rows, "the baseline", Baseline.Summary.All.Passes, Baseline.Summary.Failed);
  RefuseBaselineTails(C.Rows);
  return C;
}

TComparisonRecord CompareHistory(const TBenchmarkResult& Now, const THistory& History, const std::string& Folder,
                                 bool Allow) {
  TComparisonRecord C;
  C.Mode = TComparisonMode::History;
  C.Now = TodayName(Now);
  C.Then = "the sessions in " + Folder;
  C.Sides = {{"today", C.Now, Now.Library}, {"earlier sessions", C.Then, std::nullopt}};
  C.DifferencesAllowed = Allow;
  const TMeasureSetup Today = ResultSetup(Now);
  C.Machine = Today.Machine + ", " + Today.CpuModel;
  std::vector<std::vector<TSummary>> Sessions;
  std::vector<std::vector<bool>> SessionsDisturbed;
  int Unlike = 0;
  for (const THistorySession& S : History.Sessions) {
    const std::vector<TSetupDifference> D = SetupDifferences(Today, S.Setup);
    if (!D.empty()) {
      ++Unlike;
      // Each kind of difference adds one to its LeftOut entry, keyed by What in the order first
      // seen. For example, kind A found in two sessions and kind B in one give [(A, 2), (B, 1)].
      for (const TSetupDifference& X : D) {
        auto It = std::find_if(C.LeftOut.begin(), C.LeftOut.end(), [&X](const auto& L) { return L.first == X.What; });
        if (It == C.LeftOut.end()) It = C.LeftOut.insert(C.LeftOut.end(), {X.What, 0});
        ++It->second;
        if (Allow) C.Differences.push_back({S.Path + ": " + X.What, X.Now, X.Then});
      }
      // With Allow, the differences are listed under the session's path and the session is still
      // kept. Without it, the session is skipped entirely.
      if (!Allow) continue;
    }
    // A session without repeats contributes its pooled summary as a single repeat.
    // SessionsDisturbed grows in step with Sessions, so index K matches in both.
    Sessions.push_back(S.Run.Repeats.empty() ? std::vector<TSummary>{S.Run.Summary.All} : S.Run.Repeats);
    SessionsDisturbed.push_back(S.Run.RunsDisturbed);
  }
  // With Allow nothing was left out, so the tally is dropped. Unlike still counts those sessions
  // for the note below.
  if (Allow) C.LeftOut.clear();
  C.Counts = "today: " + RunCountText(Now) + "; " + std::to_string(Sessions.size()) +
             " earlier sessions measured alike" + (Allow ? " or allowed" : "") + " of " +
             std::to_string(History.Sessions.size());
  C.Notes.push_back(std::to_string(History.Sessions.size()) + " earlier sessions of " + Now.PooledSummary.Name +
                    " in " + Folder + ", " + std::to_string(Unlike) + " of them measured differently" +
                    (Allow || Unlike == 0 ? std::string() : " and left out (" + LeftOutText(C) + ")"));
  // Each unread, duplicate or future-dated file becomes its own note.
  for (const std::string& U : History.Unread) C.Notes.push_back("not read: " + U);
  for (const std::string& D : History.Duplicates) C.Notes.push_back("counted once: " + D);
  for (const std::string& F : History.Future) C.Notes.push_back("left out, dated after now: " + F);
  C.Notes.push_back(DisturbedNote(Now, Now.Repeated() ? "repeats" : "runs", C.Now, Cpus()));
  C.Rows = HistoryRows(Now.RunFigures(), Engine.PerfFrequency, Sessions);
  RefuseFailedSide(C.Rows, "today's run", Now.PooledSummary.All.Passes, Now.PooledSummary.Failed);
  // The sessions judged against are the last ones measured alike.
  int EarlierDisturbed = 0, EarlierRuns = 0;
  // Takes the last Used kept sessions, at most HistorySessions of them. With none kept, Used is 0,
  // the loop is skipped and both earlier counts stay 0. With Allow, these sessions may include
  // ones measured differently.
  const std::size_t Used = std::min<std::size_t>(SessionsDisturbed.size(), HistorySessions);
  for (std::size_t K = SessionsDisturbed.size() - Used; K < SessionsDisturbed.size(); ++K) {
    EarlierDisturbed += Count(SessionsDisturbed[K]);
    EarlierRuns += static_cast<int>(SessionsDisturbed[K].size());
  }
  // Weighs today's disturbed runs against the earlier sessions' disturbed runs, counted per run
  // rather than per repeat.
  RefuseDisturbedTails(C.Rows, DisturbedRuns(Now), static_cast<int>(Now.Runs.size()), EarlierDisturbed, EarlierRuns,
                       "runs of the sessions judged against");
  return C;
}

int ApplyGates(TComparisonRecord& C, const std::optional<TGate>& Gate, const std::optional<double>& MaxFailed,
               const std::vector<const TBenchmarkResult*>& Sides) {
  int Status = ExitMeasured;
  // Raise only moves the status up. ExitSlower replaces anything, ExitCouldNotRun replaces
  // anything but ExitSlower, and ExitMeasured replaces nothing. So one trip gives ExitSlower even
  // if another gate cannot judge.
  auto Raise = [&Status](int S) {
    if (S == ExitSlower || (S == ExitCouldNotRun && Status != ExitSlower)) Status = S;
  };
  // A refused record gets its own gate, naming every difference, before any other gate is added.
  if (RefusedAsUnlike(C)) {
    std::string Which;
    for (const TSetupDifference& D : C.Differences)
      Which += (Which.empty() ? "" : "; ") + D.What + ": " + D.Now + " against " + D.Then;
    C.Gates.push_back(
        {"measured alike", "cannot judge",
         "the two sides were measured differently (" + Which + "); --allow-different compares them all the same",
         ExitCouldNotRun});
    Raise(ExitCouldNotRun);
  }
  // The --max-failed value is used when given. Otherwise the limit is 0 whenever a slowdown gate
  // is set, so a single failed pass trips. With neither, there is no failure gate.
  const std::optional<double> Failed = MaxFailed ? MaxFailed : Gate ? std::optional<double>(0.0) : std::nullopt;
  if (Failed) {
    for (const TBenchmarkResult* R : Sides) {
      const TRunSummary& S = R->PooledSummary;
      // Adds one gate per side. For example, 3 failed of 200 passes is 0.015, above a limit of
      // 0.01, so it trips with ExitSlower. With no passes the share is 0, which never trips.
      const double Share = S.All.Passes > 0 ? static_cast<double>(S.Failed) / static_cast<double>(S.All.Passes) : 0.0;
      TGateRecord G{"--max-failed " + ShareText(*Failed), "passed", "", ExitMeasured};
      G.Reason = std::to_string(S.Failed) + " of " + std::to_string(S.All.Passes) + " passes of " + S.Name +
                 (Sides.size() > 1 ? R == Sides.front() ? " (side A)" : " (side B)" : "") + " failed";
      if (Share > *Failed) {
        G.Outcome = "tripped";
        G.ExitStatus = ExitSlower;
        // A tripped reason lists only the nonzero statuses, each with its count.
        for (const TStatusCount& St : S.Statuses)
          if (St.Status != 0)
            G.Reason += "; status " + std::to_string(St.Status) + " (" + St.Meaning + "): " + std::to_string(St.Count);
      }
      Raise(G.ExitStatus);
      C.Gates.push_back(std::move(G));
    }
  }
  if (!Gate) return Status;
  const std::string Rule = "--fail-if-slower " + Gate->Text;
  // Gate->Percentile indexes both SummaryPercentiles and C.Rows, so the key and the row judged
  // refer to the same percentile.
  const std::string Key = "p" + PercentileKey(SummaryPercentiles[Gate->Percentile]);
  // Empty Rows, as after a refusal, fail this bounds check too.
  if (RefusedAsUnlike(C) || Gate->Percentile >= C.Rows.size()) {
    C.Gates.push_back({Rule, "cannot judge", Key + ": the sides were measured differently", ExitCouldNotRun});
    Raise(ExitCouldNotRun);
    return Status;
  }
  const TComparisonRow& Row = C.Rows[Gate->Percentile];
  C.VerdictRow = Gate->Percentile;
  C.VerdictThreshold = Gate->MinChange;
  // The gate's line reads as the table does: numbers in the user's notation.
  const char Sep = Engine.DecimalSeparator;
  std::string Change = Row.Ratio ? ChangePercentText(*Row.Ratio, Gate->MinChange) : std::string("no ratio");
  // Only a real ratio's text is rewritten to the user's separator.
  if (Row.Ratio) std::replace(Change.begin(), Change.end(), '.', Sep);
  TGateRecord G{Rule, "passed", Key + ": " + SidesVerdictText(C, Row) + " (" + Change + ", " + PText(Row.P, Sep) + ")",
                ExitMeasured};
  switch (GateOutcome(*Gate, Row)) {
    case TGateOutcome::CannotJudge:
      G.Outcome = "cannot judge";
      // LeftOut is filled only in history mode without Allow, so only then does a cannot-judge
      // reason name the skipped kinds of difference.
      if (!C.LeftOut.empty()) G.Reason += "; sessions left out as measured differently: " + LeftOutText(C);
      G.ExitStatus = ExitCouldNotRun;
      break;
    case TGateOutcome::Tripped:
      G.Outcome = "tripped";
      G.ExitStatus = ExitSlower;
      break;
    case TGateOutcome::Passed:
      break;
  }
  Raise(G.ExitStatus);
  C.Gates.push_back(std::move(G));
  return Status;
}
