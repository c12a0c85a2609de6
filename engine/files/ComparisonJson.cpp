/*
 * Turns one comparison record into a single-line JSON object. It writes the setup and sides, the
 * differences, the notes, the counts left out, one object per percentile and the gates.
 * ordered_json keeps the keys in insertion order, and an absent optional figure becomes null.
 */
#include "engine/files/ComparisonJson.h"

#include <nlohmann/json.hpp>

#include "engine/files/LibraryJson.h"
#include "engine/stats/RunSummary.h"

namespace {

using TOrderedJson = nlohmann::ordered_json;

template <class T>
TOrderedJson Maybe(const std::optional<T>& V) {
  // An empty optional becomes JSON null, not a missing key.
  return V ? TOrderedJson(*V) : TOrderedJson(nullptr);
}

const char* FindingKey(TFinding F) {
  switch (F) {
    case TFinding::Slower:
      return "slower";
    case TFinding::Faster:
      return "faster";
    case TFinding::NoClearChange:
      return "no clear change";
    case TFinding::CannotJudge:
      // Falls through to the final return, so CannotJudge and any value outside the four cases
      // both give "cannot judge".
      break;
  }
  return "cannot judge";
}

}  // namespace

std::string ComparisonJson(const TComparisonRecord& C) {
  TOrderedJson J = TOrderedJson::object();
  J["mode"] = ComparisonModeName(C.Mode);
  J["now"] = C.Now;
  J["then"] = C.Then;
  TOrderedJson Sides = TOrderedJson::array();
  for (const TComparedSide& S : C.Sides)
    Sides.push_back({{"side", S.Label},
                     {"what", S.What},
                     {"library", S.Library ? LibraryJson(*S.Library) : TOrderedJson(nullptr)}});
  J["sides"] = std::move(Sides);
  TOrderedJson Differences = TOrderedJson::array();
  for (const TSetupDifference& D : C.Differences)
    Differences.push_back({{"what", D.What}, {"now", D.Now}, {"then", D.Then}});
  J["differences"] = std::move(Differences);
  J["differences_allowed"] = C.DifferencesAllowed;
  J["notes"] = C.Notes;
  TOrderedJson LeftOut = TOrderedJson::object();
  for (const auto& [What, Count] : C.LeftOut) LeftOut[What] = Count;
  J["left_out"] = std::move(LeftOut);
  TOrderedJson Rows = TOrderedJson::object();
  for (const TComparisonRow& R : C.Rows) {
    TOrderedJson Row = TOrderedJson::object();
    Row["now_ns"] = Maybe(R.NowNs);
    Row["then_ns"] = Maybe(R.ThenNs);
    // Now minus then, written only when both are known.
    Row["change_ns"] = R.NowNs && R.ThenNs ? TOrderedJson(*R.NowNs - *R.ThenNs) : TOrderedJson(nullptr);
    Row["ratio"] = Maybe(R.Ratio);
    // Always a pair, and either end may be null.
    Row["ratio_ci95"] = {Maybe(R.RatioLow), Maybe(R.RatioHigh)};
    Row["least_change_ns"] = R.LeastChangeNs;
    Row["test"] = R.Test;
    Row["p"] = Maybe(R.P);
    Row["verdict"] = FindingKey(R.Finding);
    Row["needs"] = R.Needs.empty() ? TOrderedJson(nullptr) : TOrderedJson(R.Needs);
    // Keyed by the percentile's text; a second row with the same key replaces the first.
    Rows[PercentileKey(R.Hundredths)] = std::move(Row);
  }
  J["percentiles"] = std::move(Rows);
  TOrderedJson Gates = TOrderedJson::array();
  for (const TGateRecord& G : C.Gates)
    Gates.push_back({{"rule", G.Rule}, {"outcome", G.Outcome}, {"reason", G.Reason}, {"exit_status", G.ExitStatus}});
  J["gates"] = std::move(Gates);
  // An indent of -1 gives one line, and non-ASCII text is kept as it is. Invalid UTF-8 is replaced
  // instead of making dump throw.
  return J.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}
