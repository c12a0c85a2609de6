/*
 * Builds the trend site's text: an index page with every series' slower changes and a row per
 * series, a page per series with its changes table and script tags, and a data file per series
 * holding its figures as a JavaScript assignment. Store text passes through HtmlEscaped before it
 * enters HTML, while the data file carries it as JSON values. ChangeHeader and ChangeRow serve
 * both pages' change tables, with or without the machine and benchmark columns.
 */
#include "TrendPages.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "HtmlText.h"

namespace {

using TJson = nlohmann::ordered_json;

// Compact output with ensure_ascii off; the replace handler substitutes invalid UTF-8 in store
// text instead of throwing.
std::string PageJsonText(const TJson& J) { return J.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace); }

// An absent value becomes JSON null, which the script draws as a gap.
TJson NullableJson(const std::optional<std::string>& Text) { return Text ? TJson(*Text) : TJson(nullptr); }
TJson NullableJson(const std::optional<int64_t>& V) { return V ? TJson(*V) : TJson(nullptr); }

// A build as the pages name it: the first 12 digits of the library file's hash.
std::string BuildText(const std::optional<std::string>& Sha256) {
  // Hash text comes from the store, so it is escaped like any other store text.
  return Sha256 ? HtmlEscaped(Sha256->substr(0, 12)) : "(no library)";
}

// "+23 %": the change in whole per cent, rounded half to even.
std::string ChangeText(double Before, double After) {
  // Before 100 and After 123.4 give 23.4, which rounds to 23, so "+23 %"; no change gives "+0 %".
  const long long Percent = static_cast<long long>(std::nearbyint((After / Before - 1.0) * 100.0));
  return (Percent >= 0 ? "+" : "") + std::to_string(Percent) + " %";
}

std::string NsText(double V) { return std::to_string(static_cast<long long>(std::nearbyint(V))) + " ns"; }

std::string PageHead(const std::string& Title) {
  // Title goes in as given: callers pass text that is already escaped. The slower, faster and n
  // classes are the ones the tables use.
  return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" + Title +
         "</title>\n<style>body{font-family:sans-serif;margin:1.5em;color:#222}table{border-collapse:collapse}"
         "td,th{border:1px solid #ccc;padding:.25em .6em;text-align:left}th{background:#f0f0f0}"
         ".slower{color:#b00}.faster{color:#070}td.n{text-align:right}</style>\n</head>\n<body>\n";
}

// C.Index must index S.Sessions. The Id and Percentile go in unescaped because they come from
// SeriesId's hex and TrendPercentiles, not from store text.
std::string ChangeRow(const TTrendSeries& S, const TTrendChange& C, bool WithSeries) {
  std::string Row = "<tr>";
  if (WithSeries)
    Row += "<td><a href=\"" + S.Id + ".html\">" + HtmlEscaped(S.Machine) + "</a></td><td>" + HtmlEscaped(S.Benchmark) +
           "</td>";
  Row += "<td>p" + C.Percentile + "</td><td class=\"n\">" + NsText(C.BeforeNs) + "</td><td class=\"n\">" +
         NsText(C.AfterNs) + "</td><td class=\"" + (C.Slower() ? "slower" : "faster") + "\">" +
         ChangeText(C.BeforeNs, C.AfterNs) + "</td><td>" + HtmlEscaped(S.Sessions[C.Index]->StartedUtc) + "</td><td>";
  Row += C.NewBuild ? "after build " + BuildText(C.Build) + " (replacing " + BuildText(C.PreviousBuild) + ")"
                    : "no new build near it (build " + BuildText(C.Build) + ")";
  return Row + "</td></tr>\n";
}

