/*
 * Gathers one value per repeat for a percentile index from the run and from the baseline, and
 * hands both lists to the engine's Judge.
 */
#include "Verdict.h"

std::vector<double> RepeatValues(const TBenchmarkResult& Result, std::size_t I) {
  std::vector<double> Values;
  for (const TRunSummary& S : Result.Summaries) Values.push_back(S.All.Percentiles[I]);
  return Values;
}

std::vector<double> RepeatValues(const TBaseline& Baseline, std::size_t I) {
  // A baseline without repeats gives its pooled summary's value alone, so Judge gets a one-element
  // list.
  if (Baseline.Repeats.empty()) return {Baseline.Summary.All.Percentiles[I]};
  std::vector<double> Values;
  for (const TSummary& S : Baseline.Repeats) Values.push_back(S.Percentiles[I]);
  return Values;
}

TJudgement JudgePercentile(const TBenchmarkResult& Result, const TBaseline& Baseline, std::size_t I) {
  return Judge(RepeatValues(Result, I), RepeatValues(Baseline, I));
}

bool BothRepeated(const TBenchmarkResult& Result, const TBaseline& Baseline) {
  // The baseline counts as repeated only with two or more repeats.
  return Result.Repeated() && Baseline.Repeats.size() > 1;
}

std::string NothingToJudge(const TBenchmarkResult& Result, const TBaseline& Baseline) {
  if (Result.PooledSummary.All.Passes == 0) return "the run has no passes, so no percentiles";
  if (Baseline.Summary.All.Passes == 0) return "the baseline has no passes, so no percentiles";
  return "";
}
