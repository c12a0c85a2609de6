// Guards the interleaved comparison as a user runs it: the named benchmark against a second file of
// its device library (a copy, loaded as a copy of its own), its blocks kept per side in the export
// with the comparison, and the very same file refused as no second side.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "RunVelmora.h"
#include "common/FileBytes.h"

namespace {

using namespace velmora_test;

TEST(Versus, ASecondLibraryFileIsTheBaselineSideInBlocks) {
  TScratch Dir;
  std::filesystem::copy_file(std::string(VELMORA_SIM_DIR) + "/libzarusb.so", Dir / "copy.so");
  const TRunResult Run = RunVelmora({"DIO_ReadAll()", "-n", "120", "--block-passes", "20", "--versus-library",
                                     Dir / "copy.so", "--fail-if-slower", "p50:50%", "--json", Dir / "v.json", "--csv",
                                     Dir / "v.csv", "--summary", Dir / "v.md"});
  ASSERT_EQ(Run.Status, 0) << Run.Err;
  EXPECT_NE(Run.Out.find("DIO_ReadAll() with " + std::string(VELMORA_SIM_DIR) +
                         "/libzarusb.so against DIO_ReadAll() with " + (Dir / "copy.so") + " (versus)"),
            std::string::npos)
      << Run.Out;
  const nlohmann::json J = nlohmann::json::parse(FileText(Dir / "v.json"));
  ASSERT_EQ(J["benchmarks"].size(), 2u);
  EXPECT_EQ(J["benchmarks"][0]["blocks"].size(), 6u);  // six blocks of twenty passes a side
  EXPECT_EQ(J["benchmarks"][1]["blocks"].size(), 6u);
  const nlohmann::json& C = J["comparison"];
  EXPECT_EQ(C["mode"], "versus");
  EXPECT_NE(C["percentiles"]["50"]["test"].get<std::string>().find("sign test over 6 block pairs"), std::string::npos);
  EXPECT_EQ(C["percentiles"]["99"]["verdict"], "cannot judge");  // twenty passes hold no p99
  EXPECT_EQ(C["gates"].back()["rule"], "--fail-if-slower p50:50%");
  EXPECT_TRUE(std::filesystem::exists(Dir / "v_DIO_ReadAll__.csv"));
  EXPECT_TRUE(std::filesystem::exists(Dir / "v_DIO_ReadAll___B.csv"));
  EXPECT_NE(FileText(Dir / "v.md").find("| p50 |"), std::string::npos);
}

TEST(Versus, TheLibraryAlreadyLoadedIsNoSecondSide) {
  const TRunResult Run =
      RunVelmora({"DIO_ReadAll()", "-n", "10", "--versus-library", std::string(VELMORA_SIM_DIR) + "/libzarusb.so"});
  EXPECT_EQ(Run.Status, 2) << Run.Err;
  EXPECT_NE(Run.Err.find("is the very library already loaded"), std::string::npos) << Run.Err;
}

TEST(Versus, AnotherBenchmarkInOneSession) {
  const TRunResult Run = RunVelmora(
      {"DIO_ReadAll()", "-n", "120", "--block-passes", "20", "--versus", "NOP", "-q", "--fail-if-slower", "p50"});
  // Every DIO_ReadAll() call spins 40 µs; NOP reads the counter twice.
  EXPECT_EQ(Run.Status, 3) << Run.Err;
  EXPECT_NE(Run.Err.find("p50: DIO_ReadAll() slower than NOP"), std::string::npos) << Run.Err;
}

}  // namespace
