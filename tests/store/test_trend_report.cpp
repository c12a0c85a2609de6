// Guards the trend page: a series that moved must be found where it moved and named by the build
// after which it moved (and one off session, or noise, must not be), the page must draw the store's
// own figures in a real browser with nothing fetched, a name from the store must never become markup,
// and publishing again must rewrite only the files a new session changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "HeadlessChromium.h"
#include "cli/ChangePoints.h"
#include "cli/RunVelmora.h"
#include "store/ExportSessions.h"
#include "store/OpenStore.h"

using velmora_test::RunVelmora;
using velmora_test::TScratch;

namespace trend_report_test {

struct TChangeCase {
  const char* Name;
  std::vector<double> Values;
  std::vector<std::size_t> Found;  // the indices of the change points
};

std::vector<double> Level(std::size_t Count, double Value) {
  std::vector<double> Values;
  // A few per cent of noise, the same every time.
  for (std::size_t I = 0; I < Count; ++I)
    Values.push_back(Value * (1.0 + 0.01 * static_cast<double>(I * 37 % 7) - 0.03));
  return Values;
}

std::vector<double> Joined(std::vector<std::vector<double>> Parts) {
  std::vector<double> All;
  for (const auto& P : Parts) All.insert(All.end(), P.begin(), P.end());
  return All;
}

class ChangePointCase : public ::testing::TestWithParam<TChangeCase> {};

std::string FileText(const std::string& Path) {
  std::ifstream In(Path, std::ios::binary);
  std::ostringstream Text;
  Text << In.rdbuf();
  return Text.str();
}

std::string Sha(char C) { return std::string(64, C); }

// A session of Benchmark on Machine, the Nth of its series (an hour apart), as an export gives it.
std::string SessionExport(const std::string& Machine, const std::string& Benchmark, int N, int64_t P50, int64_t P99,
                          int64_t P999, const std::string& Build, bool Tripped) {
  char Time[40];
  std::snprintf(Time, sizeof Time, "2026-12-%02dT%02d:00:00.000+00:00", 1 + N / 24, N % 24);
  nlohmann::ordered_json J = {
      {"benchmark", Benchmark},
      {"passes", 1000},
      {"failed_passes", 0},
      {"started", std::string(Time)},
      {"percentiles_ns", {{"50", P50}, {"99", P99}, {"99.9", P999}}},
      {"percentile_ci95_ns",
       {{"50", {P50 - 5, P50 + 5}}, {"99", {P99 - 40, P99 + 60}}, {"99.9", {nullptr, P999 + 90}}}},
      {"system", {{"host", Machine}, {"machine", Machine}, {"kernel", "Linux 6.1.0"}}}};
  if (!Build.empty()) J["library"] = {{"path", "/usr/lib/libzarusb.so"}, {"size_bytes", 4096}, {"sha256", Build}};
  if (Tripped)
    J["comparison"] = {{"mode", "history"},
                       {"now", Benchmark},
                       {"gates", {{{"rule", "--fail-if-slower p99"}, {"outcome", "tripped"}}}}};
  return J.dump();
}

// A machine whose name holds markup, and whose DIO_ReadAll() p99 moved from 1000 to 1400 ns with the
// build of session 18; a gate tripped at session 19. Another machine's NOP stays level.
const std::string Hostile = "lab<b>\"1\"&'x'</b>";

void FillStore(const std::string& Url) {
  const auto Store = OpenResultsStore(Url);
  for (int N = 0; N < 30; ++N) {
    const int64_t Noise = (N * 37 % 7 - 3) * 10;
    Store->Add(
        ExportSessions(SessionExport(Hostile, "DIO_ReadAll()", N, 500 + Noise / 10, (N < 18 ? 1000 : 1400) + Noise,
                                     (N < 18 ? 2000 : 2060) + Noise, Sha(N < 18 ? 'a' : 'b'), N == 19),
                       ""));
  }
  for (int N = 0; N < 12; ++N)
    Store->Add(ExportSessions(SessionExport("lab-2", "NOP", N, 40, 90 + N % 3, 300, "", false), ""));
}

}  // namespace trend_report_test

