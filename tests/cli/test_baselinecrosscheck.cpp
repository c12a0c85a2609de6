// Guards the baseline's cross-check of its CSV and JSON beyond the pooled figures: a series whose
// JSON gives each repeat figures of its own that the CSV's rows do not, a CSV whose repeat column
// is gone or says one repeat, and rows whose readings cannot be, all accepted and then judged by the
// gate as if true.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "RunVelmora.h"
#include "common/FileBytes.h"

namespace {

using namespace velmora_test;

void WriteText(const std::string& Path, const std::string& Text) {
  std::ofstream(Path, std::ios::binary | std::ios::trunc) << Text;
}

// Each line of the CSV (its header too, as line 0) through Change.
void EachLine(const std::string& Path, const std::function<std::string(const std::string&, int)>& Change) {
  std::istringstream In(FileText(Path));
  std::string Out;
  int Number = 0;
  for (std::string Line; std::getline(In, Line); ++Number) Out += Change(Line, Number) + "\n";
  WriteText(Path, Out);
}

// Every repeat's shortest pass and median halved, with the interval around the median: the JSON
// holds together by itself.
void HalveEachRepeatsMedian(const std::string& Json) {
  nlohmann::ordered_json J = nlohmann::ordered_json::parse(FileText(Json));
  for (auto& Repeat : J["repeats"]) {
    for (const char* Key : {"0", "50"})
      Repeat["percentiles_ns"][Key] = Repeat["percentiles_ns"][Key].get<int64_t>() / 2;
    for (auto& End : Repeat["percentile_ci95_ns"]["50"])
      if (!End.is_null()) End = End.get<int64_t>() / 2;
    for (const char* Key : {"0", "50"}) Repeat["percentile_ci95_ns"][Key][0] = nullptr;
  }
  WriteText(Json, J.dump(2) + "\n");
}

// The series' rows as one run's: passes numbered on, and each repeat's readings moved to after the
// last of the repeat before, so that every row holds together; under repeat 0, or without the
// repeat column.
void Flatten(const std::string& Csv, bool KeepColumn) {
  int Pass = 0;
  std::string Repeat = "0";
  double Offset = 0.0, LastEnd = 0.0;
  EachLine(Csv, [&](const std::string& Line, int Number) {
    if (Number == 0) return KeepColumn ? Line : Line.substr(Line.find(',') + 1);
    std::vector<std::string> F;
    std::istringstream L(Line);
    for (std::string Field; std::getline(L, Field, ',');) F.push_back(Field);
    if (F[0] != Repeat) {
      Repeat = F[0];
      Offset = LastEnd + 1.0;
    }
    char Start[32], End[32];
    std::snprintf(Start, sizeof Start, "%.3f", std::stod(F[2]) + Offset);
    std::snprintf(End, sizeof End, "%.3f", std::stod(F[3]) + Offset);
    LastEnd = std::stod(End);
    return std::string(KeepColumn ? "0," : "") + std::to_string(Pass++) + "," + Start + "," + End + "," + F[4] + "," +
           F[5];
  });
}

struct TCrossCase {
  const char* Label;
  std::function<void(const std::string& Json, const std::string& Csv)> Damage;
  const char* Says;
};

class BaselineCrossCheck : public ::testing::TestWithParam<TCrossCase> {};

// The damaged series is refused as a baseline, before any pass, naming the CSV, the figure and
// the repeat: never read and judged.
TEST_P(BaselineCrossCheck, ADisagreeingSeriesIsRefusedNamingTheFigureAndTheRepeat) {
  TScratch Dir;
  const std::string Json = Dir / "base.json", Csv = Dir / "base.csv";
  const TRunResult Made = RunVelmora({"NOP", "-n", "300", "--repeat", "4", "--quiet", "--json", Json, "--csv", Csv});
  ASSERT_EQ(Made.Status, 0) << Made.Err;
  GetParam().Damage(Json, Csv);
  const TRunResult Run = RunVelmora(
      {"NOP", "-n", "300", "--repeat", "4", "--baseline", Json, "--allow-different", "--fail-if-slower", "p50"});
  EXPECT_EQ(Run.Status, 2) << Run.Err;
  EXPECT_NE(Run.Err.find("Cannot use \"" + Csv + "\" as a baseline: "), std::string::npos) << Run.Err;
  EXPECT_NE(Run.Err.find(GetParam().Says), std::string::npos) << Run.Err;
  EXPECT_EQ(Run.Out.find("p50"), std::string::npos) << Run.Out;
}

INSTANTIATE_TEST_SUITE_P(
    Damages, BaselineCrossCheck,
    ::testing::Values(TCrossCase{"EachRepeatsMedianHalvedInTheJson",
                                 [](const std::string& Json, const std::string&) { HalveEachRepeatsMedian(Json); },
                                 "it disagrees with its JSON: repeat 1's p0 is"},
                      TCrossCase{"EveryRowInRepeatZero",
                                 [](const std::string&, const std::string& Csv) { Flatten(Csv, true); },
                                 "it disagrees with its JSON: its rows hold 1 repeats, the JSON lists 4"},
                      TCrossCase{"NoRepeatColumn",
                                 [](const std::string&, const std::string& Csv) { Flatten(Csv, false); },
                                 "it disagrees with its JSON: it has no repeat column, the JSON lists 4 repeats"},
                      TCrossCase{"RowsEndingBeforeTheyStart",
                                 [](const std::string&, const std::string& Csv) {
                                   EachLine(Csv, [](const std::string& Line, int Number) {
                                     if (Number == 0) return Line;
                                     std::vector<std::string> F;
                                     std::istringstream L(Line);
                                     for (std::string Field; std::getline(L, Field, ',');) F.push_back(Field);
                                     return F[0] + "," + F[1] + ",999.000,1.000," + F[4] + "," + F[5];
                                   });
                                 },
                                 "its line 2 ends (end_us 1.000) before it starts (start_us 999.000)"}),
    [](const ::testing::TestParamInfo<TCrossCase>& Info) { return std::string(Info.param.Label); });

}  // namespace
