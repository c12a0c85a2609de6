#include "Comparing.h"

#include <cstdio>

#include "ExitStatus.h"
#include "engine/Engine.h"
#include "engine/FloatText.h"
#include "engine/files/ExportSetup.h"
#include "engine/stats/ComparisonRows.h"
#include "engine/stats/DisturbedNote.h"
#include "platform/SystemInfo.h"

namespace {

int Cpus() { return platform::ReadSystemInfo().LogicalCpus; }

// 0.005 as "0.5 %": up to four decimals, no trailing zeros, in the user's notation.
std::string ShareText(double Share) {
  const char Sep = Engine.DecimalSeparator;
  std::string Text = FixedText(Share * 100.0, 4, Sep);
  while (Text.find(Sep) != std::string::npos && (Text.back() == '0' || Text.back() == Sep)) Text.pop_back();
  return Text + " %";
}

}  // namespace

TComparisonRecord CompareBaseline(const TBenchmarkResult& Now, const TBaseline& Baseline,
                                  const TMeasureSetup& ThenSetup, bool Allow) {
  TComparisonRecord C;
  C.Mode = TComparisonMode::Baseline;
  C.Now = Now.PooledSummary.Name;
  C.Then = Baseline.Source;
  C.Differences = SetupDifferences(ResultSetup(Now), ThenSetup);
  C.DifferencesAllowed = Allow;
  C.Notes.push_back(DisturbedNote(Now, "repeats", Cpus()));
  if (RefusedAsUnlike(C)) return C;
  std::vector<TSummary> Then = Baseline.Repeats;
  if (Then.empty()) Then.push_back(Baseline.Summary.All);
  C.Rows = RepeatRows(Now.RunFigures(), Engine.PerfFrequency, Then, Baseline.Summary.TicksPerSecond);
  return C;
}

TComparisonRecord CompareHistory(const TBenchmarkResult& Now, const THistory& History, const std::string& Folder,
                                 bool Allow) {
  TComparisonRecord C;
  C.Mode = TComparisonMode::History;
  C.Now = Now.PooledSummary.Name;
  C.Then = "the sessions in " + Folder;
  C.DifferencesAllowed = Allow;
  const TMeasureSetup Today = ResultSetup(Now);
  std::vector<std::vector<TSummary>> Sessions;
  int Unlike = 0;
  for (const THistorySession& S : History.Sessions) {
    const std::vector<TSetupDifference> D = SetupDifferences(Today, S.Setup);
    if (!D.empty()) {
      ++Unlike;
      if (!Allow) continue;
      for (const TSetupDifference& X : D) C.Differences.push_back({S.Path + ": " + X.What, X.Now, X.Then});
    }
    Sessions.push_back(S.Run.Repeats.empty() ? std::vector<TSummary>{S.Run.Summary.All} : S.Run.Repeats);
  }
  C.Notes.push_back(std::to_string(History.Sessions.size()) + " earlier sessions of " + C.Now + " in " + Folder + ", " +
                    std::to_string(Unlike) + " of them measured differently" +
                    (Allow || Unlike == 0 ? std::string() : " and left out"));
  for (const std::string& U : History.Unread) C.Notes.push_back("not read: " + U);
  C.Notes.push_back(DisturbedNote(Now, Now.Repeated() ? "repeats" : "runs", Cpus()));
  C.Rows = HistoryRows(Now.RunFigures(), Engine.PerfFrequency, Sessions);
  return C;
}

int ApplyGates(TComparisonRecord& C, const std::optional<TGate>& Gate, const std::optional<double>& MaxFailed,
               const std::vector<const TBenchmarkResult*>& Sides) {
  int Status = ExitMeasured;
  auto Raise = [&Status](int S) {
    if (S == ExitSlower || (S == ExitCouldNotRun && Status != ExitSlower)) Status = S;
  };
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
  const std::optional<double> Failed = MaxFailed ? MaxFailed : Gate ? std::optional<double>(0.0) : std::nullopt;
  if (Failed) {
    for (const TBenchmarkResult* R : Sides) {
      const TRunSummary& S = R->PooledSummary;
      const double Share = S.All.Passes > 0 ? static_cast<double>(S.Failed) / static_cast<double>(S.All.Passes) : 0.0;
      TGateRecord G{"--max-failed " + ShareText(*Failed), "passed", "", ExitMeasured};
      G.Reason = std::to_string(S.Failed) + " of " + std::to_string(S.All.Passes) + " passes of " + S.Name +
                 (Sides.size() > 1 ? R == Sides.front() ? " (side A)" : " (side B)" : "") + " failed";
      if (Share > *Failed) {
        G.Outcome = "tripped";
        G.ExitStatus = ExitSlower;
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
  const std::string Key = "p" + PercentileKey(SummaryPercentiles[Gate->Percentile]);
  if (RefusedAsUnlike(C) || Gate->Percentile >= C.Rows.size()) {
    C.Gates.push_back({Rule, "cannot judge", Key + ": the sides were measured differently", ExitCouldNotRun});
    Raise(ExitCouldNotRun);
    return Status;
  }
  const TComparisonRow& Row = C.Rows[Gate->Percentile];
  // The gate's line reads as the table does: numbers in the user's notation.
  const char Sep = Engine.DecimalSeparator;
  const std::string Change = Row.Ratio ? FixedText((*Row.Ratio - 1.0) * 100.0, 1, Sep) + " %" : std::string("no ratio");
  TGateRecord G{Rule, "passed",
                Key + " of " + C.Now + ": " + FindingText(Row) + " (" + Change + ", " + PText(Row.P, Sep) + ")",
                ExitMeasured};
  switch (GateOutcome(*Gate, Row)) {
    case TGateOutcome::CannotJudge:
      G.Outcome = "cannot judge";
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