using trend_report_test::ChangePointCase;
using trend_report_test::TChangeCase;

TEST_P(ChangePointCase, FindsWhereTheLevelMoved) {
  std::vector<std::size_t> Found;
  for (const TChangePoint& C : FindChangePoints(GetParam().Values)) Found.push_back(C.Index);
  EXPECT_EQ(Found, GetParam().Found);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChangePointCase,
    ::testing::Values(
        TChangeCase{"Level", trend_report_test::Level(40, 1000.0), {}},
        TChangeCase{
            "StepUp",
            trend_report_test::Joined({trend_report_test::Level(20, 1000.0), trend_report_test::Level(15, 1300.0)}),
            {20}},
        TChangeCase{
            "StepDown",
            trend_report_test::Joined({trend_report_test::Level(12, 1000.0), trend_report_test::Level(12, 700.0)}),
            {12}},
        // One session far off its level is an outlier, not a new level.
        TChangeCase{"OneOutlier",
                    trend_report_test::Joined(
                        {trend_report_test::Level(15, 1000.0), {5000.0}, trend_report_test::Level(15, 1000.0)}),
                    {}},
        // A new level shorter than the minimum segment is not located yet.
        TChangeCase{
            "TooShortYet",
            trend_report_test::Joined({trend_report_test::Level(20, 1000.0), trend_report_test::Level(4, 1500.0)}),
            {}},
        // A change smaller than the minimum (here 5 %) is no change point, however clean.
        TChangeCase{"TooSmall",
                    trend_report_test::Joined({std::vector<double>(15, 1000.0), std::vector<double>(15, 1050.0)}),
                    {}},
        TChangeCase{
            "UpThenBack",
            trend_report_test::Joined({trend_report_test::Level(15, 1000.0), trend_report_test::Level(10, 1500.0),
                                       trend_report_test::Level(15, 1000.0)}),
            {15, 25}}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST(TrendReport, ListsTheRegressionByItsBuildAndRewritesOnlyWhatChanged) {
  TScratch Dir;
  const std::string Url = "sqlite:" + (Dir / "results.sqlite");
  trend_report_test::FillStore(Url);
  const auto First = RunVelmora({"--store", Url, "--report", Dir / "site"});
  ASSERT_EQ(First.Status, 0) << First.Err;
  EXPECT_NE(First.Err.find("wrote the trend page " + (Dir / "site/index.html") +
                           ": 42 sessions in 2 series, 1 regressions; 7 of 7 files rewritten."),
            std::string::npos)
      << First.Err;
  const std::string Index = trend_report_test::FileText(Dir / "site/index.html");
  // The one regression: p99 from about 1000 to about 1400 ns, from session 18 on, with build b.
  EXPECT_EQ(std::count(Index.begin(), Index.end(), '%'), 1) << Index;
  EXPECT_NE(Index.find("<td>p99</td>"), std::string::npos) << Index;
  EXPECT_NE(Index.find("<td class=\"slower\">+"), std::string::npos) << Index;
  EXPECT_NE(Index.find("<td>2026-12-01T18:00:00.000Z</td><td>after build bbbbbbbbbbbb (replacing aaaaaaaaaaaa)"),
            std::string::npos)
      << Index;
  EXPECT_NE(Index.find("lab&lt;b&gt;&quot;1&quot;&amp;&#39;x&#39;&lt;/b&gt;"), std::string::npos) << Index;
  EXPECT_EQ(Index.find("<b>"), std::string::npos) << Index;
  EXPECT_TRUE(std::filesystem::exists(Dir / "site/chart.min.js"));

  const auto Again = RunVelmora({"--store", Url, "--report", Dir / "site"});
  EXPECT_NE(Again.Err.find("; 0 of 7 files rewritten."), std::string::npos) << Again.Err;
  OpenResultsStore(Url)->Add(
      ExportSessions(trend_report_test::SessionExport("lab-2", "NOP", 12, 40, 91, 300, "", false), ""));
  const auto Added = RunVelmora({"--store", Url, "--report", Dir / "site"});
  // The first page, and the series' page and data: the other series' files are left alone.
  EXPECT_NE(Added.Err.find("43 sessions in 2 series, 1 regressions; 3 of 7 files rewritten."), std::string::npos)
      << Added.Err;
}

TEST(TrendReport, DrawsTheStoresFiguresInARealBrowser) {
  if (!velmora_test::ChromiumInstalled()) GTEST_SKIP() << "Debian's chromium is not installed";
  TScratch Dir;
  const std::string Url = "sqlite:" + (Dir / "results.sqlite");
  trend_report_test::FillStore(Url);
  ASSERT_EQ(RunVelmora({"--store", Url, "--report", Dir / "site"}).Status, 0);
  // The series' page, found by its link on the first page.
  const std::string Index = trend_report_test::FileText(Dir / "site/index.html");
  const std::size_t Link = Index.find("<a href=\"series-");
  ASSERT_NE(Link, std::string::npos);
  const std::string Page = Index.substr(Link + 9, Index.find('"', Link + 9) - Link - 9);
  const std::string Address = "file://" + (Dir / ("site/" + Page));

  const velmora_test::TBrowserRun Dom = velmora_test::RunChromium(Dir.Path(), {"--dump-dom", Address});
  ASSERT_EQ(Dom.Status, 0) << Dom.Err;
  const std::size_t Open = Dom.Out.find("<pre id=\"drawn\" hidden=\"\">");
  ASSERT_NE(Open, std::string::npos) << Dom.Out;
  const std::size_t From = Dom.Out.find('>', Open) + 1;
  const nlohmann::json Drawn = nlohmann::json::parse(Dom.Out.substr(From, Dom.Out.find("</pre>", From) - From));

  std::vector<TTrendRow> Rows;
  for (TTrendRow& R : OpenResultsStore(Url)->TrendRows())
    if (R.Machine == trend_report_test::Hostile) Rows.push_back(std::move(R));
  ASSERT_EQ(Rows.size(), 30u);
  ASSERT_EQ(Drawn.size(), 3u) << Drawn.dump();
  for (const nlohmann::json& Chart : Drawn) {
    const std::string Key = Chart["percentile"];
    EXPECT_EQ(Chart["points"], 30) << Key;
    EXPECT_EQ(Chart["tripped"], 1) << Key;
    // A new build everywhere; where the series moved only on p99.
    EXPECT_EQ(Chart["markers"], Key == "99" ? 2 : 1) << Key;
    const double Span = Chart["axis"][1].get<double>() - Chart["axis"][0].get<double>();
    for (std::size_t I = 0; I < Rows.size(); ++I) {
      const auto P = std::find_if(Rows[I].Percentiles.begin(), Rows[I].Percentiles.end(),
                                  [&Key](const TStoredPercentile& S) { return S.Key == Key; });
      ASSERT_NE(P, Rows[I].Percentiles.end());
      EXPECT_EQ(Chart["values"][I], P->ValueNs) << Key << " " << I;
      // Where the point is drawn stands for the store's figure (to a pixel of a 300-pixel chart).
      EXPECT_NEAR(Chart["pixel_values"][I].get<double>(), static_cast<double>(P->ValueNs), Span / 200.0)
          << Key << " " << I;
    }
  }

  const std::string Shot = (Dir.Path() / "browser-home/trend.png").string();
  const velmora_test::TBrowserRun Screenshot =
      velmora_test::RunChromium(Dir.Path(), {"--screenshot=" + Shot, "--window-size=1200,1250", Address});
  ASSERT_EQ(Screenshot.Status, 0) << Screenshot.Err;
  ASSERT_TRUE(std::filesystem::exists(Shot)) << Screenshot.Err;
  EXPECT_GT(std::filesystem::file_size(Shot), 20000u);
  // Kept where asked, to be looked at.
  if (const char* Keep = std::getenv("VELMORA_KEEP_SCREENSHOT"))
    std::filesystem::copy_file(Shot, Keep, std::filesystem::copy_options::overwrite_existing);
}