// The cell count must match ChangeRow's: eight with the series columns, six without.
const char* ChangeHeader(bool WithSeries) {
  return WithSeries ? "<tr><th>Machine</th><th>Benchmark</th><th>Percentile</th><th>Before</th><th>After</th>"
                      "<th>Change</th><th>Began (UTC)</th><th>Build</th></tr>\n"
                    : "<tr><th>Percentile</th><th>Before</th><th>After</th><th>Change</th><th>Began (UTC)</th>"
                      "<th>Build</th></tr>\n";
}

}  // namespace

std::string TrendIndexPage(const std::vector<TTrendSeries>& Series) {
  std::vector<std::pair<const TTrendSeries*, const TTrendChange*>> Regressions;
  std::size_t Sessions = 0;
  for (const TTrendSeries& S : Series) {
    Sessions += S.Sessions.size();
    for (const TTrendChange& C : S.Changes)
      if (C.Slower()) Regressions.push_back({&S, &C});
  }
  // The newest first: the one a driver team looks for the morning after.
  std::stable_sort(Regressions.begin(), Regressions.end(), [](const auto& A, const auto& B) {
    // Start times are compared as text, so newest-first holds only where they sort as strings.
    // stable_sort keeps series order among equal times.
    return A.first->Sessions[A.second->Index]->StartedUtc > B.first->Sessions[B.second->Index]->StartedUtc;
  });
  std::string Page = PageHead("Velmora: the lab's trends");
  Page += "<h1>The lab's trends</h1>\n<p>" + std::to_string(Sessions) + " sessions in " +
          std::to_string(Series.size()) + " series (a machine and a benchmark each).</p>\n<h2>Regressions</h2>\n";
  if (Regressions.empty()) {
    Page += "<p id=\"no-regressions\">No series moved slower.</p>\n";
  } else {
    Page += "<table id=\"regressions\">\n" + std::string(ChangeHeader(true));
    for (const auto& [S, C] : Regressions) Page += ChangeRow(*S, *C, true);
    Page += "</table>\n";
  }
  Page +=
      "<h2>Series</h2>\n<table id=\"series\">\n<tr><th>Machine</th><th>Benchmark</th><th>Sessions</th><th>Latest "
      "(UTC)</th><th>p50</th><th>p99</th><th>Builds</th><th>Gate trips</th></tr>\n";
  for (const TTrendSeries& S : Series) {
    // Every series holds at least one session, since TrendSeriesOf makes a series only while
    // adding a row to it, so back() has an element.
    const TTrendRow& Last = *S.Sessions.back();
    // A dash stands in the cell when the latest session lacks that figure.
    const TStoredPercentile* P50 = TrendFigure(Last, "50");
    const TStoredPercentile* P99 = TrendFigure(Last, "99");
    Page += "<tr><td><a href=\"" + S.Id + ".html\">" + HtmlEscaped(S.Machine) + "</a></td><td>" +
            HtmlEscaped(S.Benchmark) + "</td><td class=\"n\">" + std::to_string(S.Sessions.size()) + "</td><td>" +
            HtmlEscaped(Last.StartedUtc) + "</td><td class=\"n\">" +
            (P50 ? NsText(static_cast<double>(P50->ValueNs)) : "-") + "</td><td class=\"n\">" +
            (P99 ? NsText(static_cast<double>(P99->ValueNs)) : "-") + "</td><td class=\"n\">" +
            std::to_string(S.Builds) + "</td><td class=\"n\">" + std::to_string(S.GateTrips) + "</td></tr>\n";
  }
  return Page + "</table>\n</body>\n</html>\n";
}

