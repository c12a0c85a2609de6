// Guards the record of what was measured and the direction of a comparison of two library files: the
// new build given to --library is side A, the current one given to --versus-library side B, a slower
// new build is called slower (never the other way round), and every export, table and summary names
// each side's file with its size, modification time and SHA-256, as a plain run's export names its own.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "RunVelmora.h"
#include "common/FileBytes.h"

namespace {

using namespace velmora_test;
namespace fs = std::filesystem;

// The file's SHA-256 as coreutils' sha256sum gives it.
std::string Sha256Of(const std::string& Path) {
  std::string Digest;
  if (FILE* Pipe = ::popen(("sha256sum '" + Path + "'").c_str(), "r")) {
    char Buffer[65] = {};
    if (std::fread(Buffer, 1, 64, Pipe) == 64) Digest.assign(Buffer, 64);
    ::pclose(Pipe);
  }
  return Digest;
}

void ExpectNamesFile(const nlohmann::json& Library, const std::string& Path) {
  ASSERT_TRUE(Library.is_object()) << Library.dump();
  EXPECT_EQ(Library["path"], Path);
  EXPECT_EQ(Library["size_bytes"], fs::file_size(Path));
  EXPECT_EQ(Library["sha256"], Sha256Of(Path));
  const std::string Modified = Library["modified_utc"];
  EXPECT_EQ(Modified.size(), 20u) << Modified;  // 2026-12-17T22:01:02Z
  EXPECT_EQ(Modified.back(), 'Z') << Modified;
}

TEST(LibraryFiles, ASlowerNewBuildIsCalledSlowerThanTheCurrentOne) {
  TScratch Dir;
  fs::copy_file(std::string(VELMORA_SIM_DIR) + "/libzarusb_slower5.so", Dir / "new.so");
  fs::copy_file(std::string(VELMORA_SIM_DIR) + "/libzarusb.so", Dir / "current.so");
  const TRunResult Run =
      RunVelmora({"DIO_ReadAll()", "-n", "2400", "--block-passes", "200", "--library", Dir / "new.so",
                  "--versus-library", Dir / "current.so", "--fail-if-slower", "p50:1%", "--json", Dir / "v.json",
                  "--csv", Dir / "v.csv", "--summary", Dir / "v.md"});
  const std::string A = "DIO_ReadAll() with " + (Dir / "new.so"), B = "DIO_ReadAll() with " + (Dir / "current.so");
  EXPECT_EQ(Run.Status, 3) << Run.Err;
  EXPECT_NE(Run.Err.find("p50: " + A + " slower than " + B), std::string::npos) << Run.Err;
  // The tables name each side by its letter and its file; blocks are blocks.
  EXPECT_NE(Run.Out.find("A: " + A + ": 12 blocks of 200 passes"), std::string::npos) << Run.Out;
  EXPECT_NE(Run.Out.find("B: " + B + ": 12 blocks of 200 passes"), std::string::npos) << Run.Out;
  EXPECT_NE(Run.Out.find("blocks of A (" + A + ") disturbed"), std::string::npos) << Run.Out;
  EXPECT_NE(Run.Out.find("SHA-256 " + Sha256Of(Dir / "new.so")), std::string::npos) << Run.Out;
  // The window's lines of each block are not printed unless asked for.
  EXPECT_EQ(Run.Err.find("Message Queue"), std::string::npos) << Run.Err;

  const nlohmann::json J = nlohmann::json::parse(FileText(Dir / "v.json"));
  EXPECT_EQ(J["benchmarks"][0]["side"], "A");
  EXPECT_EQ(J["benchmarks"][1]["side"], "B");
  EXPECT_EQ(J["benchmarks"][0]["blocks"].size(), 12u);
  ExpectNamesFile(J["benchmarks"][0]["library"], Dir / "new.so");
  ExpectNamesFile(J["benchmarks"][1]["library"], Dir / "current.so");
  ExpectNamesFile(J["comparison"]["sides"][0]["library"], Dir / "new.so");
  EXPECT_EQ(J["comparison"]["sides"][1]["what"], B);
  const std::string Csv = FileText(Dir / "v_DIO_ReadAll__.csv");
  EXPECT_EQ(Csv.substr(0, Csv.find('\n')), "block,pass,start_us,end_us,duration_ns,status");
  // The summary opens with the verdict and the gate's outcome, then both files.
  const std::string Md = FileText(Dir / "v.md");
  EXPECT_EQ(Md.rfind("**p50: " + A + " slower than " + B, 0), 0u) << Md;
  EXPECT_NE(Md.substr(0, Md.find('\n')).find("--fail-if-slower p50:1%: tripped (exit 3)"), std::string::npos) << Md;
  EXPECT_NE(Md.find("- B: " + B + "; library " + (Dir / "current.so")), std::string::npos) << Md;
}

TEST(LibraryFiles, ThePerBlockLinesComeWhenAskedFor) {
  TScratch Dir;
  fs::copy_file(std::string(VELMORA_SIM_DIR) + "/libzarusb.so", Dir / "copy.so");
  const TRunResult Run = RunVelmora(
      {"DIO_ReadAll()", "-n", "40", "--block-passes", "20", "--versus-library", Dir / "copy.so", "--verbose"});
  EXPECT_EQ(Run.Status, 0) << Run.Err;
  EXPECT_NE(Run.Err.find("Message Queue"), std::string::npos) << Run.Err;
}

// A plain run's export and summary say which driver file was measured; a benchmark of no library none.
TEST(LibraryFiles, APlainRunNamesItsFile) {
  TScratch Dir;
  const TRunResult Run =
      RunVelmora({"DIO_ReadAll()", "-n", "30", "--json", Dir / "r.json", "--summary", Dir / "r.md", "-q"});
  ASSERT_EQ(Run.Status, 0) << Run.Err;
  ExpectNamesFile(nlohmann::json::parse(FileText(Dir / "r.json"))["library"],
                  std::string(VELMORA_SIM_DIR) + "/libzarusb.so");
  const std::string Md = FileText(Dir / "r.md");
  EXPECT_EQ(Md.rfind("**DIO_ReadAll(): 1 run of 30 passes, 0 failed; p50 ", 0), 0u) << Md;
  EXPECT_NE(Md.find("| p99.99 |"), std::string::npos) << Md;
  EXPECT_NE(Md.find("- library: " + std::string(VELMORA_SIM_DIR) + "/libzarusb.so ("), std::string::npos) << Md;
  const TRunResult Nop = RunVelmora({"NOP", "-n", "30", "--json", Dir / "n.json", "-q"});
  ASSERT_EQ(Nop.Status, 0) << Nop.Err;
  EXPECT_TRUE(nlohmann::json::parse(FileText(Dir / "n.json"))["library"].is_null());
}

}  // namespace
