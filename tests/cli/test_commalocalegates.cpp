// Guards the notation of velmora-run's verdict lines: in a comma locale the table wrote "0,31 %"
// while the gate lines below it wrote "-0.2 %" and "p = 0.0500" with points.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "RunVelmora.h"
#include "common/CommaLocale.h"

namespace {

using namespace velmora_test;

std::vector<std::string> LinesWith(const std::string& Text, const std::string& Part) {
  std::vector<std::string> Lines;
  std::istringstream In(Text);
  for (std::string Line; std::getline(In, Line);)
    if (Line.find(Part) != std::string::npos) Lines.push_back(Line);
  return Lines;
}

// The gates' lines of an interleaved run in the real generated de_DE locale: every number with the
// comma, none with a point, as the table above them.
TEST(CommaLocaleGates, TheGateLinesWriteNumbersAsTheTableDoes) {
  std::string Why;
  const std::string Folder = CommaLocaleFolder(Why);
  if (Folder.empty()) GTEST_SKIP() << Why;
  TRunSettings Settings;
  Settings.Env = {"LOCPATH=" + Folder, std::string("LC_ALL=") + CommaLocaleName};
  const TRunResult Run = RunVelmora(
      {"NOP", "-n", "12000", "--versus", "NOP", "--fail-if-slower", "p50", "--max-failed", "0.5%", "--allow-different"},
      Settings);
  ASSERT_TRUE(Run.Status == 0 || Run.Status == 3) << Run.Err;
  const std::regex PointNumber("[0-9]\\.[0-9]");
  const std::vector<std::string> Gates = LinesWith(Run.Err, "--fail-if-slower p50:");
  ASSERT_EQ(Gates.size(), 1u) << Run.Err;
  EXPECT_TRUE(std::regex_search(Gates[0], std::regex(" \\([-+]?[0-9]+,[0-9]+ %, p (=|<) [01],[0-9]{4}\\)")))
      << Gates[0];
  const std::vector<std::string> Shares = LinesWith(Run.Err, "--max-failed ");
  ASSERT_FALSE(Shares.empty()) << Run.Err;
  for (const std::string& Line : Shares) EXPECT_NE(Line.find("--max-failed 0,5 %"), std::string::npos) << Line;
  for (const std::string& Line : Gates) EXPECT_FALSE(std::regex_search(Line, PointNumber)) << Line;
  // The table's p column too.
  for (const std::string& Line : LinesWith(Run.Out, "p = ")) EXPECT_FALSE(std::regex_search(Line, PointNumber)) << Line;
  EXPECT_FALSE(LinesWith(Run.Out + Run.Err, "p = ").empty() && LinesWith(Run.Out + Run.Err, "p < ").empty());
}

}  // namespace