std::string TrendSeriesPage(const TTrendSeries& S) {
  // Escaped once here and reused in both the title and the heading.
  const std::string Title = HtmlEscaped(S.Benchmark) + " on " + HtmlEscaped(S.Machine);
  std::string Page = PageHead(Title + ": Velmora trend");
  Page += "<p><a href=\"index.html\">All series and the lab's regressions</a></p>\n<h1>" + Title + "</h1>\n<p>" +
          std::to_string(S.Sessions.size()) + " sessions from " + HtmlEscaped(S.Sessions.front()->StartedUtc) + " to " +
          HtmlEscaped(S.Sessions.back()->StartedUtc) + " (UTC), " + std::to_string(S.Builds) + " driver builds, " +
          std::to_string(S.GateTrips) +
          " gate trips. The band is each figure's 95 % interval; grey lines mark a new build, red triangles a "
          "tripped gate, orange dashes where the series moved.</p>\n<h2>Where the series moved</h2>\n";
  if (S.Changes.empty()) {
    Page += "<p id=\"no-changes\">Nowhere: no level held for the minimum of sessions with the minimum change.</p>\n";
  } else {
    Page += "<table id=\"changes\">\n" + std::string(ChangeHeader(false));
    for (const TTrendChange& C : S.Changes) Page += ChangeRow(S, C, false);
    Page += "</table>\n";
  }
  // Script order matters: chart.min.js defines Chart, the series' .js defines velmoraSeries, and
  // trend.js uses both.
  return Page +
         "<div id=\"charts\"></div>\n<pre id=\"drawn\" hidden></pre>\n<script src=\"chart.min.js\"></script>\n"
         "<script src=\"" +
         S.Id + ".js\"></script>\n<script src=\"trend.js\"></script>\n</body>\n</html>\n";
}

std::string TrendSeriesData(const TTrendSeries& S) {
  TJson J = TJson::object();
  J["machine"] = S.Machine;
  J["benchmark"] = S.Benchmark;
  TJson Sessions = TJson::array(), Builds = TJson::array();
  for (std::size_t I = 0; I < S.Sessions.size(); ++I) {
    const TTrendRow& R = *S.Sessions[I];
    Sessions.push_back(
        {{"started", R.StartedUtc}, {"build", NullableJson(R.LibrarySha256)}, {"gate_tripped", GateTripped(R)}});
    // The first session always opens a build entry. A later session adds one wherever its hash
    // differs from the session before, and the script draws no line for index 0.
    if (I == 0 || R.LibrarySha256 != S.Sessions[I - 1]->LibrarySha256)
      Builds.push_back({{"index", I}, {"build", NullableJson(R.LibrarySha256)}});
  }
  J["sessions"] = std::move(Sessions);
  J["builds"] = std::move(Builds);
  TJson Percentiles = TJson::object();
  // Each array holds one entry per session, in session order, with null where the figure is
  // missing, so points line up with the labels.
  for (const std::string& Key : TrendPercentiles) {
    TJson Values = TJson::array(), Low = TJson::array(), High = TJson::array();
    for (const TTrendRow* R : S.Sessions) {
      const TStoredPercentile* P = TrendFigure(*R, Key);
      Values.push_back(P ? TJson(P->ValueNs) : TJson(nullptr));
      // The band has a gap where a figure has no interval.
      Low.push_back(P ? NullableJson(P->LowNs) : TJson(nullptr));
      High.push_back(P ? NullableJson(P->HighNs) : TJson(nullptr));
    }
    Percentiles[Key] = {{"value_ns", std::move(Values)}, {"low_ns", std::move(Low)}, {"high_ns", std::move(High)}};
  }
  J["percentiles"] = std::move(Percentiles);
  TJson Changes = TJson::array();
  for (const TTrendChange& C : S.Changes)
    Changes.push_back({{"percentile", C.Percentile},
                       {"index", C.Index},
                       {"before_ns", C.BeforeNs},
                       {"after_ns", C.AfterNs},
                       {"change", ChangeText(C.BeforeNs, C.AfterNs)},
                       {"build", NullableJson(C.Build)},
                       {"new_build", C.NewBuild}});
  J["change_points"] = std::move(Changes);
  // Declared with var at top level so that trend.js, loaded after it, finds velmoraSeries as a
  // global.
  return "var velmoraSeries = " + PageJsonText(J) + ";\n";
}
