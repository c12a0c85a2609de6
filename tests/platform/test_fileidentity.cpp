// Guards what identifies a measured library file: a digest that is not SHA-256 of the whole file, a
// size or modification time read wrong (a local time for UTC, seconds for milliseconds), and a folder
// or a missing file taken as a file.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "platform/FileIdentity.h"

namespace {

namespace fs = std::filesystem;

TEST(FileIdentity, SizeModificationAndSha256OfTheWholeFile) {
  const fs::path Dir = fs::temp_directory_path() / "velmora-fileidentity";
  fs::create_directories(Dir);
  const fs::path File = Dir / "lib.so";
  {
    std::ofstream Out(File, std::ios::binary);
    // Longer than one read of the digest loop, so that every chunk counts.
    for (int I = 0; I < 100000; ++I) Out << "abc";
  }
  const auto Then = std::chrono::sys_seconds(std::chrono::seconds(1'797'480'000));  // 2026-12-17T04:00:00Z
  fs::last_write_time(File, std::chrono::file_clock::from_sys(Then));
  const std::optional<platform::TFileIdentity> Id = platform::ReadFileIdentity(File.string());
  ASSERT_TRUE(Id.has_value());
  EXPECT_EQ(Id->Path, File.string());
  EXPECT_EQ(Id->Size, 300000);
  EXPECT_EQ(Id->ModifiedUnixMs, 1'797'480'000'000);
  // sha256 of "abc" repeated 100,000 times, as Python's hashlib gives it.
  EXPECT_EQ(Id->Sha256, "a77aedfe2e4a7232ea628a71745a966224c4521d93134b993cde5b65ea2f6e3c");
  std::string Why;
  EXPECT_FALSE(platform::ReadFileIdentity((Dir / "missing.so").string(), &Why).has_value());
  EXPECT_FALSE(Why.empty());
  EXPECT_FALSE(platform::ReadFileIdentity(Dir.string(), &Why).has_value());
  fs::remove_all(Dir);
}

}  // namespace
